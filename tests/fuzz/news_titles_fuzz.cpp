// The headline scan over any page, decoded from bytes as a fetched page is.

#include "fuzz_check.h"
#include "sources/decode.h"
#include "sources/news_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    const QString page = 格式转换::字节转字符串(body);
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
    // A start of the page on which the scan did not read to the end gives
    // the whole page's result, and so does the text the news step keeps.
    格式转换::前缀解码 start(body);
    for (const size_t cut : {size / 4, size / 2, size * 3 / 4}) {
        const QString &text = start.解码到(qsizetype(cut));
        FUZZ_CHECK(page.startsWith(text));
        const auto s = 新闻页::标题扫描(text);
        if (!s.读到末尾)
            FUZZ_CHECK(s.标题 == r.标题 && s.完整 == r.完整);
    }
    {
        const auto s = 新闻页::标题扫描(新闻页::扫描所需文本(QByteArray(body), 1 + qsizetype(size % 32)));
        FUZZ_CHECK(s.标题 == r.标题 && s.完整 == r.完整);
    }
    return 0;
}
