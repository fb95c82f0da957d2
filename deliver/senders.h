#pragma once

// One sender per kind of chat, behind one interface: how the chat wants a
// message (its request), how big one may be (its limit, declared beside
// it), and what its answer says. The parting of messages that are too big
// is done in one place (分段, message.h) with the sender's measure.

#include "deliver/channels.h"
#include "deliver/message.h"
#include "sources/fetch.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace 发送早报 {

// What a chat's answer says.
struct 回答
{
    enum class 类别 { 成功, 重试, 拒绝 };
    类别 类 = 类别::拒绝;
    QString 说明;                   // the chat's own code and text, for a refusal or a retry
    std::optional<double> 稍后秒数; // a retry: what the chat asked to wait, if it did
};

// How a chat counts its limit.
enum class 量法 {
    正文字节, // the request body, bytes
    内容字节, // the message text in the body, UTF-8 bytes
    内容字符, // the message text in the body, UTF-16 units (never fewer than the chat counts)
};
struct 限度
{
    量法 法 = 量法::正文字节;
    qsizetype 上限 = 0; // 0: none
};

class 发送方
{
public:
    virtual ~发送方() = default;

    // The forms this chat shows, the default first.
    virtual QList<形式> 形式们() const = 0;
    virtual 限度 限度于(形式 式) const = 0;
    // The message text the limit counts (for 内容字节, 内容字符).
    virtual QString 内容(const 待发早报 &早报, 形式 式, const QList<消息行> &行) const = 0;
    // The request body of one part, signed where the chat wants the
    // signature in the body.
    virtual QByteArray 正文(const 群 &群, const 待发早报 &早报, const QList<消息行> &行,
                            const QDateTime &现在) const = 0;
    // The address of one request: the channel's, signed where the chat
    // wants the signature in the query.
    virtual QUrl 地址(const 群 &群, const QDateTime &现在) const;
    virtual 回答 读回答(const 页面获取::应答 &应答) const = 0;
    // The most bytes of the picture (待发早报::图片) the form posts, as the
    // chat takes it; 0: the form posts no picture.
    virtual qsizetype 图片上限(形式 式) const;
    // The Content-Type of a request's body (JSON unless the chat wants a
    // form with a file).
    virtual QByteArray 内容类型(const 群 &群, const 待发早报 &早报) const;

    // Whether these lines fit in one message of this chat.
    bool 容得下(const 群 &群, const 待发早报 &早报, const QList<消息行> &行) const;
    // The parts of the whole message, in order.
    QList<QList<消息行>> 分段于(const 群 &群, const 待发早报 &早报) const;
};

// The sender of a kind of chat; lives as long as the program.
const 发送方 &发送方于(群类型 类型);

// The signatures, as the chats document them (for the test server too).
// DingTalk: Base64 of HMAC-SHA256 keyed with the secret over
// timestamp + "\n" + secret, not yet URL-encoded.
QByteArray 钉钉签名(qint64 毫秒时间戳, const QString &密钥);
// Feishu: Base64 of HMAC-SHA256 keyed with timestamp + "\n" + secret over
// nothing.
QByteArray 飞书签名(qint64 秒时间戳, const QString &密钥);

// A 429 or 5xx, or a chat's own code for "too many": try again. The wait
// from a Retry-After header (seconds), when the answer has one.
std::optional<double> 稍后秒数(const 页面获取::应答 &应答);

} // namespace 发送早报
