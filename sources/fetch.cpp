#include "fetch.h"

#include "platform/failure.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include <zlib.h>

namespace 页面获取 {

namespace {

using morvane::Failure;

struct 稍后删除
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// The certificates of a ca_file, or none when it cannot be read as one. Only
// a regular file of a sensible size is read: a FIFO would block, a device
// like /dev/zero would never end, and Qt, given a path that is no file,
// walks through the whole folder around it looking for one.
QList<QSslCertificate> 读取证书(const QString &文件)
{
    const QFileInfo info(文件);
    if (!info.isFile() || info.size() > 证书文件上限)
        return {};
    QFile file(文件);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pem = file.read(证书文件上限 + 1);
    if (pem.size() > 证书文件上限)
        return {};
    return QSslCertificate::fromData(pem, QSsl::Pem);
}

QSslConfiguration 证书配置(const 选项 &设定, const QString &事项)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!设定.ca_file.isEmpty()) {
        const QList<QSslCertificate> cas = 读取证书(设定.ca_file);
        if (cas.isEmpty())
            throw Failure(事项 + QStringLiteral("失败：无法读取证书文件 ") + 设定.ca_file);
        tls.addCaCertificates(cas);
    }
    return tls;
}

// The body as it arrives, decoded by its Content-Encoding and held to the
// cap. Qt is asked not to decompress (we send Accept-Encoding ourselves), so
// the cap counts what the body becomes, a bomb stops at the cap, and a
// compressed stream that does not reach its end is seen.
class 正文接收
{
public:
    enum class 情况 { 正常, 过大, 损坏, 编码未知 };

    explicit 正文接收(qint64 上限) : m_上限(上限) {}
    ~正文接收()
    {
        if (m_解压)
            inflateEnd(&m_z);
    }
    正文接收(const 正文接收 &) = delete;
    正文接收 &operator=(const 正文接收 &) = delete;

    // Told the answer's Content-Encoding and Content-Length (-1: none)
    // before its first bytes.
    void 编码(const QByteArray &contentEncoding, qint64 contentLength)
    {
        const QByteArray name = contentEncoding.trimmed().toLower();
        if (name.isEmpty() || name == "identity") {
            // The body in one block from the start: grown step by step, it
            // would leave the blocks it grew out of behind.
            if (contentLength > 0)
                m_正文.reserve(qsizetype(std::min(contentLength, m_上限)));
            return;
        }
        if (name != "gzip" && name != "x-gzip" && name != "deflate") {
            m_情况 = 情况::编码未知;
            return;
        }
        // 15 + 32: a gzip or a zlib header, whichever comes; HTTP's deflate
        // is the zlib format.
        m_解压 = inflateInit2(&m_z, 15 + 32) == Z_OK;
        if (!m_解压)
            m_情况 = 情况::损坏;
    }

    // Takes the next bytes; false once the body cannot be kept.
    bool 接收(QByteArrayView bytes)
    {
        if (m_情况 != 情况::正常)
            return false;
        if (!m_解压) {
            if (bytes.size() > m_上限 - m_正文.size())
                return 失败(情况::过大);
            m_正文 += bytes;
            return true;
        }
        m_有输入 = m_有输入 || !bytes.isEmpty();
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
        m_z.avail_in = uInt(bytes.size());
        for (;;) {
            if (m_流结束) {
                if (m_z.avail_in == 0)
                    break;
                // Another gzip member may follow; anything else is damage.
                if (inflateReset(&m_z) != Z_OK)
                    return 失败(情况::损坏);
                m_流结束 = false;
            }
            // A piece at a time, so a bomb is stopped within a piece of the cap.
            char piece[64 * 1024];
            m_z.next_out = reinterpret_cast<Bytef *>(piece);
            m_z.avail_out = sizeof piece;
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            if (rc == Z_BUF_ERROR && m_z.avail_in == 0)
                break; // all taken, nothing pending: the next bytes go on
            if (rc != Z_OK && rc != Z_STREAM_END)
                return 失败(情况::损坏);
            const qsizetype made = qsizetype(sizeof piece - m_z.avail_out);
            if (made > m_上限 - m_正文.size())
                return 失败(情况::过大);
            m_正文.append(piece, made);
            m_流结束 = rc == Z_STREAM_END;
            // A full piece may leave more output pending inside zlib.
            if (m_z.avail_in == 0 && m_z.avail_out != 0)
                break;
        }
        return true;
    }

