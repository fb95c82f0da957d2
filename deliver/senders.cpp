#include "deliver/senders.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>

#include <algorithm>

namespace 发送早报 {

namespace {

QByteArray 紧凑(const QJsonObject &对象)
{
    return QJsonDocument(对象).toJson(QJsonDocument::Compact);
}

// The answer's body as a JSON object; empty when it is none.
QJsonObject 对象(const 页面获取::应答 &应答)
{
    return QJsonDocument::fromJson(应答.正文).object();
}

bool 成功状态(int 状态码)
{
    return 状态码 >= 200 && 状态码 < 300;
}

bool 须重试(int 状态码)
{
    return 状态码 == 429 || (状态码 >= 500 && 状态码 < 600);
}

// A few words of a body that is not the chat's JSON: its start, on one line.
QString 正文摘要(const QByteArray &正文)
{
    QString text = QString::fromUtf8(正文.left(400)).simplified();
    if (text.size() > 160)
        text = text.left(160) + QStringLiteral("…");
    return text;
}

QString HTTP说明(const 页面获取::应答 &应答, const QString &详情 = {})
{
    const QString more = 详情.isEmpty() ? 正文摘要(应答.正文) : 详情;
    return QStringLiteral("HTTP %1").arg(应答.状态码) + (more.isEmpty() ? QString() : QLatin1Char(' ') + more);
}

回答 成功()
{
    return {回答::类别::成功, {}, {}};
}

回答 重试(const 页面获取::应答 &应答, const QString &说明, std::optional<double> 秒 = {})
{
    return {回答::类别::重试, 说明, 秒 ? 秒 : 稍后秒数(应答)};
}

回答 拒绝(const QString &说明)
{
    return {回答::类别::拒绝, 说明, {}};
}

// A link as the report writes it, made safe inside the markup around it:
// each of these characters percent-encoded (all are ASCII).
QString 编码链接(QString 链接, const char *字符)
{
    for (const char *c = 字符; *c; ++c)
        链接.replace(QLatin1Char(*c), QLatin1Char('%') + QString::number(uchar(*c), 16).toUpper());
    return 链接;
}

QString 行文(const QList<消息行> &行, const std::function<QString(const 消息行 &)> &写)
{
    QStringList out;
    for (const 消息行 &line : 行)
        out << 写(line);
    return out.join(QLatin1Char('\n'));
}

// Plain text: a headline as the plain report writes it.
QString 纯文本行(const 消息行 &行)
{
    return 行.编号 > 0 ? QString::number(行.编号) + QLatin1Char(':') + 行.文字 : 行.文字;
}

// For chats whose markdown has no escapes: brackets in a title would end
// the link's text early, so they become their full-width forms.
QString 链接文字(QString 标题)
{
    return 标题.replace(u'[', u'［').replace(u']', u'］');
}

// "1:[title](url)": markdown of the chats that read it so.
QString markdown行(const 消息行 &行)
{
    if (行.编号 <= 0)
        return 行.文字;
    const QString number = QString::number(行.编号) + QLatin1Char(':');
    if (行.链接.isEmpty())
        return number + 行.文字;
    return number + QLatin1Char('[') + 链接文字(行.文字) + QStringLiteral("](") + 编码链接(行.链接, "()")
           + QLatin1Char(')');
}

// One field of a multipart form: text, or a file (文件名 and 类型 given).
struct 表单项
{
    QByteArray 名称;
    QByteArray 内容;
    QByteArray 文件名;
    QByteArray 类型;
};

// The boundary of a form: found in none of its fields, and the same for the
// same fields (the body and its Content-Type are made apart).
QByteArray 表单分界(const QList<表单项> &项)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const 表单项 &field : 项)
        hash.addData(field.内容);
    QByteArray boundary = "morvane-" + hash.result().toHex();
    while (std::any_of(项.begin(), 项.end(), [&](const 表单项 &f) { return f.内容.contains(boundary); }))
        boundary += '-';
    return boundary;
}

QByteArray 表单(const QList<表单项> &项)
{
    const QByteArray boundary = 表单分界(项);
    QByteArray out;
    for (const 表单项 &field : 项) {
        out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.名称 + '"';
        if (!field.文件名.isEmpty())
            out += "; filename=\"" + field.文件名 + '"';
        out += "\r\n";
        if (!field.类型.isEmpty())
            out += "Content-Type: " + field.类型 + "\r\n";
        out += "\r\n" + field.内容 + "\r\n";
    }
    return out + "--" + boundary + "--\r\n";
}

