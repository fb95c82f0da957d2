#pragma once

// The body of an answer as it arrives, decoded by its Content-Encoding and
// held to the request's cap. The client asks Qt not to decompress (it sends
// Accept-Encoding itself), so the cap counts what the body becomes, a bomb
// stops at the cap, and a compressed stream that does not reach its end is
// seen.

#include <QByteArray>
#include <QByteArrayView>

#include <zlib.h>

namespace 页面获取 {

class 正文接收
{
public:
    enum class 情况 { 正常, 过大, 损坏, 编码未知 };

    explicit 正文接收(qint64 上限) : m_上限(上限) {}
    ~正文接收();
    正文接收(const 正文接收 &) = delete;
    正文接收 &operator=(const 正文接收 &) = delete;

    // Told the answer's Content-Encoding and Content-Length (-1: none)
    // before its first bytes.
    void 编码(const QByteArray &contentEncoding, qint64 contentLength);

    // Takes the next bytes; false once the body cannot be kept.
    bool 接收(QByteArrayView bytes);

    // After the last bytes: whether the body is whole (a compressed one
    // must have reached the end of its stream; an empty one has no stream).
    情况 结果() const;
    QByteArray 取出() { return std::move(m_正文); }

private:
    bool 失败(情况 why);

    const qint64 m_上限;
    QByteArray m_正文;
    情况 m_情况 = 情况::正常;
    z_stream m_z{};
    bool m_解压 = false;
    bool m_有输入 = false;
    bool m_流结束 = false;
};

} // namespace 页面获取
