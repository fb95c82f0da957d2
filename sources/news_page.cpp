#include "news_page.h"

#include "cut.h"
#include "decode.h"
#include "host.h"
#include "platform/failure.h"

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

QString 扫描所需文本(QByteArray &&正文, qsizetype 首段)
{
    QByteArray body = std::move(正文);
    {
        格式转换::前缀解码 start(body);
        for (qsizetype want = std::max<qsizetype>(首段, 1); want <= body.size() / 4; want *= 2) {
            const QString &text = start.解码到(want);
            if (start.到底() || (!标题扫描(text).读到末尾 && !链接扫描(text).读到末尾))
                return start.取出文本();
        }
    }
    return 格式转换::字节转字符串(std::move(body));
}

} // namespace 新闻页
