#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>

namespace 格式转换 {

// A fetched body as page text: UTF-8 to UTF-16. A leading byte-order mark
// stays as U+FEFF, NUL bytes stay as U+0000, an empty body gives the empty
// text. Never fails: every byte that is not part of a valid UTF-8 sequence
// (stray continuation bytes, overlong forms, encoded surrogates, a sequence
// cut short at the end) becomes one U+FFFD.
QString 字节转字符串(const QByteArray &字节);

// The same text from a body that is no longer needed: a big one is decoded
// from its end a piece at a time, each piece's bytes freed once decoded, so
// the whole body and the whole text are never held together.
QString 字节转字符串(QByteArray &&字节);

// A body decoded from its start, only as far as asked. Each step stops
// before an ASCII byte (or at the end), where no sequence runs across, so the
// text so far is always the start of 字节转字符串's text of the whole body,
// and the bytes after it are never read. The body must outlive this.
class 前缀解码
{
public:
    explicit 前缀解码(QByteArrayView 字节) : m_字节(字节) {}

    // Decodes on to the first ASCII byte at or after 字节数 (to the end when
    // there is none, or the body is shorter); returns the text so far.
    const QString &解码到(qsizetype 字节数);
    const QString &文本() const { return m_文本; }
    QString 取出文本() { return std::move(m_文本); }
    // Whether the whole body is decoded: the text is the whole text.
    bool 到底() const { return m_已解码 == m_字节.size(); }

private:
    QByteArrayView m_字节;
    qsizetype m_已解码 = 0; // bytes decoded into m_文本
    QString m_文本;
};

} // namespace 格式转换