    // After the last bytes: whether the body is whole (a compressed one
    // must have reached the end of its stream; an empty one has no stream).
    情况 结果() const
    {
        if (m_情况 == 情况::正常 && m_解压 && m_有输入 && !m_流结束)
            return 情况::损坏;
        return m_情况;
    }
    QByteArray 取出() { return std::move(m_正文); }

private:
    bool 失败(情况 why)
    {
        m_情况 = why;
        m_正文 = QByteArray();
        return false;
    }

    const qint64 m_上限;
    QByteArray m_正文;
    情况 m_情况 = 情况::正常;
    z_stream m_z{};
    bool m_解压 = false;
    bool m_有输入 = false;
    bool m_流结束 = false;
};

// A few words for the user. QNetworkReply::errorString() is not used: it
// may quote the URL, and with it a key in the query.
QString 原因(QNetworkReply::NetworkError error, bool tlsRejected)
{
    if (tlsRejected)
        return QStringLiteral("证书校验失败");
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("连接被拒绝");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("连接中断");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("连接超时");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("安全连接失败");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("网络不可用");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("重定向无效");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("代理服务器错误");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("不支持的地址");
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("应答无效");
    default:
        return QStringLiteral("网络错误（%1）").arg(int(error));
    }
}

// Whether the reply is an HTTP answer with its whole body: any status
// counts, but a transfer that broke off does not.
bool 完整应答(const QNetworkReply &reply, int status)
{
    if (status <= 0)
        return false;
    const int error = reply.error();
    const bool transport = (error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError)
                           || error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
    return !transport;
}

// Tells the waiting hook while it lives.
struct 等待期间
{
    const 等待钩子 &hook;
    explicit 等待期间(const 等待钩子 &h) : hook(h)
    {
        if (hook)
            hook(true);
    }
    ~等待期间()
    {
        if (hook)
            hook(false);
    }
};

Failure 失败(const 请求 &请求, const QString &why)
{
    return Failure(请求.事项 + QStringLiteral("失败：") + why);
}

} // namespace

先行请求::先行请求(请求 请求, 选项 选项) : m_请求(std::move(请求)), m_选项(std::move(选项)) {}

void 先行请求::运行()
{
    客户端 client;
    client.设定(m_选项);
    QObject here; // of this thread: 中止 reaches the client through it
    {
        const std::lock_guard lock(m_锁);
        if (m_已中止)
            client.中止();
        m_客户端 = &client;
        m_客户端线程 = &here;
    }
    应答 answer;
    std::exception_ptr failure;
    try {
        answer = client.获取(m_请求);
    } catch (...) {
        failure = std::current_exception();
    }
    const std::lock_guard lock(m_锁);
    m_客户端 = nullptr;
    m_客户端线程 = nullptr;
    m_应答 = std::move(answer);
    m_失败 = failure;
    m_完成 = true;
    if (m_等待)
        QMetaObject::invokeMethod(m_等待, &QEventLoop::quit, Qt::QueuedConnection);
}

void 先行请求::中止()
{
    const std::lock_guard lock(m_锁);
    m_已中止 = true;
    if (m_客户端线程) {
        客户端 *client = m_客户端;
        QMetaObject::invokeMethod(
            m_客户端线程, [client] { client->中止(); }, Qt::QueuedConnection);
    }
    if (m_等待)
        QMetaObject::invokeMethod(m_等待, &QEventLoop::quit, Qt::QueuedConnection);
}

bool 先行请求::对应(const 请求 &请求, const 选项 &选项) const
{
    return 请求.地址 == m_请求.地址 && 请求.事项 == m_请求.事项 && 请求.上限 == m_请求.上限
           && 选项.超时秒数 == m_选项.超时秒数 && 选项.ca_file == m_选项.ca_file;
}

客户端::客户端() = default;

客户端::~客户端()
{
    // The manager's connections close while the application still exists.
    m_manager.clearConnectionCache();
}

void 客户端::设定(const 选项 &选项)
{
    m_选项 = 选项;
}

void 客户端::设置等待钩子(等待钩子 钩子)
{
    m_等待 = std::move(钩子);
}

获取函数 客户端::函数()
{
    return [this](const 请求 &r) { return 获取(r); };
}

void 客户端::中止()
{
    m_已中止 = true;
    if (m_当前)
        m_当前->abort();
    if (m_当前先行)
        m_当前先行->中止();
}

