#include "window/chat_page.h"

#include "deliver/message.h"
#include "deliver/post.h"
#include "deliver/senders.h"
#include "platform/secret.h"
#include "sources/fetch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

using 发送早报::形式;
using 发送早报::群类型;

QString 类型标签(群类型 类型)
{
    switch (类型) {
    case 群类型::wecom:
        return QStringLiteral("企业微信");
    case 群类型::dingtalk:
        return QStringLiteral("钉钉");
    case 群类型::feishu:
        return QStringLiteral("飞书");
    case 群类型::slack:
        return QStringLiteral("Slack");
    case 群类型::teams:
        return QStringLiteral("Microsoft Teams");
    case 群类型::discord:
        return QStringLiteral("Discord");
    case 群类型::telegram:
        return QStringLiteral("Telegram");
    case 群类型::webhook:
        break;
    }
    return QStringLiteral("其他（Webhook）");
}

QString 形式标签(形式 式)
{
    switch (式) {
    case 形式::文本:
        return QStringLiteral("纯文本");
    case 形式::markdown:
        return QStringLiteral("带链接");
    case 形式::卡片:
        break;
    }
    return QStringLiteral("卡片");
}

bool 是假(const QString &值)
{
    const QString v = 值.toLower();
    return v == u"false" || v == u"0" || v == u"no";
}

QLabel *说明行(const QString &名称)
{
    auto *label = new QLabel;
    label->setObjectName(名称);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

群设置页::群设置页(const QString &数据夹, QWidget *parent) : QWidget(parent), m_数据夹(数据夹)
{
    setObjectName(QStringLiteral("群页"));
    for (const 发送早报::群设置 &section : 发送早报::读取群设置(平台::设置::文件路径(m_数据夹)))
        m_条目.append({section.名称, section, section});

    m_列表 = new QListWidget;
    m_列表->setObjectName(QStringLiteral("群列表"));
    m_列表->setAccessibleName(QStringLiteral("群"));
    m_添加 = new QPushButton(QStringLiteral("添加"));
    m_添加->setObjectName(QStringLiteral("添加群"));
    m_删除 = new QPushButton(QStringLiteral("删除"));
    m_删除->setObjectName(QStringLiteral("删除群"));
    for (QPushButton *b : {m_添加, m_删除})
        b->setAutoDefault(false);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(m_添加);
    listButtons->addWidget(m_删除);
    listButtons->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(m_列表, 1);
    left->addLayout(listButtons);

    m_名称 = new QLineEdit;
    m_名称->setObjectName(QStringLiteral("群名称"));
    m_名称->setPlaceholderText(QStringLiteral("如 team：--post team 用它"));
    m_类型 = new QComboBox;
    m_类型->setObjectName(QStringLiteral("群类型"));
    for (const 群类型 类型 : 发送早报::群类型们())
        m_类型->addItem(类型标签(类型) + QStringLiteral(" (") + 发送早报::类型名(类型) + u')', 发送早报::类型名(类型));
    // The address holds the robot's key, the secret signs: shown as dots.
    m_地址 = new QLineEdit;
    m_地址->setObjectName(QStringLiteral("群地址"));
    m_地址->setEchoMode(QLineEdit::Password);
    m_地址->setPlaceholderText(QStringLiteral("机器人的 Webhook 地址（https://…）"));
    m_密钥 = new QLineEdit;
    m_密钥->setObjectName(QStringLiteral("群密钥"));
    m_密钥->setEchoMode(QLineEdit::Password);
    m_密钥->setPlaceholderText(QStringLiteral("钉钉、飞书的加签密钥；不加签则留空"));
    m_chat_id = new QLineEdit;
    m_chat_id->setObjectName(QStringLiteral("群chat_id"));
    m_chat_id->setPlaceholderText(QStringLiteral("Telegram 的 chat_id"));
    m_形式 = new QComboBox;
    m_形式->setObjectName(QStringLiteral("群形式"));
    m_启用 = new QCheckBox(QStringLiteral("“发送到群”和 --post 发送到这个群"));
    m_启用->setObjectName(QStringLiteral("群启用"));
    for (QLineEdit *edit : {m_名称, m_地址, m_密钥, m_chat_id})
        edit->setClearButtonEnabled(true);
    auto *fields = new QFormLayout;
    const auto row = [fields](const QString &label, QWidget *field) {
        field->setAccessibleName(label);
        fields->addRow(label + QStringLiteral("："), field);
    };
    row(QStringLiteral("名称"), m_名称);
    row(QStringLiteral("类型"), m_类型);
    row(QStringLiteral("地址"), m_地址);
    row(QStringLiteral("密钥"), m_密钥);
    row(QStringLiteral("chat_id"), m_chat_id);
    row(QStringLiteral("形式"), m_形式);
    row(QStringLiteral("启用"), m_启用);
    m_字段区 = new QWidget;
    m_字段区->setLayout(fields);

    m_提示 = 说明行(QStringLiteral("群提示"));
    QPalette red = m_提示->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    m_提示->setPalette(red);
    m_提示->hide();
    m_测试 = new QPushButton(QStringLiteral("发送测试消息"));
    m_测试->setObjectName(QStringLiteral("发送测试消息"));
    m_测试->setAutoDefault(false);
    m_回答 = 说明行(QStringLiteral("群回答"));
    m_回答->setAccessibleName(QStringLiteral("测试消息的结果"));
    auto *test = new QHBoxLayout;
    test->addWidget(m_测试);
    test->addWidget(m_回答, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(m_字段区);
    right->addWidget(m_提示);
    right->addLayout(test);
    right->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 2);
    layout->addLayout(right, 5);

    for (qsizetype i = 0; i < m_条目.size(); ++i) {
        m_列表->addItem(QString());
        更新列表项(int(i));
    }
    connect(m_列表, &QListWidget::currentRowChanged, this, [this](int r) { 选择(r); });
    connect(m_添加, &QPushButton::clicked, this, [this] { 添加(); });
    connect(m_删除, &QPushButton::clicked, this, [this] { 删除(); });
    connect(m_测试, &QPushButton::clicked, this, [this] { 发送测试消息(); });
    for (QLineEdit *edit : {m_名称, m_地址, m_密钥, m_chat_id})
        connect(edit, &QLineEdit::textChanged, this, [this] { 字段改变(); });
    connect(m_类型, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_读入中)
            填形式(m_类型->currentData().toString(), m_形式->currentData().toString());
        字段改变();
    });
    connect(m_形式, &QComboBox::currentIndexChanged, this, [this] { 字段改变(); });
    connect(m_启用, &QCheckBox::toggled, this, [this] { 字段改变(); });
    m_列表->setCurrentRow(m_条目.isEmpty() ? -1 : 0);
    选择(m_列表->currentRow());
}

