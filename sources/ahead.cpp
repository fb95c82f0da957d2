#include "sources/ahead.h"

#include <QEventLoop>

namespace 页面获取 {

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

bool 先行请求::领取(const QUrl &地址)
{
    const std::lock_guard lock(m_锁);
    const bool mine = !m_已取 && 地址 == m_请求.地址;
    m_已取 = m_已取 || mine;
    return mine;
}

} // namespace 页面获取
