#include "fetch.h"

#include "platform/failure.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <algorithm>
#include <climits>
#include <memory>

namespace 页面获取 {

namespace {

using morvane::Failure;

struct 稍后删除
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

QSslConfiguration 证书配置(const 选项 &设定, const QString &事项)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!设定.ca_file.isEmpty() && !tls.addCaCertificates(设定.ca_file))
        throw Failure(事项 + QStringLiteral("失败：无法读取证书文件 ") + 设定.ca_file);
    return tls;
}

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
    case QNetworkReply::OperationCanceledError: // only the transfer time-out cancels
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
                           || error == QNetworkReply::ProtocolUnknownError
                           || error == QNetworkReply::ProtocolFailure;
    return !transport;
}

} // namespace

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

应答 客户端::获取(const 请求 &请求)
{
    const QString &事项 = 请求.事项;
    QNetworkRequest request(请求.地址);
    request.setSslConfiguration(证书配置(m_选项, 事项));
    // Connections to a host keep the TLS settings they were opened with;
    // after a change of the trusted CAs none of them may be reused.
    if (m_选项.ca_file != m_连接所用CA) {
        m_manager.clearConnectionCache();
        m_连接所用CA = m_选项.ca_file;
    }
    const qint64 limitMs = std::min<qint64>(qint64(std::max(m_选项.超时秒数, 0)) * 1000, INT_MAX);
    request.setTransferTimeout(int(limitMs)); // 0: no limit

    struct 等待期间
    {
        const 等待钩子 &hook;
        explicit 等待期间(const 等待钩子 &h) : hook(h) { if (hook) hook(true); }
        ~等待期间() { if (hook) hook(false); }
    } waiting(m_等待);
    QEventLoop loop;
    bool tlsRejected = false;
    std::unique_ptr<QNetworkReply, 稍后删除> reply(m_manager.get(request));
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, &loop, [&tlsRejected] { tlsRejected = true; });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!完整应答(*reply, status))
        throw Failure(事项 + QStringLiteral("失败：") + 原因(reply->error(), tlsRejected));
    return {status, reply->readAll()};
}

} // namespace 页面获取