群设置页::~群设置页() = default;

群设置页::条目 *群设置页::当前()
{
    const int r = m_列表->currentRow();
    return r >= 0 && r < m_条目.size() ? &m_条目[r] : nullptr;
}

void 群设置页::选择(int)
{
    读入字段();
    检查();
}

void 群设置页::填形式(const QString &类型, const QString &形式值)
{
    const bool reading = std::exchange(m_读入中, true);
    m_形式->clear();
    m_形式->addItem(QStringLiteral("默认"), QString());
    for (const 群类型 kind : 发送早报::群类型们()) {
        if (发送早报::类型名(kind) != 类型)
            continue;
        for (const 形式 式 : 发送早报::发送方于(kind).形式们())
            m_形式->addItem(形式标签(式) + QStringLiteral(" (") + 发送早报::形式名(式) + u')', 发送早报::形式名(式));
    }
    int index = m_形式->findData(形式值);
    if (index < 0 && !形式值.isEmpty()) {
        // as the file says, though no form of this kind: the check says so
        m_形式->addItem(形式值, 形式值);
        index = m_形式->count() - 1;
    }
    m_形式->setCurrentIndex(std::max(index, 0));
    m_读入中 = reading;
}

void 群设置页::读入字段()
{
    const 条目 *entry = 当前();
    m_读入中 = true;
    m_字段区->setEnabled(entry != nullptr);
    m_删除->setEnabled(entry != nullptr);
    const auto value = [entry](const char *key) {
        return entry ? entry->设置.值.value(QLatin1String(key)) : QString();
    };
    m_名称->setText(entry ? entry->设置.名称 : QString());
    m_类型->setCurrentIndex(m_类型->findData(value("type").toLower()));
    m_地址->setText(value("url"));
    m_密钥->setText(value("secret"));
    m_chat_id->setText(value("chat_id"));
    填形式(value("type").toLower(), value("form").toLower());
    m_启用->setChecked(!是假(value("enabled")));
    m_回答->clear();
    m_读入中 = false;
}

void 群设置页::字段改变()
{
    条目 *entry = 当前();
    if (m_读入中 || !entry)
        return;
    发送早报::群设置 &s = entry->设置;
    s.名称 = m_名称->text().trimmed();
    // A key the section did not set and that is left empty stays unset.
    const auto set = [&s, entry](const char *key, const QString &value) {
        if (value.isEmpty() && !entry->原值.值.contains(QLatin1String(key)))
            s.值.remove(QLatin1String(key));
        else
            s.值.insert(QLatin1String(key), value);
    };
    if (m_类型->currentIndex() >= 0)
        set("type", m_类型->currentData().toString());
    set("url", m_地址->text().trimmed());
    set("secret", m_密钥->text().trimmed());
    set("chat_id", m_chat_id->text().trimmed());
    set("form", m_形式->currentData().toString());
    // Enabled is the default: a section that did not say so says nothing.
    const QString before = entry->原值.值.value(QStringLiteral("enabled"));
    if (m_启用->isChecked())
        set("enabled", 是假(before) ? QStringLiteral("true") : before);
    else
        set("enabled", 是假(before) ? before : QStringLiteral("false"));
    更新列表项(m_列表->currentRow());
    m_回答->clear();
    检查();
}