QByteArray 表单类型(const QList<表单项> &项)
{
    return "multipart/form-data; boundary=" + 表单分界(项);
}

// The card as a file of a form.
表单项 图片项(const QByteArray &名称, const 待发早报 &早报)
{
    return {名称, 早报.图片, QByteArrayLiteral("zaobao.png"), QByteArrayLiteral("image/png")};
}

// --- wecom: group robot --------------------------------------------------

class 企业微信 : public 发送方
{
public:
    QList<形式> 形式们() const override { return {形式::markdown, 形式::文本, 形式::卡片}; }
    // markdown.content at most 4096 bytes, text.content 2048 (UTF-8); the
    // card is one picture.
    限度 限度于(形式 式) const override
    {
        if (式 == 形式::卡片)
            return {};
        return {量法::内容字节, 式 == 形式::文本 ? 2048 : 4096};
    }
    // An image message: JPG or PNG of at most 2 MB, before its Base64.
    qsizetype 图片上限(形式 式) const override { return 式 == 形式::卡片 ? 2 * 1024 * 1024 : 0; }
    QString 内容(const 待发早报 &, 形式 式, const QList<消息行> &行) const override
    {
        return 行文(行, 式 == 形式::文本 ? 纯文本行 : markdown行);
    }
    QByteArray 正文(const 群 &群, const 待发早报 &早报, const QList<消息行> &行, const QDateTime &) const override
    {
        if (群.式 == 形式::卡片)
            return 紧凑({{QStringLiteral("msgtype"), QStringLiteral("image")},
                         {QStringLiteral("image"),
                          QJsonObject{{QStringLiteral("base64"), QString::fromLatin1(早报.图片.toBase64())},
                                      {QStringLiteral("md5"),
                                       QString::fromLatin1(
                                           QCryptographicHash::hash(早报.图片, QCryptographicHash::Md5).toHex())}}}});
        const QString type = 群.式 == 形式::文本 ? QStringLiteral("text") : QStringLiteral("markdown");
        return 紧凑({{QStringLiteral("msgtype"), type},
                     {type, QJsonObject{{QStringLiteral("content"), 内容(早报, 群.式, 行)}}}});
    }
    回答 读回答(const 页面获取::应答 &应答) const override
    {
        if (须重试(应答.状态码))
            return 重试(应答, HTTP说明(应答));
        const QJsonObject answer = 对象(应答);
        if (应答.状态码 != 200 || !answer.contains(QStringLiteral("errcode")))
            return 拒绝(HTTP说明(应答));
        const int code = answer.value(QStringLiteral("errcode")).toInt(-1);
        if (code == 0)
            return 成功();
        const QString said =
            QStringLiteral("errcode %1 %2").arg(code).arg(answer.value(QStringLiteral("errmsg")).toString());
        // 45009: more than the robot's messages a minute.
        return code == 45009 ? 重试(应答, said) : 拒绝(said);
    }
};

// --- dingtalk: custom robot ----------------------------------------------

