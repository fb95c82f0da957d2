#include "decode.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace 格式转换 {

namespace {

QString 解码(QByteArrayView 字节)
{
    // Stateless: the whole body is one piece, so an unfinished sequence at
    // its end is invalid rather than held back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(字节);
}

// Pieces of a big body; a smaller one is decoded in one go.
constexpr qsizetype 段长 = qsizetype(256) << 10;

bool 是ASCII(char c)
{
    return uchar(c) < 0x80;
}

} // namespace

QString 字节转字符串(const QByteArray &字节)
{
    return 解码(字节);
}

QString 字节转字符串(QByteArray &&字节)
{
    QByteArray bytes = std::move(字节);
    // Shared bytes would be copied by the first cut.
    if (bytes.size() <= 段长 || !bytes.isDetached())
        return 解码(bytes);
    // From the end, a piece at a time, into the end of a text with room for
    // one unit per byte (no byte gives more); each piece's bytes are given
    // back once it is decoded, and the room the text does not need is never
    // touched. A piece starts at an ASCII byte: that is a character of its
    // own and no sequence runs across it, so each piece decodes to its share
    // of the whole text (and only the first can start with a byte-order mark).
    QString text(bytes.size(), Qt::Uninitialized);
    qsizetype start = text.size(); // the text decoded so far is text[start, end)
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    while (!bytes.isEmpty()) {
        qsizetype cut = std::max<qsizetype>(bytes.size() - 段长, 0);
        while (cut > 0 && !是ASCII(bytes.at(cut)))
            --cut;
        const QByteArrayView piece = QByteArrayView(bytes).sliced(cut);
        QChar *const room = text.data() + start - piece.size();
        const qsizetype made = decoder.appendToBuffer(room, piece) - room;
        std::memmove(room + piece.size() - made, room, size_t(made) * sizeof(QChar));
        start -= made;
        bytes.truncate(cut);
        bytes.squeeze();
    }
    text.remove(0, start);
    return text;
}

const QString &前缀解码::解码到(qsizetype 字节数)
{
    qsizetype cut = std::clamp(字节数, m_已解码, m_字节.size());
    while (cut < m_字节.size() && !是ASCII(m_字节.at(cut)))
        ++cut;
    if (cut > m_已解码) {
        // Stateless, as for the whole body: every piece but the first starts
        // with an ASCII byte, so only the first can start with a byte-order mark.
        m_文本 += 解码(m_字节.sliced(m_已解码, cut - m_已解码));
        m_已解码 = cut;
    }
    return m_文本;
}

} // namespace 格式转换
