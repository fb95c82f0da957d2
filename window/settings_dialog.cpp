#include "window/settings_dialog.h"

#include "window/chat_page.h"
#include "morning/news_step.h"
#include "morning/source_check.h"
#include "morning/steps.h"
#include "platform/failure.h"
#include "platform/secret.h"
#include "platform/settings.h"
#include "sources/certificates.h"
#include "sources/fetch.h"
#include "sources/host.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

enum class 种类 { 文本, 主机, 网址, 城市, 密钥, 文件, 整数 };

struct 设置项
{
    QString 键;
    QString 名称;
    种类 类;
    QString 默认; // what an empty field means
    int 最小 = 0; // 整数 only
    int 最大 = 0;
};

// The keys the dialog shows, in this order, one line each.
QList<设置项> 设置项表()
{
    // What an empty field means, as the settings read it.
    const 平台::设置 defaults = 平台::设置::从值([](const QString &) { return QString(); });
    return {
        {QStringLiteral("news_host"), QStringLiteral("新闻来源"), 种类::主机, QStringLiteral("未设置：不取新闻")},
        {QStringLiteral("news_feed"), QStringLiteral("新闻频道（RSS/Atom）"), 种类::网址,
         QStringLiteral("未设置：用新闻来源的新闻页")},
        {QStringLiteral("weather_host"), QStringLiteral("天气来源"), 种类::主机, QStringLiteral("未设置：不取天气")},
        {QStringLiteral("more_cities"), QStringLiteral("更多城市"), 种类::城市,
         QStringLiteral("未设置：只有当前城市；多个城市用逗号隔开")},
        {QStringLiteral("files_host"), QStringLiteral("数据库来源"), 种类::主机,
         QStringLiteral("未设置：用程序自带的数据库")},
        {QStringLiteral("weather_appkey"), QStringLiteral("天气密钥"), 种类::密钥,
         QStringLiteral("未设置：用内置的密钥")},
        {QStringLiteral("ca_file"), QStringLiteral("CA 证书文件"), 种类::文件,
         QStringLiteral("未设置：只信任系统的证书")},
        {QStringLiteral("timeout_s"), QStringLiteral("请求时限（秒）"), 种类::整数, QString::number(defaults.timeout_s),
         1, 86400},
        {QStringLiteral("report_viewer"), QStringLiteral("打开早报的程序"), 种类::文本, defaults.report_viewer},
        {QStringLiteral("cache_days"), QStringLiteral("旧天气保留（天）"), 种类::整数,
         QString::number(defaults.cache_days), 0, 3650},
    };
}

// What is wrong with a value of the key, for the line beside its field;
// empty when nothing is. An empty value is the default and always right.
QString 问题(const 设置项 &项, const QString &值)
{
    if (值.isEmpty())
        return {};
    switch (项.类) {
    case 种类::主机:
        // The rule of the requests themselves.
        if (页面获取::主机地址(值, QStringLiteral("/")).isEmpty())
            return QStringLiteral("只写主机名或“主机名:端口”，不带 https:// 和路径");
        return {};
    case 种类::网址: {
        // The rule of the news step itself.
        平台::设置 settings;
        settings.news_feed = 值;
        try {
            获取新闻::新闻请求(settings);
        } catch (const morvane::Failure &) {
            return QStringLiteral("应为 https:// 开头、带主机名的网址");
        }
        return {};
    }
    case 种类::城市: {
        // Counted as the settings read them; what is past the limit would be
        // dropped unsaid.
        const QStringList names = 平台::城市名单(值);
        if (names.size() > 平台::最多城市)
            return QStringLiteral("最多 %1 个城市，这里有 %2 个").arg(平台::最多城市).arg(names.size());
        return {};
    }
    case 种类::整数: {
        bool ok = false;
        const int n = 值.toInt(&ok);
        if (!ok || n < 项.最小 || n > 项.最大)
            return QStringLiteral("应为 %1 到 %2 的整数").arg(项.最小).arg(项.最大);
        return {};
    }
    case 种类::文件: {
        const QFileInfo file(值);
        if (!file.exists())
            return QStringLiteral("找不到这个文件");
        if (!file.isFile())
            return QStringLiteral("这不是普通文件");
        if (file.size() > 页面获取::证书文件上限)
            return QStringLiteral("文件超过 1 MiB，不是证书列表");
        return {};
    }
    case 种类::文本:
    case 种类::密钥:
        return {};
    }
    return {};
}