class 钉钉 : public 发送方
{
public:
    QList<形式> 形式们() const override { return {形式::markdown, 形式::文本}; }
    // The whole body at most 20000 bytes.
    限度 限度于(形式) const override { return {量法::正文字节, 20000}; }
    QString 内容(const 待发早报 &, 形式 式, const QList<消息行> &行) const override
    {
        if (式 == 形式::文本)
            return 行文(行, 纯文本行);
        // Its markdown joins lines that end in a bare line break.
        QStringList out;
        for (const 消息行 &line : 行)
            out << markdown行(line);
        return out.join(QStringLiteral("  \n"));
    }
    QByteArray 正文(const 群 &群, const 待发早报 &早报, const QList<消息行> &行, const QDateTime &) const override
    {
        if (群.式 == 形式::文本)
            return 紧凑({{QStringLiteral("msgtype"), QStringLiteral("text")},
                         {QStringLiteral("text"), QJsonObject{{QStringLiteral("content"), 内容(早报, 群.式, 行)}}}});
        return 紧凑({{QStringLiteral("msgtype"), QStringLiteral("markdown")},
                     {QStringLiteral("markdown"), QJsonObject{{QStringLiteral("title"), 首行(早报)},
                                                              {QStringLiteral("text"), 内容(早报, 群.式, 行)}}}});
    }
    QUrl 地址(const 群 &群, const QDateTime &现在) const override
    {
        if (群.密钥.isEmpty())
            return 群.地址;
        const qint64 ms = 现在.toMSecsSinceEpoch();
        QUrl url = 群.地址;
        QString query = url.query(QUrl::FullyEncoded);
        if (!query.isEmpty())
            query += QLatin1Char('&');
        query += QStringLiteral("timestamp=%1&sign=").arg(ms)
                 + QString::fromLatin1(钉钉签名(ms, 群.密钥).toPercentEncoding());
        url.setQuery(query, QUrl::StrictMode);
        return url;
    }
    回答 读回答(const 页面获取::应答 &应答) const override
    {
        if (须重试(应答.状态码))
            return 重试(应答, HTTP说明(应答));
        const QJsonObject answer = 对象(应答);
        if (!成功状态(应答.状态码) || !answer.contains(QStringLiteral("errcode")))
            return 拒绝(HTTP说明(应答));
        const int code = answer.value(QStringLiteral("errcode")).toInt(-1);
        if (code == 0)
            return 成功();
        const QString said =
            QStringLiteral("errcode %1 %2").arg(code).arg(answer.value(QStringLiteral("errmsg")).toString());
        // 130101, 410100: sent too fast.
        return code == 130101 || code == 410100 ? 重试(应答, said) : 拒绝(said);
    }
};

// --- feishu: custom bot --------------------------------------------------

class 飞书 : public 发送方
{
public:
    QList<形式> 形式们() const override { return {形式::markdown, 形式::文本}; }
    // The request body at most 20 KB.
    限度 限度于(形式) const override { return {量法::正文字节, 20000}; }
    QString 内容(const 待发早报 &, 形式, const QList<消息行> &行) const override { return 行文(行, 纯文本行); }
    QByteArray 正文(const 群 &群, const 待发早报 &早报, const QList<消息行> &行, const QDateTime &现在) const override
    {
        QJsonObject body;
        if (群.式 == 形式::文本) {
            body = {{QStringLiteral("msg_type"), QStringLiteral("text")},
                    {QStringLiteral("content"), QJsonObject{{QStringLiteral("text"), 内容(早报, 群.式, 行)}}}};
        } else {
            // Rich text: the first line is the title, every other line a
            // paragraph, a headline's title a link.
            const QString title = 首行(早报);
            QJsonArray paragraphs;
            for (const 消息行 &line : 行) {
                if (line.首行)
                    continue;
                const auto text = [](const QString &t) {
                    return QJsonObject{{QStringLiteral("tag"), QStringLiteral("text")}, {QStringLiteral("text"), t}};
                };
                if (line.编号 > 0 && !line.链接.isEmpty())
                    paragraphs.append(QJsonArray{text(QString::number(line.编号) + QLatin1Char(':')),
                                                 QJsonObject{{QStringLiteral("tag"), QStringLiteral("a")},
                                                             {QStringLiteral("text"), line.文字},
                                                             {QStringLiteral("href"), line.链接}}});
                else
                    paragraphs.append(QJsonArray{text(纯文本行(line))});
            }
            const QJsonObject post{{QStringLiteral("zh_cn"), QJsonObject{{QStringLiteral("title"), title},
                                                                         {QStringLiteral("content"), paragraphs}}}};
            body = {{QStringLiteral("msg_type"), QStringLiteral("post")},
                    {QStringLiteral("content"), QJsonObject{{QStringLiteral("post"), post}}}};
        }
        if (!群.密钥.isEmpty()) {
            const qint64 seconds = 现在.toSecsSinceEpoch();
            body.insert(QStringLiteral("timestamp"), QString::number(seconds));
            body.insert(QStringLiteral("sign"), QString::fromLatin1(飞书签名(seconds, 群.密钥)));
        }
        return 紧凑(body);
    }
    回答 读回答(const 页面获取::应答 &应答) const override
    {
        if (须重试(应答.状态码))
            return 重试(应答, HTTP说明(应答));
        const QJsonObject answer = 对象(应答);
        // Refusals come as 200 or as 400, both with the code.
        const QString key =
            answer.contains(QStringLiteral("code")) ? QStringLiteral("code") : QStringLiteral("StatusCode");
        if (!answer.contains(key))
            return 拒绝(HTTP说明(应答));
        const int code = answer.value(key).toInt(-1);
        if (code == 0 && 成功状态(应答.状态码))
            return 成功();
        const QString said =
            QStringLiteral("code %1 %2")
                .arg(code)
                .arg(answer.value(key == u"code" ? QStringLiteral("msg") : QStringLiteral("StatusMessage")).toString());
        // 11232: sent too often.
        return code == 11232 ? 重试(应答, said) : 拒绝(said);
    }
};

