#pragma once

// The blocking HTTPS GET that every online source uses: the news page, the
// weather answer, the database files.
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

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class QEventLoop;
class QObject;

namespace 页面获取 {

struct 应答
{
    int 状态码 = 0;  // the HTTP status, e.g. 200 or 404
    QByteArray 正文; // the whole body, whatever the status
};

struct 请求
{
    // Every request names its cap: what is too big depends on what is asked.
    请求(QUrl 地址, QString 事项, qint64 上限) : 地址(std::move(地址)), 事项(std::move(事项)), 上限(上限) {}

    QUrl 地址;
    QString 事项; // what is asked for, for messages: "新闻请求", "天气请求", ...
    qint64 上限;  // the most body bytes accepted, counted after decompression
};

struct 选项
{
    int 超时秒数 = 60; // the limit of a whole request, from connecting to the
                       // body's last byte; 0: none
    QString ca_file;   // extra trusted CA certificates (PEM); empty: none
};

// The most a ca_file may hold; anything bigger is not a list of CAs.
constexpr qint64 证书文件上限 = 1 << 20;

// One GET. An HTTP answer of any status is returned with its body. No
// connection, an unknown host, a certificate that does not check out, the
// time limit, a body cut short or not decompressing to its end, a body over
// the cap, or a client told to stop is a failure (morvane::Failure) whose
// message is 事项 + "失败：" + a few words, e.g. "新闻请求失败：连接超时",
// "…：回答过大", "…：连接中断", "…：已取消". Nothing of a failed request is
// kept. The message never holds the URL, so a key in its query stays private.
using 获取函数 = std::function<应答(const 请求 &)>;

// Told true when a request starts to wait and false when it is over.
using 等待钩子 = std::function<void(bool 等待中)>;

class 客户端;

// A GET issued ahead of its need on another thread (a worker's, while this
// one builds the window), and taken later by the thread that needs the
// answer (客户端::取). The worker runs it as 客户端::获取 runs any request:
// the same checks, cap and time limit (counted from its start there), the
// same failures, which reach the taker as they would have reached it.
class 先行请求
{
public:
    先行请求(请求 请求, 选项 选项);
    先行请求(const 先行请求 &) = delete;
    先行请求 &operator=(const 先行请求 &) = delete;

    // On the worker thread, once: the GET, with a client of that thread.
    void 运行();
    // Ends the request at once with "…失败：已取消"; from any thread.
    void 中止();

private:
    friend class 客户端;
    bool 对应(const 请求 &请求, const 选项 &选项) const;

    const 请求 m_请求;
    const 选项 m_选项;
    std::mutex m_锁; // guards what follows
    bool m_完成 = false;
    bool m_已中止 = false;
    bool m_已取 = false;
    应答 m_应答;
    std::exception_ptr m_失败;
    客户端 *m_客户端 = nullptr;      // the worker's, while it runs
    QObject *m_客户端线程 = nullptr; // an object of the worker's thread, meanwhile
    QEventLoop *m_等待 = nullptr;    // the taker's, while it waits
};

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
    // The answer of a request issued ahead, when it asked for this one with
    // the options of this client: waits for it as 获取 waits for its own
    // (the event loop runs, the waiting hook is told, 中止 ends it).
    // Otherwise, or once it has been taken, a request of its own.
    应答 取(先行请求 &先行, const 请求 &请求);
    // 获取 of this client, for the steps; valid as long as the client lives.
    获取函数 函数();

    // Ends the request being waited for, if any, and every later one, at
    // once with "…失败：已取消". For a program that is closing.
    void 中止();

private:
    QNetworkAccessManager m_manager;
    选项 m_选项;
    QString m_连接所用CA; // the ca_file the cached connections were opened with
    等待钩子 m_等待;
    bool m_已中止 = false;
    QPointer<QNetworkReply> m_当前; // the request being waited for
    先行请求 *m_当前先行 = nullptr; // or the one issued ahead
};

} // namespace 页面获取