// The keys of where the sources are and how they are asked.
const QStringList &来源键()
{
    static const QStringList keys{QStringLiteral("news_host"),    QStringLiteral("news_feed"),
                                  QStringLiteral("weather_host"), QStringLiteral("more_cities"),
                                  QStringLiteral("files_host"),   QStringLiteral("weather_appkey"),
                                  QStringLiteral("ca_file"),      QStringLiteral("timeout_s")};
    return keys;
}

// The main window's style sheet draws buttons and fields the same in every
// state, and the dialog, a child of the window, takes it on: a disabled
// button looked like one to click. The dialog's own rules win over those it
// takes on, so its disabled controls are drawn in the palette's disabled
// colours again.
QString 禁用样式(const QPalette &pal)
{
    const QString text = pal.color(QPalette::Disabled, QPalette::ButtonText).name();
    const QString back = pal.color(QPalette::Disabled, QPalette::Window).name();
    const QString edge = pal.color(QPalette::Disabled, QPalette::Mid).name();
    return QStringLiteral("QPushButton:disabled { color: %1; background-color: %2; border: 1px solid %3; }\n"
                          "QLineEdit:disabled { color: %1; background-color: %2; border: 1px solid %3; }")
        .arg(text, back, edge);
}

// Whether a value of this kind can be wrong, and so may need the line under
// its field.
bool 可出错(种类 类)
{
    return 类 == 种类::主机 || 类 == 种类::网址 || 类 == 种类::城市 || 类 == 种类::整数 || 类 == 种类::文件;
}

} // namespace

struct 设置窗口::字段
{
    设置项 项;
    QLineEdit *编辑;
    QLabel *提示;
    QString 原值; // as the file has it; empty when it sets none
};

