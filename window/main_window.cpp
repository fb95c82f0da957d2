#include "main_window.h"

#include "window/card_painter.h"
#include "window/clipboard.h"
#include "window/donation.h"
#include "deliver/channels.h"
#include "deliver/post.h"
#include "morning/card.h"
#include "morning/last_good.h"
#include "morning/post_run.h"
#include "window/labels.h"
#include "window/message_box.h"
#include "window/plain_text.h"
#include "window/settings_dialog.h"
#include "window/style.h"
#include "platform/failure.h"
#include "platform/secret.h"
#include "platform/viewer.h"
#include "refdb/lookup.h"
#include "report/write.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QClipboard>
#include <QCompleter>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QStringListModel>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace {

// How long the start waits for the news page before the window shows anyway.
constexpr int 先行显示毫秒 = 1500;

const QKeySequence 退出键(Qt::CTRL | Qt::Key_Q);

// Whether the event is the quit key pressed (or Qt asking about it before it
// looks for a shortcut).
bool 是退出键(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return QKeySequence(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()))) == 退出键;
}

// While a request waits the event loop runs, so that the window paints and
// hears a close; what the user clicks or types meanwhile is dropped, as on a
// busy window. A close, and whatever else the window system says, comes
// through, and so does the quit key: it ends the program there and then.
class 输入挡板 : public QObject
{
public:
    explicit 输入挡板(std::function<void()> 退出) : m_退出(std::move(退出)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (是退出键(event)) {
            m_退出();
            return true;
        }
        switch (event->type()) {
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
        case QEvent::NativeGesture:
            return event->spontaneous();
        default:
            return false;
        }
    }

private:
    std::function<void()> m_退出;
};

// Counts an action while it runs.
struct 动作期间
{
    int &count;
    explicit 动作期间(int &c) : count(c) { ++count; }
    ~动作期间() { --count; }
};

