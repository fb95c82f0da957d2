#include "deliver/channels.h"

#include "deliver/senders.h"
#include "platform/settings.h"
#include "platform/textfile.h"
#include "sources/host.h"

#include <QRegularExpression>
#include <QSettings>
#include <QUrlQuery>

#include <algorithm>
#include <array>
#include <optional>
#include <variant>

namespace 发送早报 {

namespace {

constexpr std::array 类型表{
    std::pair{群类型::wecom, "wecom"},       std::pair{群类型::dingtalk, "dingtalk"},
    std::pair{群类型::feishu, "feishu"},     std::pair{群类型::slack, "slack"},
    std::pair{群类型::teams, "teams"},       std::pair{群类型::discord, "discord"},
    std::pair{群类型::telegram, "telegram"}, std::pair{群类型::webhook, "webhook"},
};

constexpr std::array 形式表{
    std::pair{形式::文本, "text"},
    std::pair{形式::markdown, "markdown"},
    std::pair{形式::卡片, "card"},
};

template<typename 表, typename 值>
std::optional<值> 查找(const 表 &表项, const QString &名)
{
    for (const auto &[value, name] : 表项) {
        if (名 == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

// Letters, digits, '-' and '_': a name a command line can give as it is.
bool 名称有效(const QString &名称)
{
    return !名称.isEmpty() && std::all_of(名称.begin(), 名称.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'-' || c == u'_';
    });
}

// The token of a bot API address: the segment "bot<token>".
QString telegram令牌(const QUrl &地址)
{
    static const QRegularExpression path(QStringLiteral("/bot([^/]+)/sendMessage$"));
    const auto match = path.match(地址.path());
    return match.hasMatch() ? match.captured(1) : QString();
}

// Why the URL is no channel's; empty when it is one. The host rule of every
// source: https, an authority that is a plain host[:port] (no user, no
// password).
QString 地址问题(const QString &文字, QUrl &地址)
{
    if (文字.isEmpty())
        return QStringLiteral("缺少 url");
    地址 = QUrl(文字, QUrl::StrictMode);
    if (!地址.isValid() || 地址.scheme() != u"https")
        return QStringLiteral("url 须是 https 地址");
    const QUrl rebuilt = 页面获取::主机地址(地址.authority(), 地址.path());
    if (rebuilt.isEmpty() || 地址.hasFragment())
        return QStringLiteral("url 的主机无效");
    return {};
}

std::variant<群, QString> 读取一群(const 群设置 &设置)
{
    群 g;
    g.名称 = 设置.名称;
    if (!名称有效(设置.名称))
        return QStringLiteral("名称只可含字母、数字、- 和 _");
    const auto text = [&设置](const char *key) { return 设置.值.value(QLatin1String(key)); };
    const QString type = text("type");
    if (type.isEmpty())
        return QStringLiteral("缺少 type");
    const auto kind = 查找<decltype(类型表), 群类型>(类型表, type.toLower());
    if (!kind)
        return QStringLiteral("type 无效：") + type;
    g.类型 = *kind;
    if (const QString why = 地址问题(text("url"), g.地址); !why.isEmpty())
        return why;
    g.密钥 = text("secret");
    g.chat_id = text("chat_id");
    if (g.类型 == 群类型::telegram) {
        if (telegram令牌(g.地址).isEmpty())
            return QStringLiteral("url 须是 …/bot<令牌>/sendMessage");
        if (g.chat_id.isEmpty())
            return QStringLiteral("缺少 chat_id");
    }
    const 发送方 &sender = 发送方于(g.类型);
    const QString form = text("form");
    if (form.isEmpty()) {
        g.式 = sender.形式们().constFirst();
    } else {
        const auto f = 查找<decltype(形式表), 形式>(形式表, form.toLower());
        if (!f || !sender.形式们().contains(*f))
            return QStringLiteral("form 无效：") + form;
        g.式 = *f;
    }
    const QString enabled = text("enabled").toLower();
    if (enabled.isEmpty() || enabled == u"true" || enabled == u"1" || enabled == u"yes")
        g.启用 = true;
    else if (enabled == u"false" || enabled == u"0" || enabled == u"no")
        g.启用 = false;
    else
        return QStringLiteral("enabled 须是 true 或 false");
    return g;
}

} // namespace

QStringList 群::机密() const
{
    QStringList secrets;
    const auto add = [&secrets](const QString &s) {
        // Too short a value would hide innocent words; a key is never that short.
        if (s.size() >= 4 && !secrets.contains(s))
            secrets << s;
    };
    add(地址.toString(QUrl::FullyEncoded));
    add(地址.toString(QUrl::PrettyDecoded));
    add(地址.query(QUrl::FullyEncoded));
    for (const auto &[key, value] : QUrlQuery(地址).queryItems(QUrl::FullyDecoded))
        add(value);
    add(telegram令牌(地址));
    // Webhook addresses carry their key in the path.
    for (const QString &segment : 地址.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts))
        if (segment.size() >= 16)
            add(segment);
    add(密钥);
    // The longest first, so that a part never leaves the rest of a whole.
    std::sort(secrets.begin(), secrets.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return secrets;
}

QString 抹去机密(QString 文字, const 群 &群)
{
    for (const QString &secret : 群.机密()) {
        文字.replace(secret, QStringLiteral("***"));
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        if (encoded != secret)
            文字.replace(encoded, QStringLiteral("***"), Qt::CaseInsensitive);
    }
    return 文字;
}

QString 类型名(群类型 类型)
{
    for (const auto &[value, name] : 类型表) {
        if (value == 类型)
            return QLatin1String(name);
    }
    return {};
}

QString 形式名(形式 式)
{
    for (const auto &[value, name] : 形式表) {
        if (value == 式)
            return QLatin1String(name);
    }
    return {};
}

QList<群设置> 读取群设置(const QString &文件)
{
    QList<群设置> sections;
    // QSettings would wait for ever on a pipe and read a device to its end.
    if (平台::是特殊文件(文件))
        return sections;
    QSettings ini(文件, QSettings::IniFormat);
    static const QLatin1String prefix("chat.");
    QStringList groups = ini.childGroups();
    groups.sort();
    for (const QString &group : std::as_const(groups)) {
        if (!group.startsWith(prefix))
            continue;
        群设置 section{group.mid(prefix.size()), {}};
        ini.beginGroup(group);
        for (const QString &key : 群键) {
            if (!ini.contains(key))
                continue;
            // A value with a comma comes back as a list of its parts.
            const QVariant value = ini.value(key);
            const QString whole =
                value.typeId() == QMetaType::QStringList ? value.toStringList().join(u',') : value.toString();
            section.值.insert(key, whole.trimmed());
        }
        ini.endGroup();
        sections.append(std::move(section));
    }
    return sections;
}

std::variant<群, 无效群> 检查群(const 群设置 &设置)
{
    auto read = 读取一群(设置);
    if (auto *g = std::get_if<群>(&read))
        return std::move(*g);
    return 无效群{设置.名称, std::get<QString>(read)};
}

QList<群类型> 群类型们()
{
    QList<群类型> kinds;
    for (const auto &[value, name] : 类型表)
        kinds << value;
    return kinds;
}

群列表 读取群(const QString &文件)
{
    群列表 list;
    for (const 群设置 &section : 读取群设置(文件)) {
        auto checked = 检查群(section);
        if (auto *g = std::get_if<群>(&checked))
            list.有效.append(std::move(*g));
        else
            list.无效.append(std::get<无效群>(checked));
    }
    return list;
}

群列表 读取群()
{
    return 读取群(平台::设置::文件路径());
}

} // namespace 发送早报
