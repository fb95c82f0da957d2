#pragma once

// The chats the report is posted to: sections [chat.<name>] of 设置.ini.
//
//     [chat.team]
//     type=wecom
//     url=https://…/cgi-bin/webhook/send?key=…
//
// Keys: type (required), url (required; https, a plain host[:port] as every
// source's host), secret (dingtalk, feishu: the signing secret), chat_id
// (telegram), form (text, markdown, card; default: the richest the chat
// shows with links), enabled (default true). The url and the secret are
// secrets: no text made here or returned by the posting holds them.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <variant>

namespace 发送早报 {

enum class 群类型 { wecom, dingtalk, feishu, slack, teams, discord, telegram, webhook };

// How a message is written: plain text, the chat's markup with links, or a
// card.
enum class 形式 { 文本, markdown, 卡片 };

struct 群
{
    QString 名称; // as in the section, without "chat."
    群类型 类型 = 群类型::webhook;
    QUrl 地址;
    QString 密钥; // empty: the chat does not check a signature
    QString chat_id;
    形式 式 = 形式::markdown;
    bool 启用 = true;

    // The texts that must never be shown: the URL whole, each value of its
    // query, its path segments that hold a token (telegram), the secret.
    QStringList 机密() const;
};

struct 无效群
{
    QString 名称;
    QString 原因; // a few words; never the URL or the secret
};

struct 群列表
{
    QList<群> 有效;
    QList<无效群> 无效;
};

// The keys of a channel's section, in the order they are written.
inline const QStringList 群键{QStringLiteral("type"),    QStringLiteral("url"),  QStringLiteral("secret"),
                              QStringLiteral("chat_id"), QStringLiteral("form"), QStringLiteral("enabled")};

// A [chat.*] section as the file has it: the name and the values of the
// keys it sets (trimmed), whether they make a channel or not.
struct 群设置
{
    QString 名称;
    QHash<QString, QString> 值;

    bool operator==(const 群设置 &) const = default;
};

// The [chat.*] sections of an INI file, in the order of their names.
QList<群设置> 读取群设置(const QString &文件);

// The channel the values make, or why they make none.
std::variant<群, 无效群> 检查群(const 群设置 &设置);

// Every kind of chat, in the order a list shows them.
QList<群类型> 群类型们();

// The [chat.*] sections of an INI file (default: 设置.ini), in the order of
// their names. A section that is no valid channel is listed by name with
// why, and is not used.
群列表 读取群(const QString &文件);
群列表 读取群();

QString 类型名(群类型 类型);
QString 形式名(形式 式);

// The text with every secret of the channel (also percent-encoded) put
// out of sight as "***".
QString 抹去机密(QString 文字, const 群 &群);

} // namespace 发送早报