QString 群设置页::问题(const 条目 &条目) const
{
    const auto same = std::count_if(m_条目.begin(), m_条目.end(),
                                    [&](const auto &other) { return other.设置.名称 == 条目.设置.名称; });
    if (same > 1)
        return QStringLiteral("已有同名的群");
    const auto checked = 发送早报::检查群(条目.设置);
    if (const auto *bad = std::get_if<发送早报::无效群>(&checked))
        return bad->原因;
    return {};
}

void 群设置页::更新列表项(int 行)
{
    if (行 < 0 || 行 >= m_条目.size())
        return;
    const 条目 &entry = m_条目[行];
    QString text = entry.设置.名称.isEmpty() ? QStringLiteral("（未命名）") : entry.设置.名称;
    if (是假(entry.设置.值.value(QStringLiteral("enabled"))))
        text += QStringLiteral("（停用）");
    if (!问题(entry).isEmpty())
        text += QStringLiteral("（有误）");
    m_列表->item(行)->setText(text);
}

void 群设置页::检查()
{
    const 条目 *entry = 当前();
    const QString why = entry ? 问题(*entry) : QString();
    m_提示->setText(why);
    m_提示->setVisible(!why.isEmpty());
    m_测试->setEnabled(entry && why.isEmpty() && !m_客户端);
    for (int r = 0; r < m_条目.size(); ++r)
        更新列表项(r);
    if (可保存改变)
        可保存改变();
}

bool 群设置页::可保存() const
{
    return std::all_of(m_条目.begin(), m_条目.end(),
                       [this](const 条目 &e) { return (!e.原名.isEmpty() && e.设置 == e.原值) || 问题(e).isEmpty(); });
}

bool 群设置页::有改动() const
{
    return !m_删去.isEmpty() || std::any_of(m_条目.begin(), m_条目.end(), [](const 条目 &e) {
        return e.原名.isEmpty() || e.设置 != e.原值;
    });
}

QByteArray 群设置页::改写(const QByteArray &原文) const
{
    const auto section = [](const QString &name) { return QStringLiteral("chat.") + name; };
    QByteArray text = 原文;
    for (const QString &name : m_删去)
        text = 平台::删去设置节(text, section(name));
    for (const 条目 &e : m_条目) {
        if (!e.原名.isEmpty() && e.设置 == e.原值)
            continue;
        QList<std::pair<QString, QString>> keys;
        const bool anew = e.原名 != e.设置.名称;
        if (anew && !e.原名.isEmpty())
            text = 平台::删去设置节(text, section(e.原名));
        for (const QString &key : 发送早报::群键) {
            const QString value = e.设置.值.value(key);
            if (anew ? !value.isEmpty() : value != e.原值.值.value(key))
                keys.append({key, value});
        }
        text = 平台::改写设置文本(text, section(e.设置.名称), keys);
    }
    return text;
}

void 群设置页::添加()
{
    QString name;
    for (int n = 1; name.isEmpty(); ++n) {
        const QString candidate = QStringLiteral("群%1").arg(n);
        if (std::none_of(m_条目.begin(), m_条目.end(), [&](const 条目 &e) { return e.设置.名称 == candidate; }))
            name = candidate;
    }
    m_条目.append({QString(), {}, {name, {{QStringLiteral("type"), QStringLiteral("wecom")}}}});
    m_列表->addItem(QString());
    更新列表项(int(m_条目.size() - 1));
    m_列表->setCurrentRow(int(m_条目.size() - 1));
    m_名称->setFocus();
    m_名称->selectAll();
}

void 群设置页::删除()
{
    const int r = m_列表->currentRow();
    if (r < 0 || r >= m_条目.size())
        return;
    if (!m_条目[r].原名.isEmpty())
        m_删去 << m_条目[r].原名;
    m_条目.removeAt(r);
    delete m_列表->takeItem(r);
    选择(m_列表->currentRow());
}

void 群设置页::发送测试消息()
{
    const 条目 *entry = 当前();
    if (!entry || m_客户端)
        return;
    const auto checked = 发送早报::检查群(entry->设置);
    const auto *channel = std::get_if<发送早报::群>(&checked);
    if (!channel)
        return;
    const 平台::设置 settings = 当前设定 ? 当前设定() : 平台::设置::读取(m_数据夹);
    页面获取::客户端 client;
    client.设定({settings.timeout_s, settings.ca_file});
    client.设置等待钩子([](bool waiting) {
        if (waiting)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
    m_客户端 = &client;
    m_取消 = false;
    setEnabled(false);
    m_回答->setText(QStringLiteral("正在发送测试消息…"));
    const 发送早报::群结果 result =
        发送早报::发送到群(*channel, 发送早报::测试消息(QDateTime::currentDateTime()), client,
                           qint64(settings.timeout_s) * 1000, [this] { return m_取消; });
    m_客户端 = nullptr;
    setEnabled(true);
    // The answer may quote the address or the key: never shown.
    m_回答->setText(平台::隐去机密(发送早报::抹去机密(channel->名称 + QStringLiteral("：") + result.说明, *channel),
                                   channel->机密()));
    检查();
    if (测试之后)
        测试之后();
}

void 群设置页::中止()
{
    m_取消 = true;
    if (m_客户端)
        m_客户端->中止();
}
