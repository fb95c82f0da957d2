// The weather scan over any answer, decoded from bytes as a fetched answer is.

#include "fuzz_check.h"
#include "sources/decode.h"
#include "sources/weather.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static_assert(天气页::项数 == 17);
    const QString page = 格式转换::字节转字符串(fuzz::bytes(data, size).toByteArray());

    const 天气页::扫描结果 r = 天气页::扫描(page);
    // Either all seventeen values, or a failure after those before it.
    FUZZ_CHECK(r.已取项数 >= 0 && r.已取项数 <= 天气页::项数);
    FUZZ_CHECK(r.完整() == (r.已取项数 == 天气页::项数));
    FUZZ_CHECK(!r.失败 || !r.失败->isEmpty());
    for (int i = 0; i < 天气页::项数; ++i) {
        const auto &value = 天气页::按序字段(r.字段, i);
        // The values cut are there, in scan order, those after a failure are not.
        FUZZ_CHECK(value.has_value() == (i < r.已取项数));
        // Every value is text of the answer.
        if (value)
            FUZZ_CHECK(page.contains(*value));
    }
    if (r.字段.updatetime)
        FUZZ_CHECK(page.contains(*r.字段.updatetime));
    return 0;
}
