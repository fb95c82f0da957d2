#include "decode.h"

#include <QStringDecoder>

namespace 格式转换 {

QString 字节转字符串(const QByteArray &字节)
{
    // Stateless: the whole body is one piece, so an unfinished sequence at
    // its end is invalid rather than held back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(字节);
}

} // namespace 格式转换
