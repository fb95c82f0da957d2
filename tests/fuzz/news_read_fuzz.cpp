// The news page read as the news step reads it, over any page decoded from
// bytes as a fetched page is: a well-formed page gives what a plain walk of
// Qt's document gives, any other page the scans' headlines with their links,
// and the text the news step keeps gives the whole page's result.

#include "fuzz_check.h"
#include "sources/decode.h"
#include "sources/news_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <optional>

namespace {

// The page as JSON, or as JSON inside a callback name( ... ), blanks around
// and an optional semicolon after.
std::optional<QJsonDocument> 参考文档(const QString &page)
{
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(page.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError)
        return doc;
    static const QRegularExpression callback(
        QStringLiteral(R"(^\x{FEFF}?[ \t\n\r]*[A-Za-z_$][A-Za-z0-9_$.]*[ \t\n\r]*\((.*)\)[ \t\n\r]*;?[ \t\n\r]*$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = callback.match(page);
    if (!m.hasMatch())
        return std::nullopt;
    doc = QJsonDocument::fromJson(m.captured(1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc;
}

// The list's records with a string title, the first ten, each with its url
// when that is an absolute http(s) address.
QList<新闻页::新闻条目> 参考条目(const QJsonDocument &doc)
{
    QJsonArray list;
    if (doc.isArray())
        list = doc.array();
    else if (doc.object().size() == 1)
        list = doc.object().begin()->toArray();
    QList<新闻页::新闻条目> out;
    for (qsizetype i = 0; i < list.size() && out.size() < 新闻页::条数; ++i) {
        const QJsonObject record = list.at(i).toObject();
        if (!record.value(QStringLiteral("title")).isString())
            continue;
        QString link;
        if (record.value(QStringLiteral("url")).isString()) {
            link = record.value(QStringLiteral("url")).toString();
            const QUrl url(link, QUrl::StrictMode);
            if (!url.isValid() || url.host().isEmpty()
                || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
                link.clear();
        }
        out.append({record.value(QStringLiteral("title")).toString(), link});
    }
    return out;
}

void 检查(const QByteArray &body, size_t seed)
{
    const QString page = 格式转换::字节转字符串(body);
    const 新闻页::新闻结果 r = 新闻页::读取新闻(page);
    FUZZ_CHECK(r.条目.size() <= 新闻页::条数);
    if (const auto doc = 参考文档(page)) {
        FUZZ_CHECK(r.按结构 && r.完整);
        FUZZ_CHECK(r.条目 == 参考条目(*doc));
    } else {
        FUZZ_CHECK(!r.按结构);
        const 新闻页::标题结果 titles = 新闻页::标题扫描(page);
        const QStringList links = 新闻页::链接扫描(page).链接;
        FUZZ_CHECK(r.完整 == titles.完整);
        FUZZ_CHECK(r.条目.size() == titles.标题.size());
        for (qsizetype i = 0; i < r.条目.size(); ++i)
            FUZZ_CHECK(r.条目[i].标题 == titles.标题[i] && r.条目[i].链接 == links.value(i));
    }
    // The text the news step keeps: all of a well-formed page, and the same
    // result on any page.
    const QString kept = 新闻页::扫描所需文本(QByteArray(body), 1 + qsizetype(seed % 32));
    FUZZ_CHECK(page.startsWith(kept));
    const 新闻页::新闻结果 s = 新闻页::读取新闻(kept);
    FUZZ_CHECK(s.条目 == r.条目 && s.按结构 == r.按结构 && s.完整 == r.完整);
    if (r.按结构)
        FUZZ_CHECK(kept.size() == page.size());
    // The bytes as the news step reads them: the same.
    const 新闻页::新闻结果 b = 新闻页::读取新闻(QByteArray(body));
    FUZZ_CHECK(b.条目 == r.条目 && b.按结构 == r.按结构 && b.完整 == r.完整);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    检查(body, size);
    // A well-formed input once more in a callback, as the channel sends it.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError)
        检查("cb(" + doc.toJson(QJsonDocument::Compact) + ");", size / 2);
    return 0;
}
