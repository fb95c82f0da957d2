#include "source_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

constexpr qsizetype maxHeader = 64 * 1024;
constexpr qint64 maxJunk = 256 * 1024 * 1024;

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray contentType(const QString &file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("json"))
        return "application/json; charset=utf-8";
    if (suffix == QLatin1String("txt"))
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// Writes a whole answer and closes the connection once it is sent. With
// `sent` below the body's size only that much goes out after headers that
// promise the whole body: a connection that breaks off mid-body.
void respond(QTcpSocket *socket, int status, const QByteArray &body, const QByteArray &type,
             qsizetype declared = -1)
{
    if (declared < 0)
        declared = body.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    head += "Content-Type: " + type + "\r\n";
    head += "Content-Length: " + QByteArray::number(declared) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    socket->write(body);
    socket->disconnectFromHost();
}

// The same bytes for the same size in every run: a failure can be repeated.
QByteArray junk(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(20240613);
    const qsizetype words = size / qsizetype(sizeof(quint32));
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), words);
    for (qsizetype i = words * qsizetype(sizeof(quint32)); i < size; ++i)
        bytes[i] = char(generator.generate());
    return bytes;
}

void respondText(QTcpSocket *socket, int status, const QByteArray &text)
{
    respond(socket, status, text, "text/plain; charset=utf-8");
}

} // namespace

SourceServer::SourceServer(QString root, QSslConfiguration matching, QSslConfiguration other)
    : m_root(QDir(root).canonicalPath()), m_matching(std::move(matching)), m_other(std::move(other))
{
    m_https.setSslConfiguration(m_matching);
}

QString SourceServer::listen(quint16 httpsPort, quint16 controlPort)
{
    if (m_root.isEmpty())
        return QStringLiteral("the folder to serve does not exist");
    if (!m_https.listen(QHostAddress::LocalHost, httpsPort))
        return QStringLiteral("https port: ") + m_https.errorString();
    if (!m_control.listen(QHostAddress::LocalHost, controlPort))
        return QStringLiteral("control port: ") + m_control.errorString();
    accept(m_https, &SourceServer::serveFile);
    accept(m_control, &SourceServer::serveControl);
    return {};
}

void SourceServer::accept(QTcpServer &server, void (SourceServer::*handler)(QTcpSocket *, const Request &))
{
    // Both servers hand out connections only when they are ready to talk:
    // the TLS one after the handshake.
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this, &server, handler] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            auto buffer = std::make_shared<QByteArray>();
            auto read = [this, socket, buffer, handler] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) {
                    if (buffer->size() > maxHeader) {
                        socket->disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
                        respondText(socket, 431, "request head too large\n");
                    }
                    return;
                }
                // One request per connection; anything after it is ignored.
                socket->disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
                const QList<QByteArray> words = buffer->left(buffer->indexOf("\r\n")).split(' ');
                if (words.size() != 3 || !words[1].startsWith('/')) {
                    respondText(socket, 400, "bad request\n");
                    return;
                }
                Request request;
                request.method = words[0];
                const qsizetype mark = words[1].indexOf('?');
                request.path = mark < 0 ? words[1] : words[1].left(mark);
                request.query = mark < 0 ? QByteArray() : words[1].mid(mark + 1);
                (this->*handler)(socket, request);
            };
            QObject::connect(socket, &QIODevice::readyRead, socket, read);
            if (socket->bytesAvailable() > 0)
                read();
        }
    });
}

QString SourceServer::underRoot(const QString &path) const
{
    // No way out of the root: no dot segments, no NULs, no backslashes.
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment == QLatin1String("..") || segment == QLatin1String(".") || segment.contains(QChar(0))
            || segment.contains(QLatin1Char('\\')))
            return {};
    }
    const QFileInfo info(m_root + path);
    if (!info.exists())
        return {};
    const QString canonical = info.canonicalFilePath();
    if (!canonical.startsWith(m_root + QLatin1Char('/')))
        return {};
    return canonical;
}

QString SourceServer::fileFor(const QString &path) const
{
    const QString found = underRoot(path);
    return !found.isEmpty() && QFileInfo(found).isFile() ? found : QString();
}

bool SourceServer::isFolder(const QString &path) const
{
    const QString found = underRoot(path);
    return !found.isEmpty() && QFileInfo(found).isDir();
}

