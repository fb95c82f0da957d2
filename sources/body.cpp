#include "sources/body.h"

#include <algorithm>

namespace 页面获取 {

正文接收::~正文接收()
{
    if (m_解压)
        inflateEnd(&m_z);
}

void 正文接收::编码(const QByteArray &contentEncoding, qint64 contentLength)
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

bool 正文接收::接收(QByteArrayView bytes)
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

正文接收::情况 正文接收::结果() const
{
    if (m_情况 == 情况::正常 && m_解压 && m_有输入 && !m_流结束)
        return 情况::损坏;
    return m_情况;
}

bool 正文接收::失败(情况 why)
{
    m_情况 = why;
    m_正文 = QByteArray();
    return false;
}

} // namespace 页面获取
