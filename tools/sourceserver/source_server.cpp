/*
 * Serves the files of one canonical root folder over a TLS server, and takes plain-HTTP commands
 * on a second port; both listen on localhost. Each accepted connection is read until its head
 * ends, the request line is split into method, path and query, and that server's handler runs
 * once; every answer closes the connection. Control requests fill per-path tables of behaviour and
 * content type that the file handler reads, and the file handler fills the request counts and last
 * queries that control requests report. A path's behaviour decides how its answer goes out: whole,
 * cut short, slowly, endlessly, compressed, damaged, or as a generated gzip stream of zeros.
 */
#include "source_server.h"

#include "today.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <zlib.h>

namespace {

// A request whose head has not ended within this many buffered bytes gets a 431.
constexpr qsizetype maxHeader = 64 * 1024;
// Upper bound, 256 MiB, on the size a junk behaviour may ask for.
constexpr qint64 maxJunk = 256 * 1024 * 1024;
// 2^40 bytes, 1 TiB: the upper bound on a gzipbomb size.
constexpr qint64 maxBomb = qint64(1) << 40;
// A streamed body is produced only this far ahead of what the client takes.
constexpr qint64 streamAhead = 64 * 1024;
// One MiB: the size of the zero buffers, and of the block of zeros that gzipZeros deflates once
// and then repeats.
constexpr qsizetype mebibyte = 1 << 20;

// Status codes not listed here get the generic phrase "Status". The /behaviour status mode accepts
// any code from 100 to 999, so this case can occur.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Chooses by the lowercased suffix, so "FEED.XML" gets text/xml. Unknown suffixes, and files with
// none, get octet-stream. A per-path entry in m_type takes precedence over this in answer.
QByteArray contentType(const QString &file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("json"))
        return "application/json; charset=utf-8";
    if (suffix == QLatin1String("txt"))
        return "text/plain; charset=utf-8";
    // Feeds as servers commonly label them: no charset, the document names its own.
    if (suffix == QLatin1String("rss"))
        return "application/rss+xml";
    if (suffix == QLatin1String("atom"))
        return "application/atom+xml";
    if (suffix == QLatin1String("rdf"))
        return "application/rdf+xml";
    if (suffix == QLatin1String("xml"))
        return "text/xml";
    return "application/octet-stream";
}

// The status line and headers. A length of -1 announces a chunked body.
QByteArray head(int status, const QByteArray &type, qint64 length, const QByteArray &encoding = {})
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    head += "Content-Type: " + type + "\r\n";
    if (!encoding.isEmpty())
        head += "Content-Encoding: " + encoding + "\r\n";
    if (length < 0)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    // Every answer closes the connection, which matches accept reading only one request per
    // connection.
    head += "Connection: close\r\n\r\n";
    return head;
}

// Writes a whole answer and closes the connection once it is sent. With
// `sent` below the body's size only that much goes out after headers that
// promise the whole body: a connection that breaks off mid-body.
void respond(QTcpSocket *socket, int status, const QByteArray &body, const QByteArray &type, qsizetype declared = -1,
             const QByteArray &encoding = {})
{
    // A negative `declared` means the real body size, so this function never asks head for a
    // chunked body. For example, a 10-byte body with declared 10 and only 5 bytes passed goes out
    // as 5 bytes after "Content-Length: 10".
    socket->write(head(status, type, declared < 0 ? body.size() : declared, encoding));
    socket->write(body);
    // Queued bytes are still written before the socket closes.
    socket->disconnectFromHost();
}

