// The feed reader over any bytes: with no charset from the server, with one
// picked by the input's size, and in small pieces.

#include "fuzz_check.h"
#include "sources/feed.h"

#include <QUrl>

#include <iterator>

namespace {

constexpr const char *字符集[] = {"utf-8",  "GBK",          "gb2312",    "big5",   "iso-8859-1",
                                  "utf-16", "windows-1252", "x-unknown", "GB18030"};

void 检查(const 新闻源::读取结果 &r)
{
    FUZZ_CHECK(!r.编码.isEmpty());
    FUZZ_CHECK(r.各条.size() <= 新闻源::条数);
    if (!r.失败.isEmpty()) {
        FUZZ_CHECK(r.格式.isEmpty() && r.各条.isEmpty());
        return;
    }
    FUZZ_CHECK(r.格式 == u"RSS" || r.格式 == u"Atom");
    for (const auto &item : r.各条) {
        // One line, tidied: tidying again changes nothing; no control
        // character XML could not hold.
        FUZZ_CHECK(新闻源::整理标题(item.标题) == item.标题);
        for (const QChar c : item.标题)
            FUZZ_CHECK(c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() > 0x9F));
        // A link is absolute http or https, and written as QUrl writes it.
        if (item.链接.isEmpty())
            continue;
        FUZZ_CHECK(item.链接.startsWith(u"http://") || item.链接.startsWith(u"https://"));
        const QUrl url(item.链接, QUrl::StrictMode);
        FUZZ_CHECK(url.isValid() && !url.host().isEmpty());
        FUZZ_CHECK(url.toString(QUrl::FullyEncoded) == item.链接);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView body = fuzz::bytes(data, size);
    static const QUrl 源(QStringLiteral("https://feeds.example/zh/rss.xml"));

    const 新闻源::读取结果 plain = 新闻源::读取(body, {}, 源);
    检查(plain);
    检查(新闻源::读取(body, 字符集[size % std::size(字符集)], 源));
    // The same bytes, the same result, whatever size the pieces they are
    // read in.
    const 新闻源::读取结果 again = 新闻源::读取(body, {}, 源, qsizetype(1 + size % 97));
    FUZZ_CHECK(again.各条 == plain.各条 && again.格式 == plain.格式 && again.失败 == plain.失败
               && again.完整 == plain.完整);

    // HTML as text never grows: a reference is no longer than what it
    // stands for, a tag at most one blank.
    const QString text = QString::fromUtf8(body);
    FUZZ_CHECK(新闻源::HTML转文本(text).size() <= text.size());
    return 0;
}
