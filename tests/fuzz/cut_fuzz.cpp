// The key-marker cut with markers, skip, count back and search start taken from
// the input. Input: skip, back, from (one signed byte each), start marker, NUL,
// end marker, NUL, page text (UTF-8, decoded as a fetched page is).

#include "fuzz_check.h"
#include "platform/failure.h"
#include "sources/cut.h"
#include "sources/decode.h"

#include <algorithm>

namespace {

// A plain search to hold 标记扫描::查找 against.
qsizetype plainFind(QStringView text, QStringView marker, qsizetype from)
{
    for (qsizetype i = std::max<qsizetype>(from, 1) - 1; i + marker.size() <= text.size(); ++i)
        if (text.sliced(i, marker.size()) == marker)
            return i + 1;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Reader in(fuzz::bytes(data, size));
    const qsizetype skip = in.smallInt();
    const qsizetype back = in.smallInt();
    const qsizetype from = in.smallInt();
    const QString start = 格式转换::字节转字符串(in.piece().toByteArray());
    const QString end = 格式转换::字节转字符串(in.piece().toByteArray());
    const QString page = 格式转换::字节转字符串(in.rest().toByteArray());

    const qsizetype p = 标记扫描::查找(page, start, from);
    FUZZ_CHECK(p == plainFind(page, start, from));

    const 标记扫描::切取结果 r = 标记扫描::切取(page, start, skip, end, back, from);
    FUZZ_CHECK(r.起始标记位置 == p);
    FUZZ_CHECK(r.值起点 == p + skip);
    FUZZ_CHECK(r.结束标记位置 == plainFind(page, end, r.值起点));
    FUZZ_CHECK(r.长度 == r.结束标记位置 - back - r.值起点);
    if (!r.成立()) {
        FUZZ_CHECK(r.值.isEmpty());
        bool failed = false;
        try {
            r.取值();
        } catch (const morvane::Failure &) {
            failed = true;
        }
        FUZZ_CHECK(failed);
        return 0;
    }
    FUZZ_CHECK(&r.取值() == &r.值);
    if (r.值起点 < 1) {
        FUZZ_CHECK(r.值.isEmpty());
        return 0;
    }
    // n characters from s, fewer where the page ends.
    const qsizetype first = std::min(r.值起点 - 1, page.size());
    const qsizetype count = std::min(r.长度, page.size() - first);
    FUZZ_CHECK(r.值 == QStringView(page).sliced(first, count));
    return 0;
}
