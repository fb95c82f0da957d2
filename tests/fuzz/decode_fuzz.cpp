// 格式转换::字节转字符串 on any bytes, checked against a plain decoder written
// from the promise in decode.h: valid sequences give their characters, every
// other byte gives one U+FFFD, a BOM and NULs stay.

#include "fuzz_check.h"
#include "sources/decode.h"

#include <QString>

namespace {

// Length of the well-formed sequence at p (1..4), or 0 when the byte there
// starts none. Well-formed as Unicode defines it: no overlong forms, no
// surrogates, nothing above U+10FFFF.
int sequenceAt(const unsigned char *p, qsizetype left, char32_t &c)
{
    const unsigned char b = p[0];
    auto cont = [&](qsizetype i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return i < left && p[i] >= lo && p[i] <= hi;
    };
    if (b < 0x80) {
        c = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF && cont(1)) {
        c = char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF) {
        const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = b == 0xED ? 0x9F : 0xBF;
        if (cont(1, lo, hi) && cont(2)) {
            c = char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            return 3;
        }
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const unsigned char lo = b == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = b == 0xF4 ? 0x8F : 0xBF;
        if (cont(1, lo, hi) && cont(2) && cont(3)) {
            c = char32_t(b & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
            return 4;
        }
    }
    return 0;
}

QString expected(QByteArrayView bytes, bool &valid)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    QString out;
    valid = true;
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t c = 0;
        const int n = sequenceAt(p + i, bytes.size() - i, c);
        if (n == 0) {
            out += QChar(QChar::ReplacementCharacter);
            valid = false;
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(c)) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
        i += n;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = fuzz::bytes(data, size);
    const QString text = 格式转换::字节转字符串(bytes.toByteArray());

    bool valid = false;
    const QString want = expected(bytes, valid);
    if (text != want) {
        std::fprintf(stderr, "input  %s\ngot    %s\nwanted %s\n", bytes.toByteArray().toHex(' ').constData(),
                     QByteArray::fromRawData(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)
                         .toHex(' ')
                         .constData(),
                     QByteArray::fromRawData(reinterpret_cast<const char *>(want.utf16()), want.size() * 2)
                         .toHex(' ')
                         .constData());
    }
    FUZZ_CHECK(text == want);
    FUZZ_CHECK(text.size() <= bytes.size());
    // Valid input comes back byte for byte; anything decoded once decodes to
    // itself again.
    if (valid)
        FUZZ_CHECK(text.toUtf8() == bytes);
    FUZZ_CHECK(格式转换::字节转字符串(text.toUtf8()) == text);
    return 0;
}