QString SourceServer::answerFor(const QString &folder, const QByteArray &query) const
{
    // One answer file per city code: <folder>/<citycode>.json. A code of
    // anything but letters, digits, '-' and '_' names no file.
    const QUrlQuery items{QString::fromUtf8(query)};
    const QString code = items.queryItemValue(QStringLiteral("citycode"), QUrl::FullyDecoded);
    if (code.isEmpty())
        return {};
    for (const QChar c : code) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return {};
    }
    return fileFor(folder + QLatin1Char('/') + code + QStringLiteral(".json"));
}

void SourceServer::serveFile(QTcpSocket *socket, const Request &request)
{
    const QString path = QUrl::fromPercentEncoding(request.path);
    ++m_count[path];
    m_lastQuery[path] = request.query;

    const Behaviour behaviour = m_behaviour.value(path);
    if (behaviour.mode == Mode::Stall)
        return; // keep the connection open and never answer
    if (request.method != "GET") {
        respondText(socket, 405, "only GET\n");
        return;
    }

    const bool byCityCode = isFolder(path);
    const QString file = byCityCode ? answerFor(path, request.query) : fileFor(path);
    QByteArray body;
    bool found = false;
    if (!file.isEmpty()) {
        QFile f(file);
        found = f.open(QIODevice::ReadOnly);
        if (found)
            body = f.readAll();
    }
    const QByteArray type = found ? contentType(file) : QByteArray("text/plain; charset=utf-8");
    if (!found && !byCityCode)
        body = "not found\n";

    switch (behaviour.mode) {
    case Mode::Status:
        respond(socket, behaviour.status, body, type);
        break;
    case Mode::Junk:
        respond(socket, 200, junk(behaviour.junkBytes), "application/octet-stream");
        break;
    case Mode::CloseMidBody:
        respond(socket, 200, body.left(body.size() / 2), type, std::max<qsizetype>(body.size(), 1));
        break;
    default:
        respond(socket, found ? 200 : 404, body, type);
        break;
    }
}

void SourceServer::useOtherCertificate(bool other)
{
    // Applies to connections from now on.
    m_https.setSslConfiguration(other ? m_other : m_matching);
}

void SourceServer::serveControl(QTcpSocket *socket, const Request &request)
{
    const QUrlQuery query{QString::fromUtf8(request.query)};
    const QString path = query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
    const QString mode = query.queryItemValue(QStringLiteral("mode"));
    const QByteArray command = request.path;

    if (command == "/behaviour" && !path.isEmpty()) {
        Behaviour b;
        if (mode == QLatin1String("normal")) {
            b.mode = Mode::Normal;
        } else if (mode == QLatin1String("stall")) {
            b.mode = Mode::Stall;
        } else if (mode == QLatin1String("close")) {
            b.mode = Mode::CloseMidBody;
        } else if (mode == QLatin1String("status")) {
            bool ok = false;
            b.mode = Mode::Status;
            b.status = query.queryItemValue(QStringLiteral("code")).toInt(&ok);
            if (!ok || b.status < 100 || b.status > 999) {
                respondText(socket, 400, "code must be an HTTP status\n");
                return;
            }
        } else if (mode == QLatin1String("junk")) {
            bool ok = false;
            b.mode = Mode::Junk;
            b.junkBytes = query.queryItemValue(QStringLiteral("size")).toLongLong(&ok);
            if (!ok || b.junkBytes < 0 || b.junkBytes > maxJunk) {
                respondText(socket, 400, "size must be a byte count up to 256 MiB\n");
                return;
            }
        } else {
            respondText(socket, 400, "mode must be normal, stall, close, status or junk\n");
            return;
        }
        m_behaviour.insert(path, b);
        respondText(socket, 200, "ok\n");
    } else if (command == "/certificate") {
        if (mode != QLatin1String("matching") && mode != QLatin1String("other")) {
            respondText(socket, 400, "mode must be matching or other\n");
            return;
        }
        useOtherCertificate(mode == QLatin1String("other"));
        respondText(socket, 200, "ok\n");
    } else if (command == "/count" && !path.isEmpty()) {
        respondText(socket, 200, QByteArray::number(m_count.value(path)));
    } else if (command == "/query" && !path.isEmpty()) {
        respondText(socket, 200, m_lastQuery.value(path));
    } else if (command == "/reset") {
        m_behaviour.clear();
        m_count.clear();
        m_lastQuery.clear();
        useOtherCertificate(false);
        respondText(socket, 200, "ok\n");
    } else {
        respondText(socket, 404, "unknown control request\n");
    }
}
