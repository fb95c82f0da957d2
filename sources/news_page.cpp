#include "news_page.h"

#include "cut.h"
#include "decode.h"
#include "host.h"
#include "json_page.h"
#include "platform/failure.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace 新闻页 {

namespace {
constexpr auto 标题键 = u"\"title\"";
constexpr qsizetype 标题跳过 = 9; // "title":"  to the headline's first character
constexpr auto 标题终点 = u"priority";
constexpr qsizetype 标题回退 = 3; // ","  before priority

constexpr auto 链接键 = u"\"url\"";
constexpr qsizetype 链接跳过 = 7; // "url":"  to the link's first character
constexpr auto 链接终点 = u"html";
constexpr qsizetype 链接回退 = -4; // html belongs to the link
constexpr QChar 值终点 = u'"';     // closes the url's value

// A record's own link: its url when that is an absolute web address. Kept as
// written; a relative one, or one Qt would have to mend, leads nowhere we
// can vouch for.
QString 记录链接(const QJsonValue &url)
{
    if (!url.isString())
        return {};
    const QString text = url.toString();
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return {};
    const QString scheme = parsed.scheme();
    return scheme == u"https" || scheme == u"http" ? text : QString();
}

// The page (its UTF-8 bytes or its text) read by its structure; nothing
// when it is not well-formed.
template<class Page>
std::optional<新闻结果> 按结构读取(Page 页面)
{
    新闻结果 r;
    r.按结构 = true;
    const bool wellFormed = 结构读取::逐项读取(页面, [&r](const QJsonValue &entry) {
        if (r.条目.size() == 条数)
            return;
        const QJsonObject record = entry.toObject();
        const QJsonValue title = record.value(u"title");
        if (title.isString())
            r.条目.append({title.toString(), 记录链接(record.value(u"url"))});
    });
    return wellFormed ? std::optional(r) : std::nullopt;
}

template<class Page>
bool 良构(Page 页面)
{
    return 结构读取::逐项读取(页面, [](const QJsonValue &) {});
}

新闻结果 按扫描读取(QStringView 页面)
{
    const 标题结果 titles = 标题扫描(页面);
    const QStringList links = 链接扫描(页面).链接;
    新闻结果 r;
    r.完整 = titles.完整;
    for (qsizetype i = 0; i < titles.标题.size(); ++i)
        r.条目.append({titles.标题[i], links.value(i)});
    return r;
}

// The start of a body that is not well-formed on which both scans give what
// they give on its whole text (扫描所需文本).
QString 开头文本(QByteArray &&正文, qsizetype 首段)
{
    QByteArray body = std::move(正文);
    {
        格式转换::前缀解码 start(body);
        for (qsizetype want = std::max<qsizetype>(首段, 1); want <= body.size() / 4; want *= 2) {
            const QString &text = start.解码到(want);
            if (start.到底())
                return start.取出文本();
            // A start that closes as a page of its own would be read by its
            // structure, the whole page by the scans.
            if (!标题扫描(text).读到末尾 && !链接扫描(text).读到末尾 && !良构(QStringView(text)))
                return start.取出文本();
        }
    }
    return 格式转换::字节转字符串(std::move(body));
}
} // namespace

QUrl 新闻地址(const QString &主机)
{
    const QUrl url = 页面获取::主机地址(主机, QString::fromUtf16(路径));
    if (url.isEmpty())
        throw morvane::Failure(QStringLiteral("新闻来源设置无效"));
    return url;
}

标题结果 标题扫描(QStringView 页面)
{
    标题结果 r;
    qsizetype from = 1;
    while (r.标题.size() < 条数) {
        const qsizetype key = 标记扫描::查找(页面, 标题键, from);
        if (key == 0) {
            r.读到末尾 = true;
            break;
        }
        const auto cut = 标记扫描::切取于(页面, key, 标题跳过, 标题终点, 标题回退);
        if (!cut.成立()) {
            r.读到末尾 = cut.结束标记位置 == 0;
            r.完整 = false;
            break;
        }
        r.标题 << cut.值;
        from = cut.值起点;
    }
    return r;
}

链接结果 链接扫描(QStringView 页面)
{
    链接结果 r;
    qsizetype from = 1;
    while (r.链接.size() < 条数) {
        const qsizetype key = 标记扫描::查找(页面, 链接键, from);
        if (key == 0) {
            r.读到末尾 = true;
            break;
        }
        const auto cut = 标记扫描::切取于(页面, key, 链接跳过, 链接终点, 链接回退);
        if (cut.结束标记位置 == 0)
            r.读到末尾 = true; // and the entry is empty; the scan goes on
        // A link ends inside its own value. A video entry's url is "" and its
        // address sits under another key further on: the value closes before
        // the next html, and the entry has no link, as one without html after
        // it. The value runs from its start through html, so a " in it is
        // the first one after the value's start.
        r.链接 << (cut.值.contains(值终点) ? QString() : cut.值);
        from = cut.值起点;
    }
    return r;
}

新闻结果 读取新闻(QStringView 页面)
{
    if (auto r = 按结构读取(页面))
        return *std::move(r);
    return 按扫描读取(页面);
}

新闻结果 读取新闻(QByteArray &&正文)
{
    // Only all of a page says it is well-formed. Valid UTF-8 is its own
    // text: read by its structure straight from the bytes, a piece at a
    // time, so a big page is held once; other bytes as the decoder makes
    // them. A page that is not well-formed is read by the scans on as much
    // of its text as they need.
    QByteArray body = std::move(正文);
    if (body.isValidUtf8()) {
        if (auto r = 按结构读取(QByteArrayView(body)))
            return *std::move(r);
    } else if (auto r = 按结构读取(QStringView(格式转换::字节转字符串(body)))) {
        return *std::move(r);
    }
    return 按扫描读取(开头文本(std::move(body), 首段长));
}

QString 扫描所需文本(QByteArray &&正文, qsizetype 首段)
{
    QByteArray body = std::move(正文);
    // Only all of a page says it is well-formed. The text of valid UTF-8 is
    // those bytes again; of other bytes, it is what the decoder makes of them.
    if (body.isValidUtf8()) {
        if (良构(QByteArrayView(body)))
            return 格式转换::字节转字符串(std::move(body));
    } else if (QString whole = 格式转换::字节转字符串(body); 良构(QStringView(whole))) {
        return whole;
    }
    return 开头文本(std::move(body), 首段);
}

} // namespace 新闻页
