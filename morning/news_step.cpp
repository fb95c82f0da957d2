// News headlines and their links.

#include "morning/news_step.h"

#include "platform/failure.h"
#include "sources/news_page.h"

namespace 获取新闻 {

namespace {

// The page of this start, fetched on first use; a failed fetch is a failure
// to that first caller. Later callers get nullptr when there is no page: the
// failure has been reported already.
const QString *取新闻页(新闻页缓存 &页, const 步骤环境 &环境)
{
    if (页.已请求)
        return 页.文本 ? &*页.文本 : nullptr;
    页.已请求 = true;
    const QString &host = 环境.设定.news_host;
    if (host.isEmpty())
        throw morvane::Failure(未设置来源(QStringLiteral("新闻"), 环境.数据夹));
    const 页面获取::请求 request = 新闻请求(host);
    // The body is scanned whatever the status: a page is a page.
    页面获取::应答 answer = 环境.获取(request);
    页.状态码 = answer.状态码;
    // Only as much of the page as the scans read is decoded; a page that
    // needs all of it gives its bytes back as the text comes, so a big page
    // is not held twice.
    页.文本 = 新闻页::扫描所需文本(std::move(answer.正文));
    return &*页.文本;
}

} // namespace

页面获取::请求 新闻请求(const QString &主机)
{
    return {新闻页::新闻地址(主机), QStringLiteral("新闻请求"), 回答上限::新闻页};
}

void 获取链接(早报状态 &状态, 新闻页缓存 &页, const 步骤环境 &环境)
{
    const QString *page = 取新闻页(页, 环境);
    if (!page)
        return;
    const QStringList links = 新闻页::链接扫描(*page).链接;
    // Links the page does not have leave their entries empty.
    for (int i = 0; i < 早报状态::新闻条数; ++i)
        状态.新闻[size_t(i)].链接 = links.value(i);
}

bool 获取标题(早报状态 &状态, 新闻页缓存 &页, const 步骤环境 &环境)
{
    const QString *page = 取新闻页(页, 环境);
    if (!page)
        return false;
    const auto result = 新闻页::标题扫描(*page);
    for (int i = 0; i < 早报状态::新闻条数; ++i)
        状态.新闻[size_t(i)].标题 = result.标题.value(i);
    // A page without a headline brings nothing: the source failed.
    状态.新闻来历 = result.标题.isEmpty() ? 数据来历{} : 数据来历{数据来历::类别::新鲜, 环境.现在()};
    if (!result.完整)
        状态.状态消息 << QStringLiteral("新闻页面不完整，只显示前 %1 条").arg(result.标题.size());
    else if (result.标题.isEmpty())
        // An error page or junk: without a word the empty frame would look
        // like a quiet news day.
        状态.状态消息 << (页.状态码 == 200 ? QStringLiteral("新闻页面中没有新闻")
                                           : QStringLiteral("新闻请求失败：服务器回答 %1").arg(页.状态码));
    return true;
}

} // namespace 获取新闻
