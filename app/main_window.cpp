#include "main_window.h"

#include "app/steps.h"
#include "platform/failure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

using morvane::Failure;

namespace {
主窗口 *g_实例 = nullptr;
} // namespace

QFont 主窗口::标准字体()
{
    // The first of these that is installed, found once: a family that is
    // missing makes every font lookup ask the font configuration for
    // substitutes, which cost a good part of building the window.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char16_t *name : {u"SimSun", u"宋体", u"WenQuanYi Micro Hei", u"Noto Sans CJK SC", u"Microsoft YaHei"}) {
            const QString candidate = QString::fromUtf16(name);
            if (installed.contains(candidate, Qt::CaseInsensitive))
                return candidate;
        }
        return QString(); // the platform's default
    }();
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSize(9);
    return font;
}

QString &新闻链接表::operator()(int 下标)
{
    if (下标 < 0 || 下标 >= int(m_链接.size()))
        throw Failure(QStringLiteral("新闻链接下标越界：%1").arg(下标));
    return m_链接[size_t(下标)];
}

const QString &新闻链接表::operator()(int 下标) const
{
    return const_cast<新闻链接表 &>(*this)(下标);
}

主窗口::主窗口(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/assets/morvane.png")));
    g_实例 = this;

    // Window background and text in the colours of text areas (white, black),
    // as the design has them, not the grey of dialogs.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Text));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(标准字体());
    QFont tip = 打赏->font();
    tip.setPointSizeF(10.5);
    打赏->setFont(tip);

    setFixedSize(822, 498);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    Label2 = {Label2_0, Label2_1, Label2_2, Label2_3, Label2_4, Label2_5,
              Label2_6, Label2_7, Label2_8, Label2_9, Label2_10, Label2_11};
    Line1 = {Line1_0, Line1_1, Line1_2};
    Line2 = {Line2_0, Line2_1};
    新闻 = {新闻1, 新闻2, 新闻3, 新闻4, 新闻5, 新闻6, 新闻7, 新闻8, 新闻9, 新闻10};
    每日一言->setText(QString()); // one line of its font high

    连接(Command1, &主窗口::Command1_Click);
    连接(生成, &主窗口::生成_Click);
    连接(更新, &主窗口::更新_Click);
    连接(打赏, &主窗口::打赏_Click);
    void (主窗口::*const 新闻处理[10])() = {
        &主窗口::新闻1_Click, &主窗口::新闻2_Click, &主窗口::新闻3_Click, &主窗口::新闻4_Click,
        &主窗口::新闻5_Click, &主窗口::新闻6_Click, &主窗口::新闻7_Click, &主窗口::新闻8_Click,
        &主窗口::新闻9_Click, &主窗口::新闻10_Click,
    };
    for (int i = 0; i < 10; ++i)
        连接(新闻[size_t(i)], 新闻处理[i]);

    城市s->setFocus();
}

主窗口::~主窗口()
{
    delete m_赞赏;
    if (g_实例 == this)
        g_实例 = nullptr;
}

主窗口 &主窗口::实例()
{
    if (!g_实例)
        throw Failure(QStringLiteral("主窗口不存在"));
    return *g_实例;
}

void 主窗口::连接(QObject *发送者, void (主窗口::*处理)())
{
    auto run = [this, 处理] {
        清除状态();
        运行步骤([this, 处理] { (this->*处理)(); });
    };
    if (auto *button = qobject_cast<QAbstractButton *>(发送者))
        connect(button, &QAbstractButton::clicked, this, run);
    else if (auto *label = qobject_cast<ClickLabel *>(发送者))
        connect(label, &ClickLabel::clicked, this, run);
}

void 主窗口::Form_Load(const std::optional<QString> &本次城市)
{
    运行步骤([] { 生成城市::载入城市(); });
    if (本次城市)
        城市s->setText(*本次城市);
    运行步骤([this] { 获取链接(); });
    运行步骤([] { 获取新闻::获取标题(); });
    运行步骤([] { 获取天气::刷新天气(); });
    运行步骤([] { 获取一言::抽取一言(); });
}

void 主窗口::Command1_Click()
{
    生成早报::生成普通早报();
}

void 主窗口::生成_Click()
{
    生成早报::生成链接早报();
}

void 主窗口::更新_Click()
{
    // A city that could not be saved is not looked up either.
    生成城市::保存城市();
    获取天气::刷新天气();
}

void 主窗口::新闻1_Click() { 打开新闻(1); }
void 主窗口::新闻2_Click() { 打开新闻(2); }
void 主窗口::新闻3_Click() { 打开新闻(3); }
void 主窗口::新闻4_Click() { 打开新闻(4); }
void 主窗口::新闻5_Click() { 打开新闻(5); }
void 主窗口::新闻6_Click() { 打开新闻(6); }
void 主窗口::新闻7_Click() { 打开新闻(7); }
void 主窗口::新闻8_Click() { 打开新闻(8); }
void 主窗口::新闻9_Click() { 打开新闻(9); }
void 主窗口::新闻10_Click() { 打开新闻(10); }

void 主窗口::报告(const QString &消息)
{
    m_状态消息.append(消息);
    const QString text = 状态->text().isEmpty() ? 消息 : 状态->text() + QStringLiteral("；") + 消息;
    状态->setText(text);
    状态->setToolTip(text);
}

void 主窗口::清除状态()
{
    m_状态消息.clear();
    状态->clear();
    状态->setToolTip(QString());
}

bool 主窗口::运行步骤(const std::function<void()> &步骤) noexcept
{
    try {
        try {
            步骤();
            return true;
        } catch (const Failure &failure) {
            报告(failure.message());
        } catch (const std::exception &e) {
            报告(QStringLiteral("内部错误：") + QString::fromLocal8Bit(e.what()));
        } catch (...) {
            报告(QStringLiteral("内部错误"));
        }
    } catch (...) {
        // reporting itself failed (out of memory); nothing more to do
    }
    return false;
}

void 主窗口::显示()
{
    show();
    if (testAttribute(Qt::WA_DontShowOnScreen) || !windowHandle())
        return;
    // The window system tells us first when the window is on screen; then the
    // paint request is served. A window system that never says so costs a
    // fifth of a second here, once.
    QElapsedTimer waited;
    waited.start();
    while (!windowHandle()->isExposed() && waited.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    if (windowHandle()->isExposed())
        repaint();
}

void 主窗口::showEvent(QShowEvent *event)
{
    if (!m_shownOnce && !event->spontaneous()) {
        m_shownOnce = true;
        if (const QScreen *s = screen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
}
