// The link scan over any page, decoded from bytes as a fetched page is.

#include "fuzz_check.h"
#include "sources/decode.h"
#include "sources/news_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = 格式转换::字节转字符串(fuzz::bytes(data, size).toByteArray());
    const QStringList links = 新闻页::链接扫描(page);
    FUZZ_CHECK(links.size() <= 新闻页::条数);
    // Every link is page text right after its own "url" key, through html,
    // inside its own value (no closing quote in it); an empty one had no html
    // after it, or its value closed before that html.
    qsizetype from = 0;
    for (const QString &link : links) {
        const qsizetype key = page.indexOf(u"\"url\"", from);
        FUZZ_CHECK(key >= 0);
        if (!link.isEmpty()) {
            FUZZ_CHECK(link.endsWith(u"html"));
            FUZZ_CHECK(!link.contains(u'"'));
            FUZZ_CHECK(QStringView(page).mid(key + 7).startsWith(link));
        } else {
            const qsizetype html = page.indexOf(u"html", key + 7);
            const qsizetype quote = page.indexOf(u'"', key + 7);
            FUZZ_CHECK(html < 0 || (quote >= 0 && quote < html));
        }
        from = key + 7;
    }
    // Fewer than ten only when the keys ran out.
    if (links.size() < 新闻页::条数)
        FUZZ_CHECK(page.indexOf(u"\"url\"", from) < 0);
    return 0;
}
