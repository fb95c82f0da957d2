#pragma once

#include <QByteArray>
#include <QString>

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

} // namespace 格式转换
