#pragma once

// A GET issued ahead of its need on another thread (a worker's, while the
// main thread builds the window), whose answer the client hands to the first
// request for the same address (客户端::函数). The worker runs it as
// 客户端::获取 runs any request: the same checks, cap and time limit (counted
// from its start there), the same failures, which reach the taker as they
// would have reached it.

#include "sources/fetch.h"

#include <QObject>

#include <exception>
#include <mutex>

class QEventLoop;

namespace 页面获取 {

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
    // Whether this is the first request for the address asked ahead; it
    // is then this one's to take, and no later request's.
    bool 领取(const QUrl &地址);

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

} // namespace 页面获取