设置窗口::设置窗口(const QString &城市, const QString &数据夹, QWidget *parent)
    : QDialog(parent), m_城市(城市), m_数据夹(数据夹)
{
    setWindowTitle(QStringLiteral("设置"));
    auto *form = new QFormLayout;
    const QList<设置项> items = 设置项表();
    QStringList keys;
    for (const 设置项 &item : items)
        keys << item.键;
    const QHash<QString, QString> saved = 平台::设置原值(keys, m_数据夹);

    for (const 设置项 &item : items) {
        auto *edit = new QLineEdit(saved.value(item.键));
        edit->setObjectName(item.键);
        edit->setAccessibleName(item.名称);
        edit->setPlaceholderText(item.默认);
        edit->setClearButtonEnabled(true);
        auto *hint = new QLabel;
        hint->setObjectName(item.键 + QStringLiteral("_提示"));
        hint->setTextFormat(Qt::PlainText);
        QPalette red = hint->palette();
        red.setColor(QPalette::WindowText, QColor(192, 0, 0));
        hint->setPalette(red);
        // One line, kept free under each field that can be wrong: a line that
        // came and went would move the fields below it under the pointer.
        // Every message fits it at the dialog's least width.
        hint->setFixedHeight(hint->fontMetrics().height());
        hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        QSizePolicy keep = hint->sizePolicy();
        keep.setRetainSizeWhenHidden(可出错(item.类));
        hint->setSizePolicy(keep);
        hint->hide();

        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(edit, 1);
        if (item.类 == 种类::密钥) {
            // The key is the user's secret: dots unless asked for.
            edit->setEchoMode(QLineEdit::Password);
            auto *show = new QCheckBox(QStringLiteral("显示"));
            show->setObjectName(item.键 + QStringLiteral("_显示"));
            connect(show, &QCheckBox::toggled, edit,
                    [edit](bool on) { edit->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
            line->addWidget(show);
        } else if (item.类 == 种类::文件) {
            auto *pick = new QPushButton(QStringLiteral("选择…"));
            pick->setObjectName(item.键 + QStringLiteral("_选择"));
            pick->setAutoDefault(false);
            connect(pick, &QPushButton::clicked, this, [this, edit] {
                const QString start =
                    edit->text().isEmpty() ? QDir::homePath() : QFileInfo(edit->text()).absolutePath();
                const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择 CA 证书文件"), start,
                                                                  QStringLiteral("证书 (*.pem *.crt);;所有文件 (*)"));
                if (!file.isEmpty())
                    edit->setText(QDir::toNativeSeparators(file));
            });
            line->addWidget(pick);
        }
        auto *field = new QVBoxLayout;
        field->setContentsMargins(0, 0, 0, 0);
        field->setSpacing(2);
        field->addLayout(line);
        field->addWidget(hint);
        auto *label = new QLabel(item.名称 + QStringLiteral("："));
        label->setBuddy(edit);
        // Level with the field, not with the field and its message.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setContentsMargins(0, std::max(0, (edit->sizeHint().height() - label->sizeHint().height()) / 2), 0, 0);
        form->addRow(label, field);

        m_字段.append({item, edit, hint, saved.value(item.键)});
        connect(edit, &QLineEdit::textChanged, this, [this, index = m_字段.size() - 1] {
            // A result of the test was for the values as they were.
            if (m_结果)
                m_结果->clear();
            检查(m_字段[index]);
        });
    }

    auto *path = new QLabel(QStringLiteral("保存在 %1").arg(QDir::toNativeSeparators(平台::设置::文件路径(m_数据夹))));
    path->setObjectName(QStringLiteral("设置文件"));
    path->setTextFormat(Qt::PlainText);
    path->setWordWrap(true);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // What is wrong with the file as it stands (a line that runs on into the next).
    auto *problem = new QLabel(平台::隐去机密(平台::设置::读取(m_数据夹).问题));
    problem->setObjectName(QStringLiteral("设置问题"));
    problem->setTextFormat(Qt::PlainText);
    problem->setWordWrap(true);
    problem->setVisible(!problem->text().isEmpty());

    m_结果 = new QLabel;
    m_结果->setObjectName(QStringLiteral("结果"));
    m_结果->setTextFormat(Qt::PlainText);
    m_结果->setWordWrap(true);
    m_结果->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_结果->setAccessibleName(QStringLiteral("结果"));

    auto *buttons = new QDialogButtonBox;
    m_测试 = buttons->addButton(QStringLiteral("测试连接"), QDialogButtonBox::ActionRole);
    m_测试->setObjectName(QStringLiteral("测试连接"));
    m_保存 = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    m_保存->setObjectName(QStringLiteral("保存"));
    m_保存->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("取消"));
    connect(m_测试, &QPushButton::clicked, this, [this] { 测试连接(); });
    connect(m_保存, &QPushButton::clicked, this, [this] { 保存(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(分页(form));
    layout->addWidget(path);
    layout->addWidget(problem);
    layout->addWidget(m_结果);
    layout->addWidget(buttons);
    setMinimumWidth(560);
    setStyleSheet(禁用样式(palette()));
    for (字段 &field : m_字段)
        检查(field);
}

设置窗口::~设置窗口() = default;

QWidget *设置窗口::分页(QLayout *字段)
{
    auto *pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("分页"));
    auto *general = new QWidget;
    general->setLayout(字段);
    pages->addTab(general, QStringLiteral("常规"));
    m_群页 = new 群设置页(m_数据夹);
    m_群页->当前设定 = [this] { return 当前设定(); };
    m_群页->可保存改变 = [this] {
        if (m_保存)
            m_保存->setEnabled(可保存());
    };
    m_群页->测试之后 = [this] {
        if (m_关闭待定)
            QDialog::reject();
    };
    pages->addTab(m_群页, QStringLiteral("群"));
    return pages;
}

void 设置窗口::检查(字段 &字段)
{
    const QString why = 问题(字段.项, 字段.编辑->text().trimmed());
    字段.提示->setText(why);
    字段.提示->setVisible(!why.isEmpty());
    // Tooltips and screen readers say it too.
    字段.编辑->setAccessibleDescription(why);
    m_保存->setEnabled(可保存());
    m_测试->setEnabled(字段可用());
}

bool 设置窗口::字段可用() const
{
    return std::all_of(m_字段.begin(), m_字段.end(), [](const 字段 &f) { return f.提示->text().isEmpty(); });
}

bool 设置窗口::可保存() const
{
    return 字段可用() && (!m_群页 || m_群页->可保存());
}

QString 设置窗口::值(const QString &键) const
{
    for (const 字段 &field : m_字段)
        if (field.项.键 == 键)
            return field.编辑->text().trimmed();
    return {};
}

平台::设置 设置窗口::当前设定() const
{
    // Every key is a field; an empty one is the default, as in the file.
    return 平台::设置::从值([this](const QString &key) { return 值(key); });
}

bool 设置窗口::保存()
{
    if (!可保存())
        return false;
    QList<std::pair<QString, QString>> changed;
    for (const 字段 &field : std::as_const(m_字段)) {
        const QString value = field.编辑->text().trimmed();
        if (value != field.原值)
            changed.append({field.项.键, value});
    }
    if (!changed.isEmpty() || m_群页->有改动()) {
        try {
            平台::改写设置(
                [&](const QByteArray &text) {
                    return m_群页->改写(changed.isEmpty() ? text : 平台::改写设置文本(text, changed));
                },
                m_数据夹);
        } catch (const morvane::Failure &failure) {
            m_结果->setText(平台::隐去机密(QStringLiteral("没有保存：") + failure.message(),
                                           {值(QStringLiteral("weather_appkey"))}));
            return false;
        }
    }
    m_已改.clear();
    for (const auto &[key, value] : std::as_const(changed))
        m_已改 << key;
    accept();
    return true;
}

bool 设置窗口::改了来源() const
{
    return std::any_of(m_已改.begin(), m_已改.end(), [](const QString &key) { return 来源键().contains(key); });
}

void 设置窗口::测试连接()
{
    if (m_客户端 || !字段可用())
        return;
    步骤环境 env;
    env.设定 = 当前设定();
    env.数据夹 = m_数据夹;
    页面获取::客户端 client;
    client.设定({env.设定.timeout_s, env.设定.ca_file});
    client.设置等待钩子([](bool waiting) {
        if (waiting)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
    env.获取 = client.函数();
    m_客户端 = &client;
    m_关闭待定 = false;
    // Nothing to change or click meanwhile; closing ends the requests.
    const auto enableAll = [this](bool on) {
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != m_结果)
                w->setEnabled(on);
    };
    enableAll(false);

    QStringList lines;
    m_结果->setText(QStringLiteral("正在测试…"));
    来源测试::测试全部(env, m_城市, [&](const 来源测试::结果 &r) {
        lines << 平台::隐去机密(r.文字(), {env.设定.weather_appkey});
        m_结果->setText(lines.join(u'\n'));
    });

    m_客户端 = nullptr;
    enableAll(true);
    if (m_关闭待定)
        QDialog::reject();
}

void 设置窗口::reject()
{
    if (m_群页->正在测试()) {
        m_关闭待定 = true;
        m_群页->中止();
        return;
    }
    if (m_客户端) {
        m_关闭待定 = true;
        m_客户端->中止();
        return;
    }
    QDialog::reject();
}