// --- slack: incoming webhook ---------------------------------------------

QString slack文字(QString 文字)
{
    return 文字.replace(u'&', QLatin1String("&amp;"))
        .replace(u'<', QLatin1String("&lt;"))
        .replace(u'>', QLatin1String("&gt;"));
}

class Slack : public 发送方
{
public:
    QList<形式> 形式们() const override { return {形式::markdown, 形式::文本}; }
    // Longer text is cut by the chat; it reads best under 4000 characters.
    限度 限度于(形式) const override { return {量法::内容字符, 4000}; }
    QString 内容(const 待发早报 &, 形式 式, const QList<消息行> &行) const override
    {
        return 行文(行, [式](const 消息行 &line) {
            if (式 == 形式::文本 || line.编号 <= 0 || line.链接.isEmpty())
                return slack文字(纯文本行(line));
            // <url|title>: a | or > in the link would end it
            return QString::number(line.编号) + QStringLiteral(":<") + 编码链接(line.链接, "|") + QLatin1Char('|')
                   + slack文字(line.文字) + QLatin1Char('>');
        });
    }
    QByteArray 正文(const 群 &群, const 待发早报 &早报, const QList<消息行> &行, const QDateTime &) const override
    {
        return 紧凑({{QStringLiteral("text"), 内容(早报, 群.式, 行)}});
    }
    回答 读回答(const 页面获取::应答 &应答) const override
    {
        if (须重试(应答.状态码))
            return 重试(应答, HTTP说明(应答));
        if (应答.状态码 == 200 && 应答.正文.trimmed() == "ok")
            return 成功();
        return 拒绝(HTTP说明(应答));
    }
};

// --- teams: workflow webhook ---------------------------------------------

class Teams : public 发送方
{
public:
    QList<形式> 形式们() const override { return {形式::卡片}; }
    // A message of about 28 KB at most.
    限度 限度于(形式) const override { return {量法::正文字节, 28000}; }
    QString 内容(const 待发早报 &, 形式, const QList<消息行> &行) const override { return 行文(行, markdown行); }
    QByteArray 正文(const 群 &, const 待发早报 &, const QList<消息行> &行, const QDateTime &) const override
    {
        // One text block a line, so every line stays one line.
        QJsonArray blocks;
        for (const 消息行 &line : 行) {
            QJsonObject block{{QStringLiteral("type"), QStringLiteral("TextBlock")},
                              {QStringLiteral("text"), markdown行(line)},
                              {QStringLiteral("wrap"), true},
                              {QStringLiteral("spacing"), QStringLiteral("None")}};
            if (line.首行)
                block.insert(QStringLiteral("weight"), QStringLiteral("Bolder"));
            blocks.append(block);
        }
        const QJsonObject card{{QStringLiteral("$schema"),
                                QStringLiteral("http://adaptivecards.io/schemas/adaptive-card.json")},
                               {QStringLiteral("type"), QStringLiteral("AdaptiveCard")},
                               {QStringLiteral("version"), QStringLiteral("1.4")},
                               {QStringLiteral("body"), blocks}};
        const QJsonObject attachment{{QStringLiteral("contentType"),
                                      QStringLiteral("application/vnd.microsoft.card.adaptive")},
                                     {QStringLiteral("contentUrl"), QJsonValue::Null},
                                     {QStringLiteral("content"), card}};
        return 紧凑({{QStringLiteral("type"), QStringLiteral("message")},
                     {QStringLiteral("attachments"), QJsonArray{attachment}}});
    }
    回答 读回答(const 页面获取::应答 &应答) const override
    {
        if (须重试(应答.状态码))
            return 重试(应答, HTTP说明(应答));
        if (应答.状态码 == 200 || 应答.状态码 == 202)
            return 成功();
        const QJsonObject error = 对象(应答).value(QStringLiteral("error")).toObject();
        if (!error.isEmpty())
            return 拒绝(HTTP说明(应答, error.value(QStringLiteral("code")).toString() + QLatin1Char(' ')
                                           + error.value(QStringLiteral("message")).toString()));
        return 拒绝(HTTP说明(应答));
    }
};

