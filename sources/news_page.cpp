#include "news_page.h"

#include "cut.h"
#include "host.h"
#include "platform/failure.h"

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
constexpr auto 值终点 = u"\"";    // closes the url's value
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
        if (key == 0)
            break;
        const auto cut = 标记扫描::切取于(页面, key, 标题跳过, 标题终点, 标题回退);
        if (!cut.成立()) {
            r.完整 = false;
            break;
        }
        r.标题 << cut.值;
        from = cut.值起点;
    }
    return r;
}

QStringList 链接扫描(QStringView 页面)
{
    QStringList links;
    qsizetype from = 1;
    while (links.size() < 条数) {
        const qsizetype key = 标记扫描::查找(页面, 链接键, from);
        if (key == 0)
            break;
        const auto cut = 标记扫描::切取于(页面, key, 链接跳过, 链接终点, 链接回退);
        // A link ends inside its own value. A video entry's url is "" and its
        // address sits under another key further on: the value closes before
        // the next html, and the entry has no link, as one without html after it.
        const qsizetype close = 标记扫描::查找(页面, 值终点, cut.值起点);
        const bool 值内 = close == 0 || close > cut.结束标记位置;
        links << (值内 ? cut.值 : QString()); // empty also when no html follows
        from = cut.值起点;
    }
    return links;
}

} // namespace 新闻页
