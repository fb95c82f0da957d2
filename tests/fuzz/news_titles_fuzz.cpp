// The headline scan over any page, decoded from bytes as a fetched page is.

#include "fuzz_check.h"
#include "sources/decode.h"
#include "sources/news_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = 格式转换::字节转字符串(fuzz::bytes(data, size).toByteArray());
    const 新闻页::标题结果 r = 新闻页::标题扫描(page);
    FUZZ_CHECK(r.标题.size() <= 新闻页::条数);
    // Every headline is page text, found after its own "title" key.
    qsizetype from = 0;
    for (const QString &title : r.标题) {
        const qsizetype key = page.indexOf(u"\"title\"", from);
        FUZZ_CHECK(key >= 0);
        FUZZ_CHECK(QStringView(page).mid(key + 9).startsWith(title));
        from = key + 9;
    }
    // Fewer than ten only when the keys ran out or a headline had no end.
    if (r.标题.size() < 新闻页::条数 && r.完整)
        FUZZ_CHECK(page.indexOf(u"\"title\"", from) < 0);
    if (!r.完整)
        FUZZ_CHECK(page.indexOf(u"\"title\"", from) >= 0);
    return 0;
}