// --- discord: webhook ----------------------------------------------------

QString discord文字(const QString &文字)
{
    static const QString special = QStringLiteral("\\*_~`|[]()<>#-");
    QString out;
    for (const QChar c : 文字) {
        if (special.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

class Discord : public 发送方
{
public:
    QList<形式> 形式们() const override { return {形式::markdown, 形式::文本, 形式::卡片}; }
    // content at most 2000 characters; the card is one attachment with the
    // first line as its content.
    限度 限度于(形式 式) const override
    {
        if (式 == 形式::卡片)
            return {};
        return {量法::内容字符, 2000};
    }
    // An attachment of a webhook's message: at most 10 MiB.
    qsizetype 图片上限(形式 式) const override { return 式 == 形式::卡片 ? 10 * 1024 * 1024 : 0; }
    QByteArray 内容类型(const 群 &群, const 待发早报 &早报) const override
    {
        return 群.式 == 形式::卡片 ? 表单类型(卡片表单(早报)) : 发送方::内容类型(群, 早报);
    }
    QString 内容(const 待发早报 &, 形式 式, const QList<消息行> &行) const override
    {
        return 行文(行, [式](const 消息行 &line) {
            if (式 == 形式::文本 || line.编号 <= 0 || line.链接.isEmpty())
                return discord文字(纯文本行(line));
            // [title](<url>): the angle brackets keep a preview away
            return QString::number(line.编号) + QStringLiteral(":[") + discord文字(line.文字) + QStringLiteral("](<")
                   + line.链接 + QStringLiteral(">)");
        });
    }
    QByteArray 正文(const 群 &群, const 待发早报 &早报, const QList<消息行> &行, const QDateTime &) const override
    {
        if (群.式 == 形式::卡片)
            return 表单(卡片表单(早报));
        // No @everyone or role a headline might name is ever pinged.
        return 紧凑({{QStringLiteral("content"), 内容(早报, 群.式, 行)},
                     {QStringLiteral("allowed_mentions"), QJsonObject{{QStringLiteral("parse"), QJsonArray{}}}}});
    }
    // The message as JSON beside the file it names.
    static QList<表单项> 卡片表单(const 待发早报 &早报)
    {
        const 表单项 file = 图片项(QByteArrayLiteral("files[0]"), 早报);
        const QJsonObject payload{
            {QStringLiteral("content"), discord文字(首行(早报))},
            {QStringLiteral("allowed_mentions"), QJsonObject{{QStringLiteral("parse"), QJsonArray{}}}},
            {QStringLiteral("attachments"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), 0},
                                    {QStringLiteral("filename"), QString::fromLatin1(file.文件名)}}}}};
        return {{QByteArrayLiteral("payload_json"), 紧凑(payload), {}, QByteArrayLiteral("application/json")}, file};
    }
    回答 读回答(const 页面获取::应答 &应答) const override
    {
        const QJsonObject answer = 对象(应答);
        // {"code": …, "message": …}; a 429 has its message without a code.
        QString detail = answer.value(QStringLiteral("message")).toString();
        if (answer.contains(QStringLiteral("code")))
            detail = QStringLiteral("code %1 ").arg(answer.value(QStringLiteral("code")).toInt()) + detail;
        const QString said = HTTP说明(应答, detail);
        if (须重试(应答.状态码)) {
            std::optional<double> wait;
            if (answer.contains(QStringLiteral("retry_after")))
                wait = answer.value(QStringLiteral("retry_after")).toDouble();
            return 重试(应答, said, wait);
        }
        if (应答.状态码 == 204 || 应答.状态码 == 200)
            return 成功();
        return 拒绝(said);
    }
};

// --- telegram: bot API sendMessage ---------------------------------------

