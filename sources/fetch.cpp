#include "fetch.h"

#include "platform/failure.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QCursor>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>

#include <algorithm>
#include <climits>
#include <memory>

namespace 页面获取 {

namespace {

using morvane::Failure;

// The wait cursor for as long as the object lives.
class 等待光标
{
public:
    等待光标()
        : m_on(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~等待光标()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    等待光标(const 等待光标 &) = delete;
    等待光标 &operator=(const 等待光标 &) = delete;

private:
    bool m_on;
};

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

QUrl 主机地址(const QString &主机, const QString &路径)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(主机, QUrl::StrictMode);
    url.setPath(路径);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    return url;
}

选项 选项::来自设置()
{
    const auto s = 平台::设置::读取();
    选项 o;
    o.超时秒数 = s.timeout_s;
    o.ca_file = s.ca_file;
    return o;
}

namespace {
QPointer<QNetworkAccessManager> g_manager;

// Runs while the application object still exists: the manager's network
// thread must end before it, or that thread closes its sockets after it.
void 关闭网络()
{
    if (g_manager) {
        g_manager->clearConnectionCache();
        delete g_manager;
    }
}
} // namespace

QNetworkAccessManager &网络管理器()
{
    if (!g_manager) {
        if (!QCoreApplication::instance())
            throw Failure(QStringLiteral("内部错误：网络需要应用程序对象"));
        g_manager = new QNetworkAccessManager(QCoreApplication::instance());
        qAddPostRoutine(关闭网络);
    }
    return *g_manager;
}

应答 获取(const QUrl &地址, const QString &事项, const 选项 &设定)
{
    QNetworkRequest request(地址);
    request.setSslConfiguration(证书配置(设定, 事项));
    // Connections to a host keep the TLS settings they were opened with;
    // after a change of the trusted CAs none of them may be reused.
    static QString lastCaFile;
    if (设定.ca_file != lastCaFile) {
        网络管理器().clearConnectionCache();
        lastCaFile = 设定.ca_file;
    }
    const qint64 limitMs = std::min<qint64>(qint64(std::max(设定.超时秒数, 0)) * 1000, INT_MAX);
    request.setTransferTimeout(int(limitMs)); // 0: no limit

    等待光标 cursor;
    QEventLoop loop;
    bool tlsRejected = false;
    std::unique_ptr<QNetworkReply, 稍后删除> reply(网络管理器().get(request));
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
