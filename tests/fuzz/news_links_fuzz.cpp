// The link scan over any page, decoded from bytes as a fetched page is.

#include "fuzz_check.h"
#include "sources/decode.h"
#include "sources/news_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    const QString page = 格式转换::字节转字符串(body);
    const QStringList links = 新闻页::链接扫描(page).链接;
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
    // A start of the page on which the scan did not read to the end gives
    // the whole page's result, and so does the text the news step keeps.
    格式转换::前缀解码 start(body);
    for (const size_t cut : {size / 4, size / 2, size * 3 / 4}) {
        const QString &text = start.解码到(qsizetype(cut));
        FUZZ_CHECK(page.startsWith(text));
        const auto s = 新闻页::链接扫描(text);
        if (!s.读到末尾)
            FUZZ_CHECK(s.链接 == links);
    }
    {
        const auto s = 新闻页::链接扫描(新闻页::扫描所需文本(QByteArray(body), 1 + qsizetype(size % 32)));
        FUZZ_CHECK(s.链接 == links);
    }
    return 0;
}
