// The weather scan over any answer, decoded from bytes as a fetched answer is.

#include "fuzz_check.h"
#include "sources/decode.h"
#include "sources/weather.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// What a JSON string whose body is 文字 stands for; nothing when 文字 is no
// well-formed body (an unescaped quote, a stray backslash).
std::optional<QString> 字符串体(const QString &文字)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[\"" + 文字.toUtf8() + "\"]", &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc.array().at(0).toString();
}

} // namespace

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
        // Every value is text of the answer: cut, or read by the structure
        // with its escapes as written.
        if (value)
            FUZZ_CHECK(page.contains(*value));
    }
    if (r.字段.updatetime)
        FUZZ_CHECK(page.contains(*r.字段.updatetime));

    // Read by the structure: all seventeen, each the body of a JSON string of
    // the answer as written (so text of the answer, escapes and all; only a
    // body without a backslash means itself), and the scan is then complete.
    if (const auto f = 天气页::按结构读取(page)) {
        FUZZ_CHECK(r.完整());
        for (int i = 0; i < 天气页::项数; ++i) {
            const auto &value = 天气页::按序字段(*f, i);
            FUZZ_CHECK(value && page.contains(*value));
            const auto meant = 字符串体(*value);
            FUZZ_CHECK(meant);
            FUZZ_CHECK(value->contains(u'\\') || *meant == *value);
        }
        if (f->updatetime)
            FUZZ_CHECK(page.contains(*f->updatetime) && 字符串体(*f->updatetime));
    }
    return 0;
}
