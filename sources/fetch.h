#pragma once

// The blocking HTTPS request that every online source uses: a GET for the
// news page, the weather answer, the database files; a POST for the chats
// the report is posted to.
//
//     页面获取::客户端 网络;                     // owned by the program
//     网络.设定({设定.timeout_s, 设定.ca_file});   // once per action
//     const auto 应答 = 网络.获取({url, QStringLiteral("天气请求"), 1 << 20});
//
// Steps take a 获取函数 instead of the client, so their logic can be run
// against a stand-in. While a request waits, the event loop runs (the window
// keeps painting and hears a close) and the waiting hook is told; keeping
// the user's clicks and keys out meanwhile is up to the owner.
// Certificates are always verified, against the system's store plus ca_file.
// The body is read as it comes and decompressed here (gzip, deflate), so
// neither a slow nor an endless nor a compressed answer can hold the program
// longer than the time limit or take more memory than the request's cap.

#include "platform/settings.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <utility>

#include <functional>
#include <memory>

class QEventLoop;
class QObject;

namespace 页面获取 {

struct 应答
{
    应答() = default;
    应答(int 状态码, QByteArray 正文, QList<std::pair<QByteArray, QByteArray>> 头 = {})
        : 状态码(状态码), 正文(std::move(正文)), 头(std::move(头))
    {
    }

    int 状态码 = 0;  // the HTTP status, e.g. 200 or 404
    QByteArray 正文; // the whole body, whatever the status
    // The answer's headers as they came, in order (Retry-After,
    // Content-Type, ...).
    QList<std::pair<QByteArray, QByteArray>> 头;

    // The value of the first header of that name (any case); empty when
    // there is none.
    QByteArray 头值(QByteArrayView 名称) const;
};

struct 请求
{
    // Every request names its cap: what is too big depends on what is asked.
    请求(QUrl 地址, QString 事项, qint64 上限) : 地址(std::move(地址)), 事项(std::move(事项)), 上限(上限) {}

    QUrl 地址;
    QString 事项; // what is asked for, for messages: "新闻请求", "天气请求", ...
    qint64 上限;  // the most body bytes accepted, counted after decompression

    // Anything but GET sends 正文 with 内容类型, and a redirect of it is
    // not followed: its 3xx is the answer.
    QByteArray 方法 = QByteArrayLiteral("GET");
    QByteArray 正文;
    QByteArray 内容类型;
    QList<std::pair<QByteArray, QByteArray>> 附加头;
    // The limit of this request alone, in milliseconds, instead of the
    // client's; 0: the client's. For a caller that shares one limit among
    // several requests.
    qint64 限时毫秒 = 0;
};

struct 选项
{
    // The limit of a whole request, from connecting to the body's last
    // byte; 0: none.
    int 超时秒数 = 平台::默认超时秒数;
    QString ca_file; // extra trusted CA certificates (PEM); empty: none
};

// One request. An HTTP answer of any status is returned with its body and
// headers (a 3xx of a POST too). No connection, an unknown host, a
// certificate that does not check out, the time limit, a body cut short or
// not decompressing to its end, a body over the cap, or a client told to
// stop is a failure (morvane::Failure) whose message is 事项 + "失败：" + a
// few words, e.g. "新闻请求失败：连接超时", "…：回答过大", "…：连接中断",
// "…：已取消". Nothing of a failed request is
// kept. The message never holds the URL, so a key in its query stays private.
using 获取函数 = std::function<应答(const 请求 &)>;

// Told true when a request starts to wait and false when it is over.
using 等待钩子 = std::function<void(bool 等待中)>;

class 先行请求;

// The network access of a run: one manager, so connections and TLS sessions
// are reused from one request to the next.
class 客户端
{
public:
    客户端();
    ~客户端();
    客户端(const 客户端 &) = delete;
    客户端 &operator=(const 客户端 &) = delete;

    // For the requests from now on.
    void 设定(const 选项 &选项);
    void 设置等待钩子(等待钩子 钩子);

    应答 获取(const 请求 &请求);
    // 获取 of this client, for the steps; valid as long as the client lives.
    // With a request issued ahead (先行请求), the first request for its
    // address is its answer, waited for as 获取 waits for its own (the event
    // loop runs, the waiting hook is told, 中止 ends it); every other request
    // is asked by this client.
    获取函数 函数(std::shared_ptr<先行请求> 先行 = {});

    // Ends the request being waited for, if any, and every later one, at
    // once with "…失败：已取消". For a program that is closing.
    void 中止();

private:
    应答 等待(先行请求 &先行, const 请求 &请求);

    QNetworkAccessManager m_manager;
    选项 m_选项;
    QString m_连接所用CA; // the ca_file the cached connections were opened with
    等待钩子 m_等待;
    bool m_已中止 = false;
    QPointer<QNetworkReply> m_当前; // the request being waited for
    先行请求 *m_当前先行 = nullptr; // or the one issued ahead
};

} // namespace 页面获取