// The article link a click opens: only an absolute http or https URL; for
// anything else an empty one, and nothing is opened.
QUrl 可打开链接(const QString &链接)
{
    const QUrl url(链接, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url;
    return {};
}

// "更新于 07:31": when the window last asked every source, with the date
// when it was not today.
QString 更新说明(const QDateTime &时间, const QDateTime &现在)
{
    const QString format = 时间.date() == 现在.date()                 ? QStringLiteral("HH:mm")
                           : 时间.date().year() == 现在.date().year() ? QStringLiteral("MM-dd HH:mm")
                                                                      : QStringLiteral("yyyy-MM-dd HH:mm");
    return QStringLiteral("更新于 ") + QLocale::c().toString(时间, format);
}

// A caption's text colour: muted for values from before, else the window's.
// By a style sheet of its own: under the window's style sheet a palette
// set on a label is replaced once the label is polished.
void 设文字颜色(QWidget *控件, bool 旧值)
{
    const QString sheet = 旧值 ? QStringLiteral("color: %1;").arg(窗口样式::旧值颜色().name()) : QString();
    if (控件->styleSheet() != sheet)
        控件->setStyleSheet(sheet);
}

// A caption's tooltip: the caption (shown as text), and below it what is
// to be known of its values, if anything.
QString 来历提示(const QString &文字, const QString &说明)
{
    if (文字.isEmpty() || 说明.isEmpty())
        return 纯文本提示(文字);
    return 纯文本提示(文字 + QLatin1Char('\n') + 说明);
}

// The icon, a PNG, read by Qt's own PNG reader: a reader told the format
// and not to guess leaves the image plugins unloaded (given a file, Qt
// loads every one of them to ask whether the file is its kind).
QIcon 窗口图标()
{
    QImageReader reader(QStringLiteral(":/assets/morvane.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

} // namespace

主窗口::主窗口() : 主窗口(外界{}) {}

主窗口::主窗口(外界 外, QWidget *parent)
    : QWidget(parent), m_外界(std::move(外)), ui(std::make_unique<Ui::MainWindowForm>())
{
    // The program's font, before the controls exist: under the window's
    // style sheet a font set on the window does not reach the controls with
    // a font of their own (a size, bold), while the application's font is
    // where each of them starts. Message boxes use it too.
    QApplication::setFont(窗口样式::标准字体());
    ui->setupUi(this);
    setWindowIcon(窗口图标());

    窗口样式::白底(*this);
    QFont tip = ui->打赏->font();
    tip.setPointSizeF(10.5);
    ui->打赏->setFont(tip);

    setFixedSize(822, 498);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    m_新闻 = {ui->新闻1, ui->新闻2, ui->新闻3, ui->新闻4, ui->新闻5,
              ui->新闻6, ui->新闻7, ui->新闻8, ui->新闻9, ui->新闻10};
    for (size_t i = 0; i < m_天气标签.size(); ++i)
        m_天气标签[i] = findChild<QLabel *>(QString::fromUtf16(显示文字::天气标签名[i]));
    ui->每日一言->setText(QString()); // one line of its font high

    // The text box is the state's city: the report names what it shows at
    // the moment of the click.
    m_早报.城市 = ui->城市s->text();
    connect(ui->城市s, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_早报.城市 = text;
        // whether the weather shown is still that of the box's city
        呈现状态();
        呈现来历();
    });
    // Enter in the city box is "更新".
    connect(ui->城市s, &QLineEdit::returnPressed, this, [this] { 运行动作(&主窗口::更新_Click); });
    ui->状态->setArea(ui->状态->geometry());

    m_输入挡板 = std::make_unique<输入挡板>([this] { 退出(); });
    m_网络.设置等待钩子([this](bool waiting) { 等待中(waiting); });

    连接(ui->Command1, &主窗口::Command1_Click);
    连接(ui->生成, &主窗口::生成_Click);
    连接(ui->更新, &主窗口::更新_Click);
    连接(ui->打赏, &主窗口::打赏_Click);
    void (主窗口::*const 新闻处理[早报状态::新闻条数])() = {
        &主窗口::新闻1_Click, &主窗口::新闻2_Click, &主窗口::新闻3_Click, &主窗口::新闻4_Click, &主窗口::新闻5_Click,
        &主窗口::新闻6_Click, &主窗口::新闻7_Click, &主窗口::新闻8_Click, &主窗口::新闻9_Click, &主窗口::新闻10_Click,
    };
    for (size_t i = 0; i < m_新闻.size(); ++i)
        连接(m_新闻[i], 新闻处理[i]);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    添加刷新和退出();
    添加操作(QStringLiteral("设置…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), &主窗口::设置_Click);
    添加发送();
    添加操作(QStringLiteral("复制为图片"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), &主窗口::复制为图片);
    添加操作(QStringLiteral("复制为文字（标题 + 链接）"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
             &主窗口::复制为文字_Click);
    设置无障碍名称();
    准备城市补全();
    呈现链接样式(); // no headline yet: none looks like a link

    ui->城市s->setFocus();
}

主窗口::~主窗口()
{
    delete m_赞赏;
}

void 主窗口::设置早报(早报状态 状态)
{
    m_早报 = std::move(状态);
    呈现();
}

void 主窗口::呈现()
{
    if (ui->城市s->text() != m_早报.城市)
        ui->城市s->setText(m_早报.城市);
    for (size_t i = 0; i < m_新闻.size(); ++i)
        m_新闻[i]->setText(m_早报.新闻[i].标题);
    const auto weather = 显示文字::天气标题(m_早报.天气);
    for (size_t i = 0; i < m_天气标签.size(); ++i)
        m_天气标签[i]->setText(weather[i]);
    ui->每日一言->setText(m_早报.每日一言);
    呈现状态();
    呈现提示();
}

void 主窗口::呈现状态()
{
    QList<StatusLabel::Part> parts;
    if (!m_进行中.isEmpty())
        parts.append({平台::隐去机密(m_进行中)});
    // All but the first of the sources' messages may give way to "…" when
    // the line is full; the whole text is in the tooltip.
    for (qsizetype i = 0; i < m_早报.状态消息.size(); ++i)
        parts.append({平台::隐去机密(m_早报.状态消息[i]), true, i > 0});
    if (m_更新于.isValid())
        parts.append({更新说明(m_更新于, m_外界.时钟())});
    const QString otherCity = 别城提示();
    if (!otherCity.isEmpty())
        parts.append({otherCity});
    for (const 附注 &note : std::as_const(m_附注))
        parts.append({平台::隐去机密(note.文字), note.失败});
    ui->状态->setParts(parts);
    const QString status = ui->状态->text();
    // The cities of more_cities have no control of their own: their lines,
    // as the reports write them, are in the status line's tooltip.
    QStringList tip{status};
    tip += 生成早报::更多城市行(生成早报::内容(m_早报, QString(), m_外界.时钟()));
    tip.removeAll(QString());
    ui->状态->setToolTip(换行提示(tip.join(u'\n')));
    ui->状态->setAccessibleDescription(status); // else a screen reader reads the tooltip's markup
    ui->城市s->setToolTip(纯文本提示(otherCity));
}

QString 主窗口::别城提示() const
{
    bool shown = false;
    for (int i = 0; i < 天气页::项数; ++i)
        shown = shown || 天气页::按序字段(m_早报.天气, i).has_value();
    // By the name: the code of what is typed is known only once it is asked
    // for. Weather of no known city (set as a whole) is taken as it is.
    if (!shown || m_早报.天气城市.isEmpty() || 获取天气::同一城市(m_早报, m_早报.城市, QString()))
        return {};
    return QStringLiteral("天气仍是“%1”的，按“更新”或回车查询“%2”").arg(m_早报.天气城市, m_早报.城市);
}

const 步骤环境 &主窗口::环境()
{
    if (!m_环境)
        设定环境(平台::设置::读取(m_外界.数据夹));
    return *m_环境;
}

void 主窗口::设定环境(平台::设置 设定, std::shared_ptr<页面获取::先行请求> 先行)
{
    步骤环境 env;
    env.设定 = std::move(设定);
    env.获取 = m_网络.函数(先行);
    env.告知 = [this](const QString &title, const QString &text) { 告知(title, text); };
    env.已取消 = [this] { return m_退出; };
    env.数据夹 = m_外界.数据夹;
    env.时钟 = m_外界.时钟;
    // The sources of a start or a refresh at once, each with a client of
    // its own; the window waits for them as for a request.
    env.并行 =
        步骤环境::各自获取{{env.设定.timeout_s, env.设定.ca_file}, 先行, [this](bool waiting) { 等待中(waiting); }};
    m_网络.设定({env.设定.timeout_s, env.设定.ca_file});
    m_环境 = std::move(env);
}

void 主窗口::告知(const QString &标题, const QString &文本)
{
    if (m_退出)
        return;
    // What the step has set so far stands behind the box.
    呈现();
    显示消息(标题, 文本);
}

void 主窗口::显示消息(const QString &标题, const QString &文本)
{
    // A box may quote a setting (the viewer that did not start): never a secret.
    m_外界.消息框(平台::隐去机密(标题), 平台::隐去机密(文本), 消息框::图标::严重);
}

void 主窗口::运行动作(void (主窗口::*处理)())
{
    const 动作期间 running(m_动作中);
    m_环境.reset();
    m_附注.clear();
    m_问过来源 = false;
    // The sources' messages stay until the sources are asked again (the
    // handler clears them then): a report written meanwhile is made of what
    // they say.
    const qsizetype said = m_早报.状态消息.size();
    运行步骤(m_早报, [this, 处理] { (this->*处理)(); });
    // What went wrong in an action that asked no source is its own.
    if (!m_问过来源 && m_早报.状态消息.size() > said) {
        for (qsizetype i = said; i < m_早报.状态消息.size(); ++i)
            m_附注.append({m_早报.状态消息[i], true});
        m_早报.状态消息.resize(said);
    }
    呈现();
}

void 主窗口::连接(QObject *发送者, void (主窗口::*处理)())
{
    const auto run = [this, 处理] { 运行动作(处理); };
    if (auto *button = qobject_cast<QAbstractButton *>(发送者))
        connect(button, &QAbstractButton::clicked, this, run);
    else if (auto *label = qobject_cast<ClickLabel *>(发送者))
        connect(label, &ClickLabel::clicked, this, run);
}

QAction *主窗口::添加操作(const QString &文字, const QKeySequence &键, void (主窗口::*处理)())
{
    auto *action = new QAction(文字, this);
    action->setShortcut(键);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, 处理] { 运行动作(处理); });
    addAction(action); // the window's actions are its context menu
    return action;
}

void 主窗口::添加刷新和退出()
{
    添加操作(QStringLiteral("刷新全部"), QKeySequence(Qt::Key_F5), &主窗口::刷新全部);
    // Not an action of its own: it ends whatever runs.
    auto *quit = new QAction(QStringLiteral("退出"), this);
    quit->setShortcut(退出键);
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, this, [this] { 退出(); });
    addAction(quit);
}

void 主窗口::等待中(bool 等待)
{
    if (等待) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QCoreApplication::instance()->installEventFilter(m_输入挡板.get());
    } else {
        QCoreApplication::instance()->removeEventFilter(m_输入挡板.get());
        QGuiApplication::restoreOverrideCursor();
    }
}

void 主窗口::添加发送()
{
    QAction *post = 添加操作(QStringLiteral("发送到群"), QKeySequence(Qt::CTRL | Qt::Key_Return), &主窗口::发送到群);
    post->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
}

void 主窗口::发送到群()
{
    const 发送早报::群列表 channels = 发送早报::读取群(平台::设置::文件路径(m_外界.数据夹));
    QStringList names;
    for (const 发送早报::群 &g : channels.有效) {
        // Whatever a chat answers is shown: never its address or secret.
        平台::记下机密(g.机密());
        if (g.启用)
            names << g.名称;
    }
    if (names.isEmpty()) {
        m_早报.状态消息 << QStringLiteral("没有可发送的群：按 Ctrl+, 在“群”页添加");
        return;
    }
    if (!m_外界.确认(QStringLiteral("发送到群"),
                     QStringLiteral("把早报发送到这些群？\n\n%1").arg(names.join(QStringLiteral("、"))),
                     QStringLiteral("发送")))
        return;
    发送早报::发送选项 options;
    options.数据夹 = m_外界.数据夹;
    options.等待 = [this](bool waiting) { 等待中(waiting); };
    options.已取消 = [this] { return m_退出; };
    m_早报.状态消息 << QStringLiteral("正在发送到群…");
    呈现();
    const QList<发送早报::群结果> results = 发送早报::发送(命令行::待发早报于(m_早报, 环境().现在()), options);
    m_早报.状态消息.removeLast();
    for (const 发送早报::群结果 &r : results)
        m_早报.状态消息 << r.名称 + QStringLiteral("：") + r.说明;
}

void 主窗口::Form_Load(const std::optional<QString> &本次城市, std::optional<启动预备> 预备)
{
    const 动作期间 running(m_动作中);
    m_环境.reset();
    std::shared_ptr<页面获取::先行请求> ahead;
    if (预备) {
        ahead = std::move(预备->新闻);
        设定环境(std::move(预备->设定), ahead);
    }
    // A news page that is slow to come does not keep the window away.
    QTimer late;
    late.setSingleShot(true);
    connect(&late, &QTimer::timeout, this, [this] { 先行显示(); });
    late.start(先行显示毫秒);
    运行启动(m_早报, 环境(), 本次城市, [this, &late](启动步 step, bool result) {
        if (step == 启动步::获取链接)
            late.stop(); // the page is in, or has failed
        if (step == 启动步::获取标题)
            m_进行中.clear();
        呈现();
        if (step == 启动步::获取标题 && result)
            显示();
    });
    m_进行中.clear();
    // Not taken (the start was called off first): it ends now.
    if (ahead)
        ahead->中止();
    if (!m_退出) {
        m_更新于 = m_外界.时钟();
        呈现();
    }
}

void 主窗口::先行显示()
{
    if (m_退出)
        return;
    m_进行中 = QStringLiteral("正在获取新闻…");
    if (m_早报.新闻来历.类 == 数据来历::类别::无) {
        if (const auto &kept = 环境().旧存().新闻) {
            m_早报.新闻 = kept->条目;
            m_早报.新闻来历 = {数据来历::类别::旧存, kept->时间};
            m_进行中 += QStringLiteral("；") + 上次数据::截至说明(kept->时间, 环境().现在());
        }
    }
    呈现();
    显示();
}

void 主窗口::刷新全部()
{
    m_问过来源 = true;
    m_早报.状态消息.clear();
    运行刷新(m_早报, 环境(), [this](启动步, bool) { 呈现(); });
    if (!m_退出)
        m_更新于 = m_外界.时钟();
}

void 主窗口::复制为文字_Click()
{
    const QDateTime now = m_外界.时钟();
    QGuiApplication::clipboard()->setMimeData(
        生成早报::文字剪贴板内容(m_早报, 生成早报::日期文字(now.date()), now).release());
    m_附注.append({QStringLiteral("早报（标题 + 链接）已复制，可直接粘贴")});
}

void 主窗口::写早报(生成早报::种类 类)
{
    const QDateTime now = 环境().现在();
    const QString date = 生成早报::日期文字(now.date());
    const QStringList lines = 生成早报::早报行(m_早报, 类, date, now);
    const QString path = 生成早报::早报路径(m_外界.数据夹);
    try {
        // What could not be written is not copied either; a viewer that does
        // not start leaves the report on the clipboard.
        生成早报::写出(lines, path);
        复制早报(类, date, now);
        平台::打开报告(path, 环境().设定.report_viewer);
    } catch (const morvane::Failure &failure) {
        显示消息(QStringLiteral("生成早报"), failure.message());
    }
}

void 主窗口::复制早报(生成早报::种类 类, const QString &日期, const QDateTime &现在)
{
    QGuiApplication::clipboard()->setMimeData(生成早报::剪贴板内容(m_早报, 类, 日期, 现在).release());
    m_附注.append({QStringLiteral("早报已复制，可直接粘贴")});
}

void 主窗口::复制为图片()
{
    const QDateTime now = 环境().现在();
    const QImage card =
        卡片图::画(生成早报::卡片版面(生成早报::取卡片资料(m_早报, 生成早报::日期文字(now.date()), now)));
    const QByteArray png = 卡片图::PNG(card);
    if (png.isEmpty()) {
        m_早报.状态消息 << QStringLiteral("无法生成早报图片");
        return;
    }
    auto mime = std::make_unique<QMimeData>();
    mime->setImageData(card);
    // The PNG itself, so that a program that takes it gets these bytes.
    mime->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(mime.release());
    m_早报.状态消息 << QStringLiteral("早报图片已复制，可直接粘贴");
}

void 主窗口::Command1_Click()
{
    写早报(生成早报::种类::普通);
}

void 主窗口::生成_Click()
{
    写早报(生成早报::种类::链接);
}

void 主窗口::更新_Click()
{
    m_问过来源 = true;
    m_早报.状态消息.clear();
    // A city the table does not know is not saved: the next start would
    // ask for it in vain. The weather step says why, in its box and in the
    // status line, where it is said that it was not saved.
    const QString city = m_早报.城市;
    const bool unknown = 城市编码::查询城市编码(city, 环境().数据库来源()).类() == 城市编码::查询结果::类别::无行;
    if (!unknown)
        生成城市::保存城市(city, 环境()); // a city that could not be saved is not looked up either
    运行天气(m_早报, 环境());
    if (unknown) {
        const qsizetype said = m_早报.状态消息.indexOf(获取天气::不在城市表(city, 环境()));
        if (said >= 0)
            m_早报.状态消息[said] += QStringLiteral("，未保存");
    }
    if (!m_退出)
        记下上次数据(m_早报, 环境());
}

void 主窗口::打赏_Click()
{
    // One dialog per run, without an owner, not modal.
    if (!m_赞赏)
        m_赞赏 = new 赞赏;
    m_赞赏->show();
    m_赞赏->raise();
    m_赞赏->activateWindow();
}

void 主窗口::设置_Click()
{
    设置窗口 dialog(m_早报.城市, m_外界.数据夹, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!dialog.改了来源()) {
        m_附注.append({QStringLiteral("设置已保存，下一次操作起生效")});
        return;
    }
    // What the window shows came from the sources as they were set: asked
    // again at once, so no report is made of it (or of nothing).
    m_附注.append({QStringLiteral("设置已保存")});
    m_环境.reset();
    刷新全部();
}

void 主窗口::设置无障碍名称()
{
    for (size_t i = 0; i < m_新闻.size(); ++i)
        m_新闻[i]->setAccessibleName(QStringLiteral("新闻 %1").arg(i + 1));
    // A weather label is called as its caption calls it: 空调指数1 is the
    // index, 空调指数2 its advice.
    for (QLabel *label : m_天气标签) {
        QString name = label->objectName();
        if (name == u"天气")
            name = QStringLiteral("天气情况");
        else if (name.endsWith(u'1'))
            name.chop(1);
        else if (name.endsWith(u'2'))
            name = name.chopped(1) + QStringLiteral("说明");
        label->setAccessibleName(name);
    }
    ui->城市s->setAccessibleName(QStringLiteral("城市"));
    ui->每日一言->setAccessibleName(QStringLiteral("每日一言"));
    ui->状态->setAccessibleName(QStringLiteral("状态"));
}

void 主窗口::呈现提示()
{
    for (ClickLabel *headline : m_新闻)
        headline->setAccessibleDescription(headline->text());
    for (QLabel *label : m_天气标签)
        label->setAccessibleDescription(label->text());
    ui->每日一言->setAccessibleDescription(ui->每日一言->text());
    呈现来历();
    呈现链接样式();
}

void 主窗口::呈现来历()
{
    // Headlines and indices are clipped at their label's edge: their full
    // texts are tooltips. The texts come from the sources: shown as text,
    // never as markup.
    const QDateTime now = m_外界.时钟();
    const auto kept = [](const 数据来历 &来历) { return 来历.类 == 数据来历::类别::旧存 && 来历.时间.isValid(); };

    const bool newsKept = kept(m_早报.新闻来历);
    const QString newsAge = newsKept ? 上次数据::截至说明(m_早报.新闻来历.时间, now) : QString();
    for (ClickLabel *headline : m_新闻) {
        设文字颜色(headline, newsKept);
        headline->setToolTip(来历提示(headline->text(), newsAge));
    }

    const QString otherCity = 别城提示();
    const bool weatherKept = kept(m_早报.天气来历);
    QString weatherNote = otherCity;
    if (otherCity.isEmpty() && weatherKept)
        weatherNote = 获取天气::截至说明(m_早报, now);
    for (QLabel *label : m_天气标签) {
        设文字颜色(label, !weatherNote.isEmpty());
        if (label->objectName().contains(u"指数") || !weatherNote.isEmpty())
            label->setToolTip(来历提示(label->text(), weatherNote));
        else
            label->setToolTip(QString());
    }

    const bool sayingKept = kept(m_早报.一言来历);
    设文字颜色(ui->每日一言, sayingKept);
    ui->每日一言->setToolTip(sayingKept ? 来历提示(ui->每日一言->text(), 上次数据::截至说明(m_早报.一言来历.时间, now))
                                        : QString());
}

void 主窗口::呈现链接样式()
{
    // The design draws every headline underlined with a hand: only where a
    // click opens something.
    for (size_t i = 0; i < m_新闻.size(); ++i) {
        ClickLabel *headline = m_新闻[i];
        const bool link = !可打开链接(m_早报.新闻[i].链接).isEmpty();
        QFont font = headline->font();
        if (font.underline() != link) {
            font.setUnderline(link);
            headline->setFont(font);
        }
        headline->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

namespace {
// Runs something once, at the first key or input-method text a widget gets,
// before the widget handles it.
class 首次输入 : public QObject
{
public:
    首次输入(std::function<void()> 做, QObject *parent) : QObject(parent), m_做(std::move(做)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) && m_做) {
            watched->removeEventFilter(this);
            std::exchange(m_做, {})();
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_做;
};
} // namespace

void 主窗口::准备城市补全()
{
    auto *names = new QStringListModel(this);
    auto *completer = new QCompleter(names, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchStartsWith);
    ui->城市s->setCompleter(completer);
    // Read when the user starts typing: the start has put the table in place
    // by then, and it costs the start nothing.
    ui->城市s->installEventFilter(
        new 首次输入([names, folder = m_外界.数据夹] { names->setStringList(城市编码::城市名称(folder)); }, ui->城市s));
}

void 主窗口::打开新闻(int 编号)
{
    // Only absolute http(s) links are opened; an empty entry opens nothing.
    const QUrl url = 可打开链接(m_早报.新闻链接(编号 - 1));
    if (!url.isEmpty() && !QDesktopServices::openUrl(url))
        m_附注.append({QStringLiteral("无法打开新闻链接：系统未能启动浏览器"), true});
}

void 主窗口::新闻1_Click()
{
    打开新闻(1);
}
void 主窗口::新闻2_Click()
{
    打开新闻(2);
}
void 主窗口::新闻3_Click()
{
    打开新闻(3);
}
void 主窗口::新闻4_Click()
{
    打开新闻(4);
}
void 主窗口::新闻5_Click()
{
    打开新闻(5);
}
void 主窗口::新闻6_Click()
{
    打开新闻(6);
}
void 主窗口::新闻7_Click()
{
    打开新闻(7);
}
void 主窗口::新闻8_Click()
{
    打开新闻(8);
}
void 主窗口::新闻9_Click()
{
    打开新闻(9);
}
void 主窗口::新闻10_Click()
{
    打开新闻(10);
}

void 主窗口::显示()
{
    if (m_退出)
        return;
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
        窗口样式::居中(*this);
    }
    QWidget::showEvent(event);
}

void 主窗口::closeEvent(QCloseEvent *event)
{
    // Closed while an action waits for a request: the program ends now, not
    // when the request's time limit is over. Otherwise the window just
    // closes; an open donation dialog keeps the program running.
    if (m_动作中 > 0)
        退出();
    QWidget::closeEvent(event);
}

void 主窗口::退出()
{
    if (m_退出)
        return;
    m_退出 = true;
    m_网络.中止();
    hide();
    QCoreApplication::quit(); // ends every event loop, also the one a request waits in
}
