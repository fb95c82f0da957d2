#include "chat_server.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <utility>

namespace {

constexpr qsizetype maxHead = 64 * 1024;
// Above every chat's limit (a Telegram photo has 10 MB), so the chat's own
// refusal is what a client sees.
constexpr qsizetype maxBody = 12 * 1024 * 1024;

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 410:
        return "Gone";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// HMAC-SHA256, Base64: the chats' signatures, written out here on their own
// so the server does not take the client's word for how they are made.
QByteArray hmacBase64(const QByteArray &key, const QByteArray &message)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256);
    mac.setKey(key);
    mac.addData(message);
    return mac.result().toBase64();
}

// Whether a timestamp is within an hour of now, as both chats want it.
bool withinAnHour(qint64 msecs)
{
    return qAbs(QDateTime::currentMSecsSinceEpoch() - msecs) <= 3600 * 1000;
}

qsizetype codePoints(const QString &s)
{
    return s.toUcs4().size();
}

// Whether text is what Telegram's HTML reads: only <a href="...">…</a> (and
// a few other tags), every other < > & as an entity.
QString telegramHtmlProblem(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral(R"(<(/?)(a|b|i|u|s|code|pre)( href="[^"<>]*")?>)"));
    static const QRegularExpression entity(QStringLiteral(R"(&(lt|gt|amp|quot|#\d+);)"));
    QString rest = text;
    rest.remove(tag);
    rest.remove(entity);
    if (rest.contains(u'<') || rest.contains(u'>') || rest.contains(u'&'))
        return QStringLiteral("Bad Request: can't parse entities: unsupported start tag or unescaped character");
    return {};
}

// Whether the bytes are a PNG or a JPEG, the pictures every chat here takes.
bool isPicture(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xff\xd8\xff");
}

QByteArray md5Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

const ChatServer::FormPart *field(const QList<ChatServer::FormPart> &parts, const QByteArray &name)
{
    for (const ChatServer::FormPart &part : parts) {
        if (part.name == name)
            return &part;
    }
    return nullptr;
}

} // namespace