class Telegram : public 发送方
{
public:
    QList<形式> 形式们() const override { return {形式::markdown, 形式::文本, 形式::卡片}; }
    // text at most 4096 characters after its entities are read; counted
    // here with its tags. The card is one photo (sendPhoto) with the first
    // line as its caption.
    限度 限度于(形式 式) const override
    {
        if (式 == 形式::卡片)
            return {};
        return {量法::内容字符, 4096};
    }
    // sendPhoto: a photo of at most 10 MB.
    qsizetype 图片上限(形式 式) const override { return 式 == 形式::卡片 ? 10'000'000 : 0; }
    QByteArray 内容类型(const 群 &群, const 待发早报 &早报) const override
    {
        return 群.式 == 形式::卡片 ? 表单类型(卡片表单(群, 早报)) : 发送方::内容类型(群, 早报);
    }
    // The channel names the bot's sendMessage; a photo goes to its sendPhoto.
    QUrl 地址(const 群 &群, const QDateTime &现在) const override
    {
        QUrl url = 发送方::地址(群, 现在);
        if (群.式 != 形式::卡片)
            return url;
        const QString path = url.path(QUrl::FullyEncoded);
        url.setPath(path.left(path.lastIndexOf(u'/')) + QStringLiteral("/sendPhoto"), QUrl::StrictMode);
        return url;
    }
    QString 内容(const 待发早报 &, 形式 式, const QList<消息行> &行) const override
    {
        if (式 == 形式::文本)
            return 行文(行, 纯文本行);
        return 行文(行, [](const 消息行 &line) {
            if (line.编号 <= 0 || line.链接.isEmpty())
                return 纯文本行(line).toHtmlEscaped();
            return QString::number(line.编号) + QStringLiteral(":<a href=\"") + line.链接.toHtmlEscaped()
                   + QStringLiteral("\">") + line.文字.toHtmlEscaped() + QStringLiteral("</a>");
        });
    }
    QByteArray 正文(const 群 &群, const 待发早报 &早报, const QList<消息行> &行, const QDateTime &) const override
    {
        if (群.式 == 形式::卡片)
            return 表单(卡片表单(群, 早报));
        QJsonObject body{{QStringLiteral("chat_id"), 群.chat_id},
                         {QStringLiteral("text"), 内容(早报, 群.式, 行)},
                         {QStringLiteral("link_preview_options"), QJsonObject{{QStringLiteral("is_disabled"), true}}}};
        if (群.式 != 形式::文本)
            body.insert(QStringLiteral("parse_mode"), QStringLiteral("HTML"));
        return 紧凑(body);
    }
    static QList<表单项> 卡片表单(const 群 &群, const 待发早报 &早报)
    {
        // A caption has at most 1024 characters; the first line is far shorter.
        return {{QByteArrayLiteral("chat_id"), 群.chat_id.toUtf8(), {}, {}},
                {QByteArrayLiteral("caption"), 首行(早报).left(1024).toUtf8(), {}, {}},
                图片项(QByteArrayLiteral("photo"), 早报)};
    }
    回答 读回答(const 页面获取::应答 &应答) const override
    {
        const QJsonObject answer = 对象(应答);
        if (answer.value(QStringLiteral("ok")).toBool() && 成功状态(应答.状态码))
            return 成功();
        const QString said = answer.contains(QStringLiteral("error_code"))
                                 ? QStringLiteral("error_code %1 %2")
                                       .arg(answer.value(QStringLiteral("error_code")).toInt())
                                       .arg(answer.value(QStringLiteral("description")).toString())
                                 : HTTP说明(应答);
        if (须重试(应答.状态码)) {
            std::optional<double> wait;
            const QJsonValue after =
                answer.value(QStringLiteral("parameters")).toObject().value(QStringLiteral("retry_after"));
            if (after.isDouble())
                wait = after.toDouble();
            return 重试(应答, said, wait);
        }
        return 拒绝(said);
    }
};

// --- webhook: any other receiver -----------------------------------------

