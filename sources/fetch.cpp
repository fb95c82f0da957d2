#include "sources/fetch.h"

#include "platform/failure.h"
#include "sources/ahead.h"
#include "sources/body.h"
#include "sources/certificates.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

namespace 页面获取 {

namespace {

using morvane::Failure;

struct 稍后删除
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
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

QByteArray 应答::头值(QByteArrayView 名称) const
{
    for (const auto &[name, value] : 头) {
        if (name.compare(名称, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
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

获取函数 客户端::函数(std::shared_ptr<先行请求> 先行)
{
    if (!先行)
        return [this](const 请求 &r) { return 获取(r); };
    return [this, 先行](const 请求 &r) { return 先行->领取(r.地址) ? 等待(*先行, r) : 获取(r); };
}

void 客户端::中止()
{
    m_已中止 = true;
    if (m_当前)
        m_当前->abort();
    if (m_当前先行)
        m_当前先行->中止();
}

应答 客户端::等待(先行请求 &先行, const 请求 &请求)
{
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
    const std::optional<QSslConfiguration> tls = 证书配置(m_选项.ca_file);
    if (!tls)
        throw failure(QStringLiteral("无法读取证书文件 ") + m_选项.ca_file);
    request.setSslConfiguration(*tls);
    // Connections to a host keep the TLS settings they were opened with;
    // after a change of the trusted CAs none of them may be reused.
    if (m_选项.ca_file != m_连接所用CA) {
        m_manager.clearConnectionCache();
        m_连接所用CA = m_选项.ca_file;
    }
    // Said by us, so Qt hands over the body as sent and 正文接收 decodes it.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    const bool get = 请求.方法 == "GET";
    if (!get) {
        // A body is never sent on to where a redirect points.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!请求.内容类型.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, 请求.内容类型);
    }
    for (const auto &[name, value] : 请求.附加头)
        request.setRawHeader(name, value);

    const 等待期间 waiting(m_等待);

    // Why the request was ended before its answer was whole; empty: the
    // body says why.
    std::optional<QString> ended;
    正文接收 body(请求.上限);
    QEventLoop loop;
    bool tlsRejected = false;
    std::unique_ptr<QNetworkReply, 稍后删除> reply(get ? m_manager.get(request)
                                                       : m_manager.sendCustomRequest(request, 请求.方法, 请求.正文));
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
    const qint64 limit = 请求.限时毫秒 > 0 ? 请求.限时毫秒 : qint64(m_选项.超时秒数) * 1000;
    if (limit > 0)
        deadline.start(int(std::min<qint64>(limit, INT_MAX)));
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
    case 正文接收::情况::正常: {
        应答 answer(status, body.取出());
        for (const auto &[name, value] : reply->rawHeaderPairs())
            answer.头.append({name, value});
        return answer;
    }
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