std::optional<QList<ChatServer::FormPart>> ChatServer::formParts(const QByteArray &contentType, const QByteArray &body)
{
    static const QRegularExpression type(QStringLiteral(R"(^multipart/form-data;\s*boundary=("?)([^";]+)\1\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = type.match(QString::fromLatin1(contentType));
    if (!match.hasMatch())
        return std::nullopt;
    const QByteArray delimiter = "--" + match.captured(2).toLatin1();
    if (!body.startsWith(delimiter + "\r\n"))
        return std::nullopt;
    static const QRegularExpression disposition(
        QStringLiteral(R"re(^content-disposition:\s*form-data;\s*name="([^"]*)"(?:;\s*filename="([^"]*)")?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    QList<FormPart> parts;
    qsizetype at = delimiter.size() + 2;
    for (;;) {
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        const qsizetype next = body.indexOf("\r\n" + delimiter, at);
        if (headEnd < 0 || next < 0 || next < headEnd)
            return std::nullopt;
        FormPart part;
        bool named = false;
        for (const QByteArray &line : body.mid(at, headEnd - at).split('\n')) {
            const QString header = QString::fromUtf8(line.trimmed());
            if (const auto d = disposition.match(header); d.hasMatch()) {
                part.name = d.captured(1).toUtf8();
                part.filename = d.captured(2).toUtf8();
                named = true;
            } else if (header.startsWith(QLatin1String("content-type:"), Qt::CaseInsensitive)) {
                part.type = header.mid(13).trimmed().toLatin1();
            } else {
                return std::nullopt;
            }
        }
        if (!named)
            return std::nullopt;
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        at = next + 2 + delimiter.size();
        if (body.mid(at) == "--\r\n" || body.mid(at) == "--")
            return parts;
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
    }
}

struct ChatServer::Chat
{
    QString name;
    Kind kind = Kind::Webhook;
    QString secret;
    QString chatId;
    QString token;
    struct Planned
    {
        Answer answer;
        double retryAfter;
    };
    std::deque<Planned> planned;
    int delayMs = 0;
    QList<Received> received;
    int messages = 0;
};

struct ChatServer::Verdict
{
    int status = 200;
    QByteArray body;
    QByteArray type = "application/json; charset=utf-8";
    QList<std::pair<QByteArray, QByteArray>> headers;
    QString problem;
};

ChatServer::ChatServer(QSslConfiguration tls)
{
    m_server.setSslConfiguration(tls);
}

ChatServer::~ChatServer() = default;

QString ChatServer::kindName(Kind kind)
{
    switch (kind) {
    case Kind::WeCom:
        return QStringLiteral("wecom");
    case Kind::DingTalk:
        return QStringLiteral("dingtalk");
    case Kind::Feishu:
        return QStringLiteral("feishu");
    case Kind::Slack:
        return QStringLiteral("slack");
    case Kind::Teams:
        return QStringLiteral("teams");
    case Kind::Discord:
        return QStringLiteral("discord");
    case Kind::Telegram:
        return QStringLiteral("telegram");
    case Kind::Webhook:
        break;
    }
    return QStringLiteral("webhook");
}

QString ChatServer::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return m_server.errorString();
    m_port = m_server.serverPort();
    QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            auto buffer = std::make_shared<QByteArray>();
            auto read = [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) {
                    if (buffer->size() > maxHead)
                        socket->abort();
                    return;
                }
                const QByteArray head = buffer->left(end);
                qsizetype length = 0;
                for (const QByteArray &line : head.split('\n')) {
                    const qsizetype colon = line.indexOf(':');
                    if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                        length = line.mid(colon + 1).trimmed().toLongLong();
                }
                if (length < 0 || length > maxBody) {
                    socket->abort();
                    return;
                }
                if (buffer->size() < end + 4 + length)
                    return;
                socket->disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
                serve(socket, head, buffer->mid(end + 4, length));
            };
            QObject::connect(socket, &QIODevice::readyRead, socket, read);
            if (socket->bytesAvailable() > 0)
                read();
        }
    });
    return {};
}

QUrl ChatServer::addChat(const QString &name, Kind kind, const QString &secret, const QString &chatId)
{
    auto chat = std::make_shared<Chat>();
    chat->name = name;
    chat->kind = kind;
    chat->secret = secret;
    chat->chatId = chatId;
    // A token of its own per chat, long as the real ones are.
    chat->token = QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8() + kindName(kind).toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    QString path;
    QString query;
    switch (kind) {
    case Kind::WeCom:
        path = QStringLiteral("/cgi-bin/webhook/send");
        query = QStringLiteral("key=") + chat->token;
        break;
    case Kind::DingTalk:
        path = QStringLiteral("/robot/send");
        query = QStringLiteral("access_token=") + chat->token;
        break;
    case Kind::Feishu:
        path = QStringLiteral("/open-apis/bot/v2/hook/") + chat->token;
        break;
    case Kind::Slack:
        path = QStringLiteral("/services/T000/B000/") + chat->token;
        break;
    case Kind::Teams:
        path = QStringLiteral("/workflows/") + chat->token + QStringLiteral("/triggers/manual/paths/invoke");
        break;
    case Kind::Discord:
        path = QStringLiteral("/api/webhooks/1234/") + chat->token;
        break;
    case Kind::Telegram:
        path = QStringLiteral("/bot") + chat->token + QStringLiteral(":AAE/sendMessage");
        chat->token += QStringLiteral(":AAE");
        break;
    case Kind::Webhook:
        path = QStringLiteral("/hook/") + chat->token;
        break;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_chats.insert(name, chat);
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(QLatin1Char('/') + name + path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

QString ChatServer::token(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    const auto chat = m_chats.value(name);
    return chat ? chat->token : QString();
}

void ChatServer::answerNext(const QString &name, Answer answer, int times, double retryAfter)
{
    QMutexLocker lock(&m_mutex);
    if (const auto chat = m_chats.value(name))
        for (int i = 0; i < times; ++i)
            chat->planned.push_back({answer, retryAfter});
}

void ChatServer::setDelay(const QString &name, int ms)
{
    QMutexLocker lock(&m_mutex);
    if (const auto chat = m_chats.value(name))
        chat->delayMs = ms;
}

QList<ChatServer::Received> ChatServer::received(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    const auto chat = m_chats.value(name);
    return chat ? chat->received : QList<Received>();
}

void ChatServer::reset()
{
    QMutexLocker lock(&m_mutex);
    m_chats.clear();
}

ChatServer::Verdict ChatServer::judge(const Chat &chat, const Received &request) const
{
    Verdict v;
    const auto refuse = [&v](int status, const QByteArray &body, const QString &problem) {
        v.status = status;
        v.body = body;
        v.problem = problem;
        return v;
    };
    const QJsonDocument doc = QJsonDocument::fromJson(request.body);
    const QJsonObject o = doc.object();
    const bool isJson = doc.isObject() && request.contentType.toLower().startsWith("application/json");
    const QUrlQuery query{QString::fromUtf8(request.query)};
    const qsizetype bytes = request.body.size();

    switch (chat.kind) {
    case Kind::WeCom: {
        const auto wecom = [&](int code, const QString &message) {
            return refuse(200, json({{"errcode", code}, {"errmsg", message}}), message);
        };
        if (query.queryItemValue(QStringLiteral("key")) != chat.token)
            return wecom(93000, QStringLiteral("invalid webhook url"));
        if (!isJson)
            return wecom(40035, QStringLiteral("invalid args, not json"));
        const QString type = o.value("msgtype").toString();
        if (type == u"image") {
            // At most 2 MB before its Base64, JPG or PNG, with its MD5.
            const QJsonObject image = o.value("image").toObject();
            const auto decoded = QByteArray::fromBase64Encoding(image.value("base64").toString().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || decoded.decoded.isEmpty())
                return wecom(40035, QStringLiteral("invalid args, invalid base64"));
            if (decoded.decoded.size() > 2 * 1024 * 1024)
                return wecom(40009, QStringLiteral("invalid image size"));
            if (!isPicture(decoded.decoded))
                return wecom(40005, QStringLiteral("invalid file type"));
            if (image.value("md5").toString().toLatin1() != md5Hex(decoded.decoded))
                return wecom(301019, QStringLiteral("media md5 not match"));
            v.body = json({{"errcode", 0}, {"errmsg", "ok"}});
            return v;
        }
        if (type != u"markdown" && type != u"text")
            return wecom(40008, QStringLiteral("invalid message type"));
        const QString content = o.value(type).toObject().value("content").toString();
        if (content.isEmpty())
            return wecom(44004, QStringLiteral("empty content"));
        const qsizetype limit = type == u"markdown" ? 4096 : 2048;
        if (content.toUtf8().size() > limit)
            return wecom(40058, QStringLiteral("%1.content exceed max length %2").arg(type).arg(limit));
        v.body = json({{"errcode", 0}, {"errmsg", "ok"}});
        return v;
    }
    case Kind::DingTalk: {
        const auto dingtalk = [&](int code, const QString &message) {
            return refuse(200, json({{"errcode", code}, {"errmsg", message}}), message);
        };
        if (query.queryItemValue(QStringLiteral("access_token")) != chat.token)
            return dingtalk(300001, QStringLiteral("token is not exist"));
        if (!chat.secret.isEmpty()) {
            const QString timestamp = query.queryItemValue(QStringLiteral("timestamp"));
            // The sign is URL-encoded in the query: read it fully decoded.
            const QByteArray sign = query.queryItemValue(QStringLiteral("sign"), QUrl::FullyDecoded).toLatin1();
            const QByteArray key = chat.secret.toUtf8();
            bool ok = false;
            const qint64 ms = timestamp.toLongLong(&ok);
            if (!ok || !withinAnHour(ms))
                return dingtalk(310000, QStringLiteral("invalid timestamp"));
            if (sign != hmacBase64(key, timestamp.toLatin1() + '\n' + key))
                return dingtalk(310000, QStringLiteral("sign not match"));
        }
        if (bytes > 20000)
            return dingtalk(460101, QStringLiteral("message too long, exceed 20000 bytes"));
        if (!isJson)
            return dingtalk(43004, QStringLiteral("无效的HTTP HEADER Content-Type"));
        const QString type = o.value("msgtype").toString();
        const QJsonObject part = o.value(type).toObject();
        const bool shaped = (type == u"markdown" && !part.value("title").toString().isEmpty()
                             && !part.value("text").toString().isEmpty())
                            || (type == u"text" && !part.value("content").toString().isEmpty());
        if (!shaped)
            return dingtalk(40035, QStringLiteral("缺少参数 json"));
        v.body = json({{"errcode", 0}, {"errmsg", "ok"}});
        return v;
    }
    case Kind::Feishu: {
        const auto feishu = [&](int code, const QString &message) {
            return refuse(200, json({{"code", code}, {"msg", message}, {"data", QJsonObject()}}), message);
        };
        if (bytes > 20 * 1024)
            return feishu(9499, QStringLiteral("Bad Request: request body too large"));
        if (!isJson)
            return feishu(9499, QStringLiteral("Bad Request"));
        if (!chat.secret.isEmpty()) {
            bool ok = false;
            const QString timestamp = o.value("timestamp").toString();
            const qint64 seconds = timestamp.toLongLong(&ok);
            const QByteArray expected = hmacBase64(timestamp.toLatin1() + '\n' + chat.secret.toUtf8(), QByteArray());
            if (!ok || !withinAnHour(seconds * 1000) || o.value("sign").toString().toLatin1() != expected)
                return feishu(19021,
                              QStringLiteral("sign match fail or timestamp is not within one hour from current time"));
        }
        const QString type = o.value("msg_type").toString();
        const QJsonObject content = o.value("content").toObject();
        bool shaped = false;
        if (type == u"text") {
            shaped = !content.value("text").toString().isEmpty();
        } else if (type == u"post") {
            const QJsonObject zh = content.value("post").toObject().value("zh_cn").toObject();
            shaped = zh.value("title").isString() && zh.value("content").isArray();
            for (const QJsonValue &paragraph : zh.value("content").toArray()) {
                if (!paragraph.isArray())
                    shaped = false;
                for (const QJsonValue &element : paragraph.toArray()) {
                    const QJsonObject e = element.toObject();
                    const QString tag = e.value("tag").toString();
                    if (!(tag == u"text" || (tag == u"a" && e.value("href").isString())) || !e.value("text").isString())
                        shaped = false;
                }
            }
        }
        if (!shaped)
            return feishu(9499, QStringLiteral("Bad Request"));
        v.body = json({{"code", 0}, {"msg", "success"}, {"data", QJsonObject()}});
        return v;
    }
    case Kind::Slack: {
        v.type = "text/plain; charset=utf-8";
        if (!isJson)
            return refuse(400, "invalid_payload", QStringLiteral("invalid_payload"));
        const QString text = o.value("text").toString();
        if (text.isEmpty())
            return refuse(400, "no_text", QStringLiteral("no_text"));
        if (codePoints(text) > 40000)
            return refuse(400, "msg_too_long", QStringLiteral("msg_too_long"));
        v.body = "ok";
        return v;
    }
    case Kind::Teams: {
        const auto teams = [&](int status, const QString &code, const QString &message) {
            return refuse(status, json({{"error", QJsonObject{{"code", code}, {"message", message}}}}), code);
        };
        if (bytes > 28 * 1024)
            return teams(413, QStringLiteral("MessageTooLarge"), QStringLiteral("The request body is too large."));
        const QJsonArray attachments = o.value("attachments").toArray();
        const QJsonObject card = attachments.first().toObject().value("content").toObject();
        const bool shaped = isJson && o.value("type").toString() == u"message" && attachments.size() == 1
                            && attachments.first().toObject().value("contentType").toString()
                                   == u"application/vnd.microsoft.card.adaptive"
                            && card.value("type").toString() == u"AdaptiveCard" && card.value("body").isArray()
                            && !card.value("body").toArray().isEmpty();
        if (!shaped)
            return teams(
                400, QStringLiteral("InvalidRequestContent"),
                QStringLiteral(
                    "The input body for trigger 'manual' of type 'Request' did not match its schema definition."));
        // The workflow takes the message and runs later: nothing to say.
        v.status = 202;
        v.type.clear();
        return v;
    }
    case Kind::Discord: {
        const auto discord = [&](int status, int code, const QString &message) {
            return refuse(status, json({{"message", message}, {"code", code}}), message);
        };
        // A message with files: its JSON in payload_json, the files as
        // files[n], each named in its attachments.
        QJsonObject message = o;
        bool withFile = false;
        if (request.contentType.toLower().startsWith("multipart/form-data")) {
            const auto parts = formParts(request.contentType, request.body);
            if (!parts)
                return discord(400, 50035, QStringLiteral("Invalid Form Body"));
            const FormPart *payload = field(*parts, "payload_json");
            message = payload ? QJsonDocument::fromJson(payload->data).object() : QJsonObject();
            const QJsonArray attachments = message.value("attachments").toArray();
            for (const FormPart &part : *parts) {
                if (part.name == "payload_json")
                    continue;
                static const QRegularExpression fileField(QStringLiteral(R"(^files\[(\d+)\]$)"));
                const auto n = fileField.match(QString::fromUtf8(part.name));
                if (!n.hasMatch() || part.filename.isEmpty() || part.data.isEmpty())
                    return discord(400, 50035, QStringLiteral("Invalid Form Body: files"));
                if (part.data.size() > 10 * 1024 * 1024)
                    return discord(413, 40005, QStringLiteral("Request entity too large"));
                const bool named = std::any_of(attachments.begin(), attachments.end(), [&](const QJsonValue &a) {
                    return a.toObject().value("id").toInteger(-1) == n.captured(1).toLongLong()
                           && a.toObject().value("filename").toString() == QString::fromUtf8(part.filename);
                });
                if (!named)
                    return discord(400, 50035, QStringLiteral("Invalid Form Body: attachments"));
                withFile = true;
            }
        } else if (!isJson) {
            return discord(400, 50006, QStringLiteral("Cannot send an empty message"));
        }
        const QString content = message.value("content").toString();
        if (content.isEmpty() && !withFile)
            return discord(400, 50006, QStringLiteral("Cannot send an empty message"));
        if (codePoints(content) > 2000)
            return discord(400, 50035, QStringLiteral("Invalid Form Body: content: Must be 2000 or fewer in length."));
        // Mentions a headline might hold must not ping anyone.
        const QJsonValue parse = message.value("allowed_mentions").toObject().value("parse");
        if (!parse.isArray() || !parse.toArray().isEmpty())
            return discord(400, 50035, QStringLiteral("Invalid Form Body: allowed_mentions"));
        v.status = 204;
        v.type.clear();
        return v;
    }
    case Kind::Telegram: {
        const auto telegram = [&](int status, const QString &description) {
            return refuse(status, json({{"ok", false}, {"error_code", status}, {"description", description}}),
                          description);
        };
        const QByteArray bot = "/bot" + chat.token.toUtf8();
        if (request.path.endsWith(bot + "/sendPhoto")) {
            // A photo as a form: chat_id, the photo (a file, 10 MB at most),
            // a caption of up to 1024 characters.
            const auto parts = formParts(request.contentType, request.body);
            if (!parts)
                return telegram(400, QStringLiteral("Bad Request: there is no photo in the request"));
            const FormPart *chatId = field(*parts, "chat_id");
            if (!chatId || QString::fromUtf8(chatId->data) != chat.chatId)
                return telegram(400, QStringLiteral("Bad Request: chat not found"));
            const FormPart *photo = field(*parts, "photo");
            if (!photo || photo->filename.isEmpty() || photo->data.isEmpty())
                return telegram(400, QStringLiteral("Bad Request: there is no photo in the request"));
            if (photo->data.size() > 10'000'000)
                return telegram(400, QStringLiteral("Bad Request: file is too big"));
            if (!isPicture(photo->data))
                return telegram(400, QStringLiteral("Bad Request: IMAGE_PROCESS_FAILED"));
            const FormPart *caption = field(*parts, "caption");
            const QString captionText = caption ? QString::fromUtf8(caption->data) : QString();
            if (codePoints(captionText) > 1024)
                return telegram(400, QStringLiteral("Bad Request: message caption is too long"));
            v.body = json({{"ok", true},
                           {"result", QJsonObject{{"message_id", chat.messages + 1},
                                                  {"photo", QJsonArray{QJsonObject{{"file_size", photo->data.size()}}}},
                                                  {"caption", captionText}}}});
            return v;
        }
        if (!request.path.contains(bot + "/sendMessage"))
            return telegram(401, QStringLiteral("Unauthorized"));
        if (!isJson)
            return telegram(400, QStringLiteral("Bad Request: message text is empty"));
        if (o.value("chat_id").toVariant().toString() != chat.chatId)
            return telegram(400, QStringLiteral("Bad Request: chat not found"));
        const QString text = o.value("text").toString();
        if (text.isEmpty())
            return telegram(400, QStringLiteral("Bad Request: message text is empty"));
        QString shown = text;
        if (o.value("parse_mode").toString() == u"HTML") {
            if (const QString problem = telegramHtmlProblem(text); !problem.isEmpty())
                return telegram(400, problem);
            shown.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        }
        if (codePoints(shown) > 4096)
            return telegram(400, QStringLiteral("Bad Request: message is too long"));
        v.body = json({{"ok", true}, {"result", QJsonObject{{"message_id", chat.messages + 1}, {"text", shown}}}});
        return v;
    }
    case Kind::Webhook: {
        const bool shaped = isJson && o.value("text").isString() && o.value("markdown").isString()
                            && o.value("html").isString() && o.value("date").isString() && o.value("stale").isArray();
        if (!shaped)
            return refuse(400, "{\"error\":\"unexpected body\"}", QStringLiteral("unexpected body"));
        v.body = "{}";
        return v;
    }
    }
    return v;
}

void ChatServer::serve(QTcpSocket *socket, const QByteArray &head, const QByteArray &body)
{
    Received request;
    request.at = QDateTime::currentDateTimeUtc();
    request.body = body;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
    request.method = words.value(0);
    const QByteArray target = words.value(1);
    const qsizetype mark = target.indexOf('?');
    request.path = mark < 0 ? target : target.left(mark);
    request.query = mark < 0 ? QByteArray() : target.mid(mark + 1);
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-type")
            request.contentType = line.mid(colon + 1).trimmed();
    }

    const auto send = [socket](const Verdict &v) {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(v.status) + ' ' + reason(v.status) + "\r\n";
        if (!v.type.isEmpty())
            out += "Content-Type: " + v.type + "\r\n";
        for (const auto &[name, value] : v.headers)
            out += name + ": " + value + "\r\n";
        out += "Content-Length: " + QByteArray::number(v.body.size()) + "\r\nConnection: close\r\n\r\n" + v.body;
        socket->write(out);
        socket->disconnectFromHost();
    };

    const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(request.path.mid(1).split('/').value(0)));
    QMutexLocker lock(&m_mutex);
    const std::shared_ptr<Chat> chat = m_chats.value(name);
    if (!chat) {
        lock.unlock();
        Verdict v;
        v.status = 404;
        v.body = "no such chat\n";
        v.type = "text/plain";
        send(v);
        return;
    }
    std::optional<Chat::Planned> planned;
    if (!chat->planned.empty()) {
        planned = chat->planned.front();
        chat->planned.pop_front();
    }

    Verdict v;
    if (request.method != "POST") {
        v.status = 405;
        v.problem = QStringLiteral("not a POST");
    } else {
        v = judge(*chat, request);
    }
    const Answer answer = planned ? planned->answer : Answer::Normal;
    const double after = planned ? planned->retryAfter : 0;
    // A planned answer stands in for a request that the chat took; a wrong
    // one is refused as it is.
    if (v.problem.isEmpty() && answer != Answer::Normal) {
        v = {};
        const QByteArray seconds = QByteArray::number(after);
        const QByteArray wholeSeconds = QByteArray::number(qint64(std::ceil(after)));
        switch (answer) {
        case Answer::Normal:
            break;
        case Answer::Stall:
            request.status = 0;
            chat->received.append(request);
            return; // the connection stays open, unanswered
        case Answer::ServerError:
            v.status = 503;
            v.type = "text/plain";
            v.body = "upstream unavailable";
            v.problem = QStringLiteral("planned 503");
            break;
        case Answer::Accepted202:
            v.status = 202;
            v.type.clear();
            v.problem = chat->kind == Kind::Teams ? QString() : QStringLiteral("planned 202");
            break;
        case Answer::Redirect:
            v.status = 307;
            v.type.clear();
            v.headers.append({"Location", "/" + name.toUtf8() + "-moved/elsewhere"});
            v.problem = QStringLiteral("planned redirect");
            break;
        case Answer::RateLimited:
        case Answer::Refuse:
        case Answer::EchoKey: {
            const bool limited = answer == Answer::RateLimited;
            const QString key = chat->token;
            v.problem = QStringLiteral("planned refusal");
            switch (chat->kind) {
            case Kind::WeCom:
                v.body = limited ? json({{"errcode", 45009}, {"errmsg", "api freq out of limit"}})
                         : answer == Answer::EchoKey
                             ? json({{"errcode", 93000},
                                     {"errmsg", QStringLiteral("invalid webhook url, hint: [key=%1]").arg(key)}})
                             : json({{"errcode", 93000}, {"errmsg", "invalid webhook url"}});
                break;
            case Kind::DingTalk:
                v.body =
                    limited ? json({{"errcode", 130101}, {"errmsg", "send too fast, exceed 20 times per minute"}})
                    : answer == Answer::EchoKey
                        ? json({{"errcode", 300001}, {"errmsg", QStringLiteral("token is not exist: %1").arg(key)}})
                        : json({{"errcode", 310000}, {"errmsg", "keywords not in content"}});
                break;
            case Kind::Feishu:
                v.body =
                    limited ? json({{"code", 11232}, {"msg", "frequency limited"}, {"data", QJsonObject()}})
                    : answer == Answer::EchoKey
                        ? json({{"code", 19001},
                                {"msg",
                                 QStringLiteral("param invalid: incoming webhook access token invalid: %1").arg(key)},
                                {"data", QJsonObject()}})
                        : json({{"code", 19024}, {"msg", "Key Words Not Found"}, {"data", QJsonObject()}});
                break;
            case Kind::Slack:
                v.type = "text/plain; charset=utf-8";
                v.status = limited ? 429 : answer == Answer::EchoKey ? 404 : 410;
                v.body = limited                     ? "rate_limited"
                         : answer == Answer::EchoKey ? ("no_service " + key.toUtf8())
                                                     : "channel_is_archived";
                if (limited)
                    v.headers.append({"Retry-After", wholeSeconds});
                break;
            case Kind::Teams:
                v.status = limited ? 429 : 401;
                v.body = json(
                    {{"error", QJsonObject{{"code", limited ? "TooManyRequests" : "DirectApiAuthorizationRequired"},
                                           {"message", answer == Answer::EchoKey
                                                           ? QStringLiteral("workflow %1 not authorized").arg(key)
                                                           : QStringLiteral("The request is not authorized.")}}}});
                if (limited)
                    v.headers.append({"Retry-After", wholeSeconds});
                break;
            case Kind::Discord:
                v.status = limited ? 429 : 404;
                v.body =
                    limited
                        ? json({{"message", "You are being rate limited."}, {"retry_after", after}, {"global", false}})
                    : answer == Answer::EchoKey
                        ? json({{"message", QStringLiteral("Unknown Webhook %1").arg(key)}, {"code", 10015}})
                        : json({{"message", "Unknown Webhook"}, {"code", 10015}});
                if (limited)
                    v.headers.append({"Retry-After", seconds});
                break;
            case Kind::Telegram:
                v.status = limited ? 429 : 403;
                v.body = limited
                             ? json({{"ok", false},
                                     {"error_code", 429},
                                     {"description", QStringLiteral("Too Many Requests: retry after %1").arg(after)},
                                     {"parameters", QJsonObject{{"retry_after", after}}}})
                             : json({{"ok", false},
                                     {"error_code", 403},
                                     {"description",
                                      answer == Answer::EchoKey
                                          ? QStringLiteral("Forbidden: bot%1 was kicked from the group chat").arg(key)
                                          : QStringLiteral("Forbidden: bot was kicked from the group chat")}});
                break;
            case Kind::Webhook:
                v.status = limited ? 429 : 403;
                v.type = "text/plain";
                v.body = limited ? "slow down" : answer == Answer::EchoKey ? "forbidden " + key.toUtf8() : "forbidden";
                if (limited)
                    v.headers.append({"Retry-After", wholeSeconds});
                break;
            }
            break;
        }
        }
    }
    if (v.problem.isEmpty())
        ++chat->messages;
    request.status = v.status;
    request.problem = v.problem;
    chat->received.append(request);
    const int delay = chat->delayMs;
    lock.unlock();
    if (delay > 0)
        QTimer::singleShot(delay, socket, [send, v] { send(v); });
    else
        send(v);
}

ChatServerThread::ChatServerThread(const QString &certFolder)
{
    const auto certs = QSslCertificate::fromPath(certFolder + QStringLiteral("/server.pem"), QSsl::Pem);
    QFile keyFile(certFolder + QStringLiteral("/server.key"));
    if (certs.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("no test certificate in ") + certFolder;
        return;
    }
    const QByteArray pem = keyFile.readAll();
    QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(certs);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);

    m_context.moveToThread(&m_thread);
    m_thread.start();
    // Made, started and ended on its thread, where its sockets live.
    QMetaObject::invokeMethod(
        &m_context,
        [this, tls] {
            m_server = new ChatServer(tls);
            m_error = m_server->listen();
        },
        Qt::BlockingQueuedConnection);
}

ChatServerThread::~ChatServerThread()
{
    if (m_thread.isRunning()) {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete std::exchange(m_server, nullptr); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
}