class 通用 : public 发送方
{
public:
    // The body carries every form at once.
    QList<形式> 形式们() const override { return {形式::markdown}; }
    限度 限度于(形式) const override { return {}; }
    QString 内容(const 待发早报 &, 形式, const QList<消息行> &行) const override { return 行文(行, markdown行); }
    QByteArray 正文(const 群 &, const 待发早报 &早报, const QList<消息行> &, const QDateTime &) const override
    {
        const QString plain = 行文(消息行列表(早报, 形式::文本), 纯文本行) + QLatin1Char('\n');
        const QString markdown = 行文(消息行列表(早报, 形式::markdown), markdown行) + QLatin1Char('\n');
        const QString html =
            早报.文字.isEmpty()
                ? 生成早报::链接早报HTML(早报.内容)
                : 早报.文字.join(QLatin1Char('\n')).toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
        QJsonArray stale;
        for (const 生成早报::旧来源 &s : 早报.内容.旧数据)
            stale.append(
                QJsonObject{{QStringLiteral("source"), s.名称},
                            {QStringLiteral("as_of"), s.截至.isValid() ? QJsonValue(s.截至.toString(Qt::ISODate))
                                                                       : QJsonValue(QJsonValue::Null)}});
        return 紧凑({{QStringLiteral("date"), 早报.时间.date().toString(Qt::ISODate)},
                     {QStringLiteral("title"), 首行(早报)},
                     {QStringLiteral("text"), plain},
                     {QStringLiteral("markdown"), markdown},
                     {QStringLiteral("html"), html},
                     {QStringLiteral("stale"), stale}});
    }
    回答 读回答(const 页面获取::应答 &应答) const override
    {
        if (须重试(应答.状态码))
            return 重试(应答, HTTP说明(应答));
        if (成功状态(应答.状态码))
            return 成功();
        return 拒绝(HTTP说明(应答));
    }
};

} // namespace

QUrl 发送方::地址(const 群 &群, const QDateTime &) const
{
    return 群.地址;
}

qsizetype 发送方::图片上限(形式) const
{
    return 0;
}

QByteArray 发送方::内容类型(const 群 &, const 待发早报 &) const
{
    return QByteArrayLiteral("application/json; charset=utf-8");
}

bool 发送方::容得下(const 群 &群, const 待发早报 &早报, const QList<消息行> &行) const
{
    const 限度 limit = 限度于(群.式);
    if (limit.上限 <= 0)
        return true;
    switch (limit.法) {
    case 量法::正文字节:
        // The size of a signed body does not depend on the time.
        return 正文(群, 早报, 行, 早报.时间).size() <= limit.上限;
    case 量法::内容字节:
        return 内容(早报, 群.式, 行).toUtf8().size() <= limit.上限;
    case 量法::内容字符:
        return 内容(早报, 群.式, 行).size() <= limit.上限;
    }
    return true;
}

QList<QList<消息行>> 发送方::分段于(const 群 &群, const 待发早报 &早报) const
{
    return 分段(消息行列表(早报, 群.式), [&](const QList<消息行> &行) { return 容得下(群, 早报, 行); });
}

const 发送方 &发送方于(群类型 类型)
{
    static const 企业微信 wecom;
    static const 钉钉 dingtalk;
    static const 飞书 feishu;
    static const Slack slack;
    static const Teams teams;
    static const Discord discord;
    static const Telegram telegram;
    static const 通用 webhook;
    switch (类型) {
    case 群类型::wecom:
        return wecom;
    case 群类型::dingtalk:
        return dingtalk;
    case 群类型::feishu:
        return feishu;
    case 群类型::slack:
        return slack;
    case 群类型::teams:
        return teams;
    case 群类型::discord:
        return discord;
    case 群类型::telegram:
        return telegram;
    case 群类型::webhook:
        break;
    }
    return webhook;
}

QByteArray 钉钉签名(qint64 毫秒时间戳, const QString &密钥)
{
    const QByteArray key = 密钥.toUtf8();
    return QMessageAuthenticationCode::hash(QByteArray::number(毫秒时间戳) + '\n' + key, key,
                                            QCryptographicHash::Sha256)
        .toBase64();
}

QByteArray 飞书签名(qint64 秒时间戳, const QString &密钥)
{
    return QMessageAuthenticationCode::hash(QByteArray(), QByteArray::number(秒时间戳) + '\n' + 密钥.toUtf8(),
                                            QCryptographicHash::Sha256)
        .toBase64();
}

std::optional<double> 稍后秒数(const 页面获取::应答 &应答)
{
    const QByteArray value = 应答.头值("Retry-After").trimmed();
    if (value.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    if (ok)
        return std::max(0.0, seconds);
    // or an HTTP date
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(value), Qt::RFC2822Date);
    if (when.isValid())
        return std::max<double>(0, QDateTime::currentDateTimeUtc().msecsTo(when) / 1000.0);
    return std::nullopt;
}

} // namespace 发送早报