// A 200 whose body goes out one byte every intervalMs.
void respondTrickle(QTcpSocket *socket, const QByteArray &body, const QByteArray &type, int intervalMs)
{
    // The head promises the whole length, even though the bytes follow slowly.
    socket->write(head(200, type, body.size()));
    // The timer is a child of the socket, so it is destroyed with the socket when a disconnect
    // leads to deleteLater, and the trickle ends.
    auto *timer = new QTimer(socket);
    // The lambda is not mutable, so the position is kept behind a shared pointer.
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body] {
        // Once every byte is out, the timer stops and the socket closes. An empty body closes on
        // the first tick.
        if (*sent >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        // One byte per tick: a 1000-byte body at 10 ms takes about 10 s.
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(intervalMs);
}

// Writes the head, then the pieces `next` gives as chunks, as fast as the
// client takes them; an empty piece ends the body. Stops when the client
// goes away. A few pieces at a time, so what is made goes out at once.
void respondStreamed(QTcpSocket *socket, const QByteArray &head, std::function<QByteArray()> next)
{
    // Null for a plain socket. With TLS, plaintext leaves bytesToWrite before it is encrypted, so
    // encryptedBytesToWrite is counted as well.
    auto *tls = qobject_cast<QSslSocket *>(socket);
    // The signal connections hold the pump strongly and the pump holds only a weak pointer to
    // itself, so no ownership cycle keeps it alive.
    auto pump = std::make_shared<std::function<void()>>();
    *pump = [socket, tls, next = std::move(next), done = false, again = std::weak_ptr(pump)]() mutable {
        const auto pending = [&] { return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0); };
        // While writes are already more than streamAhead behind, the pump returns and waits for a
        // bytesWritten or encryptedBytesWritten signal to call it again.
        for (int pieces = 0; !done && socket->state() == QAbstractSocket::ConnectedState && pending() < streamAhead;
             ++pieces) {
            // After four pieces the pump yields to the event loop through a zero timer, so written
            // bytes get flushed and other sockets are served. The weak pointer makes the timer do
            // nothing if the pump is gone.
            if (pieces == 4) {
                QTimer::singleShot(0, socket, [again] {
                    if (const auto pump = again.lock())
                        (*pump)();
                });
                return;
            }
            const QByteArray piece = next();
            // An empty piece ends the body with the zero-size last chunk.
            if (piece.isEmpty()) {
                done = true;
                socket->write("0\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            // Chunk framing: size in hex, CRLF, data, CRLF. A 65536-byte piece is sent with the
            // size line "10000".
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        }
    };
    // The head must be queued before the first chunk.
    socket->write(head);
    QObject::connect(socket, &QIODevice::bytesWritten, socket, [pump] { (*pump)(); });
    if (tls)
        QObject::connect(tls, &QSslSocket::encryptedBytesWritten, socket, [pump] { (*pump)(); });
    (*pump)();
}

// The body again and again, in pieces of at least 64 KiB.
std::function<QByteArray()> repeating(const QByteArray &body)
{
    // An empty body becomes "\n". This keeps the division below from dividing by zero, and keeps
    // an empty piece from ending the stream at once.
    const QByteArray unit = body.isEmpty() ? QByteArray("\n") : body;
    // A 100-byte body gives 65536/100+1 = 656 copies, 65600 bytes. The piece is always just longer
    // than streamAhead.
    const QByteArray piece = unit.repeated(qsizetype(streamAhead / unit.size() + 1));
    return [piece] { return piece; };
}

// The body compressed whole: gzip, or the zlib format HTTP calls deflate.
QByteArray compressed(const QByteArray &body, bool gzip)
{
    z_stream z{};
    // windowBits 15+16 makes zlib write the gzip header and trailer. Plain 15 gives the zlib
    // header and Adler-32 trailer.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2 failed");
    // deflateBound is the worst-case size, so a single Z_FINISH call must finish the stream; if it
    // does not, the process aborts.
    QByteArray out(qsizetype(deflateBound(&z, uLong(body.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    z.avail_in = uInt(body.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        qFatal("deflate did not finish");
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// `n` zero bytes deflated (raw) on their own: the result refers back only
// into itself and, with a full flush, ends on a byte boundary, so copies of
// it in a row are a valid deflate stream of as many times the zeros.
QByteArray deflatedZeros(qsizetype n, int flush)
{
    // The source is a fixed 1 MiB of zeros, so `n` must not exceed mebibyte.
    static const QByteArray zeros(mebibyte, '\0');
    z_stream z{};
    // windowBits -15 gives raw deflate with no header or trailer, so copies can be joined inside
    // one gzip wrapper.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2 failed");
    QByteArray out(qsizetype(deflateBound(&z, uLong(n))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
    z.avail_in = uInt(n);
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    // Z_FULL_FLUSH resets the history and ends on a byte boundary. Z_FINISH instead marks the last
    // block. The output buffer is sized by deflateBound for a single call.
    deflate(&z, flush);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// A gzip stream of `size` zero bytes, put together as it is sent from one
// deflated MiB of zeros, so sending it costs no compression.
std::function<QByteArray()> gzipZeros(qint64 size)
{
    // Built once, on the first call in the process.
    static const QByteArray piece = deflatedZeros(mebibyte, Z_FULL_FLUSH);
    // The CRC-32 of n zero bytes, where n is at most 1 MiB.
    const auto crcOfZeros = [](qint64 n) {
        static const QByteArray zeros(mebibyte, '\0');
        return crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(n));
    };
    // Holds the bytes still to send, the running CRC-32, and whether the header and the trailer
    // have gone out.
    struct State
    {
        qint64 left = 0;
        uLong crc = crc32(0, nullptr, 0);
        bool started = false;
        bool done = false;
    };
    auto s = std::make_shared<State>();
    s->left = size;
    // Each call gives one piece, with the gzip header in front of the first one.
    return [s, size, crcOfZeros] {
        QByteArray out;
        if (s->done)
            return out;
        if (!s->started) {
            out = QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10); // gzip, deflate, no name or time
            s->started = true;
        }
        const qint64 n = std::min<qint64>(s->left, mebibyte);
        // crc32_combine appends the CRC of n zeros to the running CRC without reading the data
        // again.
        s->crc = crc32_combine(s->crc, crcOfZeros(n), n);
        s->left -= n;
        // A full MiB reuses the prebuilt piece. When the size is an exact multiple, the call after
        // the last full piece has n = 0 and sends an empty last block plus the trailer. For 2 MiB
        // that is: header+piece, piece, last block+trailer, then empty. A size of 0 sends the
        // header, the last block and the trailer in one piece.
        if (n == mebibyte) {
            out += piece;
            return out;
        }
        // The rest in the final block, then CRC-32 and size (little-endian).
        out += deflatedZeros(qsizetype(n), Z_FINISH);
        // The size is stored modulo 2^32, as the gzip trailer holds it, so 1 TiB is stored as 0.
        for (const quint32 word : {quint32(s->crc), quint32(size)})
            for (int i = 0; i < 4; ++i)
                out += char((word >> (8 * i)) & 0xff);
        // The next call returns empty, which ends the chunked body in respondStreamed.
        s->done = true;
        return out;
    };
}

// The same bytes for the same size in every run: a failure can be repeated.
QByteArray junk(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Fixed seed, so the same size always yields the same bytes.
    QRandomGenerator generator(20240613);
    const qsizetype words = size / qsizetype(sizeof(quint32));
    // Whole words first, then the 0 to 3 tail bytes one at a time. A size of 10 fills 2 words (8
    // bytes) and then 2 single bytes.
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

// canonicalPath is empty when the folder does not exist; listen reports that case. Connections
// start with the matching configuration.
SourceServer::SourceServer(QString root, QSslConfiguration matching, QSslConfiguration other)
    : m_root(QDir(root).canonicalPath()), m_matching(std::move(matching)), m_other(std::move(other))
{
    m_https.setSslConfiguration(m_matching);
}

// Both servers bind to localhost only.
QString SourceServer::listen(quint16 httpsPort, quint16 controlPort)
{
    if (m_root.isEmpty())
        return QStringLiteral("the folder to serve does not exist");
    if (!m_https.listen(QHostAddress::LocalHost, httpsPort))
        return QStringLiteral("https port: ") + m_https.errorString();
    if (!m_control.listen(QHostAddress::LocalHost, controlPort))
        return QStringLiteral("control port: ") + m_control.errorString();
    // Handlers are connected only after both listens succeed.
    accept(m_https, &SourceServer::serveFile);
    accept(m_control, &SourceServer::serveControl);
    return {};
}

void SourceServer::accept(QTcpServer &server, void (SourceServer::*handler)(QTcpSocket *, const Request &))
{
    // Both servers hand out connections only when they are ready to talk:
    // the TLS one after the handshake.
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this, &server, handler] {
        // Drains every pending connection on each signal.
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            // deleteLater also destroys the socket's child timers and drops the lambdas that use
            // the socket as their context.
            QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            // The buffer is shared across readyRead calls until a blank line arrives.
            auto buffer = std::make_shared<QByteArray>();
            auto read = [this, socket, buffer, handler] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) {
                    // Reading stops before the 431 answer, so nothing more is buffered.
                    if (buffer->size() > maxHeader) {
                        socket->disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
                        respondText(socket, 431, "request head too large\n");
                    }
                    return;
                }
                // One request per connection; anything after it is ignored.
                socket->disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
                // The request line runs up to the first CRLF and is split on single spaces. "GET
                // /a HTTP/1.1" gives three words; a double space adds an empty word and leads to a
                // 400.
                const QList<QByteArray> words = buffer->left(buffer->indexOf("\r\n")).split(' ');
                if (words.size() != 3 || !words[1].startsWith('/')) {
                    respondText(socket, 400, "bad request\n");
                    return;
                }
                Request request;
                request.method = words[0];
                // The path is split at the first '?'. "/feeds?citycode=x" gives the path "/feeds"
                // and the query "citycode=x".
                const qsizetype mark = words[1].indexOf('?');
                request.path = mark < 0 ? words[1] : words[1].left(mark);
                request.query = mark < 0 ? QByteArray() : words[1].mid(mark + 1);
                (this->*handler)(socket, request);
            };
            QObject::connect(socket, &QIODevice::readyRead, socket, read);
            // Bytes may already have arrived before readyRead was connected, and no new signal
            // would come for them.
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
    // The path is already percent-decoded, so "%2e%2e" is rejected above as "..".
    const QFileInfo info(m_root + path);
    if (!info.exists())
        return {};
    // Canonicalising resolves symlinks, so one that points outside the root fails the prefix test.
    // The root itself also fails, because its canonical path lacks the trailing '/', so "/" names
    // nothing.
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
    // Fully decoded, so "%41" counts as "A".
    const QString code = items.queryItemValue(QStringLiteral("citycode"), QUrl::FullyDecoded);
    if (code.isEmpty())
        return {};
    for (const QChar c : code) {
        // Only ASCII letters and digits, '-' and '_' pass. "a.b", "a/b" and "é" are rejected, so
        // no dot or slash reaches the file path.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return {};
    }
    // The folder "/weather" with citycode=101 gives "/weather/101.json".
    return fileFor(folder + QLatin1Char('/') + code + QStringLiteral(".json"));
}

void SourceServer::serveFile(QTcpSocket *socket, const Request &request)
{
    const QString path = QUrl::fromPercentEncoding(request.path);
    // The count and the query are recorded before any behaviour applies, so stalled and delayed
    // requests are counted too. The keys are decoded paths, like the path a control request names.
    ++m_count[path];
    m_lastQuery[path] = request.query;

    // A path with no entry gets a default Behaviour, which is Normal.
    const Behaviour behaviour = m_behaviour.value(path);
    if (behaviour.mode == Mode::Delay) {
        // A slow service: the usual answer, later (none if the client went).
        QTimer::singleShot(behaviour.delayMs, socket,
                           [this, socket, request, path] { answer(socket, request, path, Behaviour{}); });
        return;
    }
    answer(socket, request, path, behaviour);
}

void SourceServer::answer(QTcpSocket *socket, const Request &request, const QString &path, const Behaviour &behaviour)
{
    // Stall applies before the method check, so even a POST is never answered.
    if (behaviour.mode == Mode::Stall)
        return; // keep the connection open and never answer
    if (request.method != "GET") {
        respondText(socket, 405, "only GET\n");
        return;
    }

    // A folder path is answered from its citycode file.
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
    // A found citycode file is sent as what 演示::今日答案 returns for its contents.
    if (found && byCityCode)
        body = 演示::今日答案(body);
    // The m_type override applies only when a file was found.
    const QByteArray type =
        found ? m_type.value(path, contentType(file)) : QByteArray("text/plain; charset=utf-8");
    // A folder without a matching citycode file keeps an empty body, and by default gets a 404.
    if (!found && !byCityCode)
        body = "not found\n";

    switch (behaviour.mode) {
    case Mode::Status:
        // The body goes out as it is under the chosen status, even when it is "not found".
        respond(socket, behaviour.status, body, type);
        break;
    case Mode::Junk:
        // The file is ignored; only the generated bytes go out.
        respond(socket, 200, junk(behaviour.junkBytes), "application/octet-stream");
        break;
    case Mode::CloseMidBody:
        // The max with 1 makes even an empty body promise a byte it never sends. A 9-byte body
        // sends 4 bytes after declaring 9.
        respond(socket, 200, body.left(body.size() / 2), type, std::max<qsizetype>(body.size(), 1));
        break;
    case Mode::Trickle:
        respondTrickle(socket, body, type, behaviour.intervalMs);
        break;
    case Mode::Endless:
        respondStreamed(socket, head(200, type, -1), repeating(body));
        break;
    case Mode::Gzip:
    case Mode::Deflate:
        // A declared size of -1 means the compressed size, so this answer has a Content-Length and
        // is not chunked.
        respond(socket, found ? 200 : 404, compressed(body, behaviour.mode == Mode::Gzip), type, -1,
                behaviour.mode == Mode::Gzip ? "gzip" : "deflate");
        break;
    case Mode::GzipCut: {
        const QByteArray whole = compressed(body, true);
        // Content-Length matches the half that is sent, so the HTTP framing is complete while the
        // gzip stream is cut off.
        respond(socket, 200, whole.left(whole.size() / 2), type, -1, "gzip");
        break;
    }
    case Mode::GzipCorrupt: {
        QByteArray damaged = compressed(body, true);
        // Inverts up to 8 bytes from the middle, stopping before the last 8 bytes of trailer. For
        // a 20-byte stream, bytes 10 and 11 are inverted.
        for (qsizetype i = damaged.size() / 2; i < std::min(damaged.size() - 8, damaged.size() / 2 + 8); ++i)
            damaged[i] = char(~damaged[i]);
        respond(socket, 200, damaged, type, -1, "gzip");
        break;
    }
    case Mode::GzipBomb:
        respondStreamed(socket, head(200, type, -1, "gzip"), gzipZeros(behaviour.bombBytes));
        break;
    default:
        // Normal lands here. Stall returned earlier, and Delay never reaches answer, because
        // serveFile replaces it with the default behaviour.
        respond(socket, found ? 200 : 404, body, type);
        break;
    }
}

void SourceServer::useOtherCertificate(bool other)
{
    // Applies to connections from now on.
    m_https.setSslConfiguration(other ? m_other : m_matching);
}

// Any method is accepted here. The path is fully decoded, so it matches the keys serveFile uses.
void SourceServer::serveControl(QTcpSocket *socket, const Request &request)
{
    const QUrlQuery query{QString::fromUtf8(request.query)};
    const QString path = query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
    const QString mode = query.queryItemValue(QStringLiteral("mode"));
    const QByteArray command = request.path;

    // Commands that need a path fall through to the 404 when the path is empty.
    if (command == "/behaviour" && !path.isEmpty()) {
        Behaviour b;
        // Modes without a parameter.
        static const std::map<QString, Mode> simpleModes{
            {QStringLiteral("normal"), Mode::Normal},      {QStringLiteral("stall"), Mode::Stall},
            {QStringLiteral("close"), Mode::CloseMidBody}, {QStringLiteral("endless"), Mode::Endless},
            {QStringLiteral("gzip"), Mode::Gzip},          {QStringLiteral("deflate"), Mode::Deflate},
            {QStringLiteral("gzipcut"), Mode::GzipCut},    {QStringLiteral("gzipcorrupt"), Mode::GzipCorrupt},
        };
        // A whole-number parameter within [low, high], or none.
        const auto number = [&query](const char *name, qint64 low, qint64 high) -> std::optional<qint64> {
            bool ok = false;
            // toLongLong fails on an empty, non-numeric or overflowing value, so "code=abc" yields
            // nullopt, as does a value outside the range.
            const qint64 n = query.queryItemValue(QLatin1String(name)).toLongLong(&ok);
            return ok && n >= low && n <= high ? std::optional(n) : std::nullopt;
        };
        const auto refuse = [socket](const QByteArray &why) { respondText(socket, 400, why + '\n'); };
        if (mode == QLatin1String("status")) {
            const auto code = number("code", 100, 999);
            if (!code)
                return refuse("code must be an HTTP status");
            b.mode = Mode::Status;
            b.status = int(*code);
        } else if (mode == QLatin1String("junk")) {
            const auto size = number("size", 0, maxJunk);
            if (!size)
                return refuse("size must be a byte count up to 256 MiB");
            b.mode = Mode::Junk;
            b.junkBytes = *size;
        } else if (mode == QLatin1String("trickle")) {
            const auto interval = number("interval", 1, 60000);
            if (!interval)
                return refuse("interval must be 1 to 60000 ms");
            b.mode = Mode::Trickle;
            b.intervalMs = int(*interval);
        } else if (mode == QLatin1String("gzipbomb")) {
            const auto size = number("size", 0, maxBomb);
            if (!size)
                return refuse("size must be a byte count up to 1 TiB");
            b.mode = Mode::GzipBomb;
            b.bombBytes = *size;
        } else if (mode == QLatin1String("delay")) {
            const auto ms = number("ms", 0, 600000);
            if (!ms)
                return refuse("ms must be 0 to 600000");
            b.mode = Mode::Delay;
            b.delayMs = int(*ms);
        } else if (const auto simple = simpleModes.find(mode); simple != simpleModes.end()) {
            b.mode = simple->second;
        } else {
            return refuse("mode must be normal, stall, close, status, junk, trickle, endless, gzip, deflate, "
                          "gzipcut, gzipcorrupt, gzipbomb or delay");
        }
        // Replaces any earlier behaviour for the path. The path must be the decoded request path,
        // such as "/feed.xml".
        m_behaviour.insert(path, b);
        respondText(socket, 200, "ok\n");
    } else if (command == "/certificate") {
        if (mode != QLatin1String("matching") && mode != QLatin1String("other")) {
            respondText(socket, 400, "mode must be matching or other\n");
            return;
        }
        useOtherCertificate(mode == QLatin1String("other"));
        respondText(socket, 200, "ok\n");
    } else if (command == "/type" && !path.isEmpty()) {
        const QByteArray type = query.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded).toUtf8();
        // CR and LF are rejected so the value cannot add lines to the response head.
        if (type.isEmpty() || type.contains('\r') || type.contains('\n')) {
            respondText(socket, 400, "type must be one header value\n");
            return;
        }
        m_type.insert(path, type);
        respondText(socket, 200, "ok\n");
    } else if (command == "/count" && !path.isEmpty()) {
        // A path that was never requested reports 0.
        respondText(socket, 200, QByteArray::number(m_count.value(path)));
    } else if (command == "/query" && !path.isEmpty()) {
        // The raw query as sent, or empty if none was sent.
        respondText(socket, 200, m_lastQuery.value(path));
    } else if (command == "/reset") {
        // Clears every table and goes back to the matching certificate.
        m_behaviour.clear();
        m_type.clear();
        m_count.clear();
        m_lastQuery.clear();
        useOtherCertificate(false);
        respondText(socket, 200, "ok\n");
    } else {
        respondText(socket, 404, "unknown control request\n");
    }
}