应答 客户端::取(先行请求 &先行, const 请求 &请求)
{
    {
        const std::lock_guard lock(先行.m_锁);
        const bool mine = !先行.m_已取 && 先行.对应(请求, m_选项);
        先行.m_已取 = true;
        if (!mine)
            return 获取(请求);
    }
    if (m_已中止) {
        先行.中止();
        throw 失败(请求, QStringLiteral("已取消"));
    }
    std::unique_lock lock(先行.m_锁);
    if (!先行.m_完成) {
        QEventLoop loop;
        先行.m_等待 = &loop;
        lock.unlock();
        {
            const 等待期间 waiting(m_等待);
            m_当前先行 = &先行;
            loop.exec(); // ended by the worker, by 中止 or by the application quitting
            m_当前先行 = nullptr;
        }
        lock.lock();
        先行.m_等待 = nullptr;
    }
    const bool done = 先行.m_完成;
    lock.unlock();
    if (!done)
        先行.中止();
    if (m_已中止 || !done)
        throw 失败(请求, QStringLiteral("已取消"));
    if (先行.m_失败)
        std::rethrow_exception(先行.m_失败);
    return std::move(先行.m_应答);
}

应答 客户端::获取(const 请求 &请求)
{
    const auto failure = [&请求](const QString &why) { return 失败(请求, why); };
    if (m_已中止)
        throw failure(QStringLiteral("已取消"));

    QNetworkRequest request(请求.地址);
    request.setSslConfiguration(证书配置(m_选项, 请求.事项));
    // Connections to a host keep the TLS settings they were opened with;
    // after a change of the trusted CAs none of them may be reused.
    if (m_选项.ca_file != m_连接所用CA) {
        m_manager.clearConnectionCache();
        m_连接所用CA = m_选项.ca_file;
    }
    // Said by us, so Qt hands over the body as sent and 正文接收 decodes it.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");

    const 等待期间 waiting(m_等待);

    // Why the request was ended before its answer was whole; empty: the
    // body says why.
    std::optional<QString> ended;
    正文接收 body(请求.上限);
    QEventLoop loop;
    bool tlsRejected = false;
    std::unique_ptr<QNetworkReply, 稍后删除> reply(m_manager.get(request));
    const QPointer<QNetworkReply> outer = std::exchange(m_当前, reply.get());
    const auto end = [&](const QString &why) {
        if (!ended)
            ended = why;
        reply->abort();
    };
    bool encodingKnown = false;
    // Read through one small buffer, so a big body leaves no trail of
    // blocks behind.
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    const auto take = [&] {
        if (!encodingKnown) {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            body.编码(reply->rawHeader("Content-Encoding"), length.isValid() ? length.toLongLong() : -1);
            encodingKnown = true;
        }
        for (;;) {
            const qint64 n = reply->read(piece.data(), piece.size());
            if (n <= 0)
                return true;
            if (!body.接收(QByteArrayView(piece.constData(), n)))
                return false;
        }
    };
    // Qt keeps no more than this much of the body unread; it is read as it
    // comes, so nothing piles up.
    reply->setReadBufferSize(256 * 1024);
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, &loop, [&tlsRejected] { tlsRejected = true; });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (!take())
            end(QString());
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The limit holds for the whole request: connecting, TLS, the head and
    // every byte of the body, however slowly they come.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { end(QStringLiteral("连接超时")); });
    if (m_选项.超时秒数 > 0)
        deadline.start(int(std::min<qint64>(qint64(m_选项.超时秒数) * 1000, INT_MAX)));
    // Every event is served, also what Qt counts as user input: a close of
    // the window is one. Keeping clicks and keys out is the owner's part
    // (the window does it through the waiting hook).
    if (!reply->isFinished())
        loop.exec();
    m_当前 = outer;
    if (!reply->isFinished()) // the application quits and ended the wait
        end(QStringLiteral("已取消"));
    if (m_已中止)
        throw failure(QStringLiteral("已取消"));
    if (ended && !ended->isEmpty())
        throw failure(*ended);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!ended && !完整应答(*reply, status))
        throw failure(原因(reply->error(), tlsRejected));
    if (!ended)
        take();
    switch (body.结果()) {
    case 正文接收::情况::正常:
        return {status, body.取出()};
    case 正文接收::情况::过大:
        throw failure(QStringLiteral("回答过大"));
    case 正文接收::情况::损坏:
        throw failure(QStringLiteral("连接中断"));
    case 正文接收::情况::编码未知:
        break;
    }
    throw failure(QStringLiteral("应答无效"));
}

} // namespace 页面获取
