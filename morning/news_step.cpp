// News headlines and their links.

#include "morning/news_step.h"

#include "platform/failure.h"
#include "sources/feed.h"

using morvane::Failure;

namespace 获取新闻 {

namespace {

// The news of this start, fetched and read on first use; a failed fetch is
// a failure to that first caller. Later callers get nullptr when there is
// no news: the failure has been reported already.
const 新闻页::新闻结果 *取新闻(新闻页缓存 &页, const 步骤环境 &环境)
{
    if (页.已请求)
        return 页.结果 ? &*页.结果 : nullptr;
    页.已请求 = true;
    if (!已设置(环境.设定))
        throw Failure(未设置来源(QStringLiteral("新闻"), 环境.数据夹));
    页.结果 = 读取(环境.获取(新闻请求(环境.设定)), 环境.设定);
    return &*页.结果;
}

} // namespace

bool 已设置(const 平台::设置 &设定)
{
    return !设定.news_feed.isEmpty() || !设定.news_host.isEmpty();
}

页面获取::请求 新闻请求(const 平台::设置 &设定)
{
    if (设定.news_feed.isEmpty())
        return {新闻页::新闻地址(设定.news_host), QStringLiteral("新闻请求"), 回答上限::新闻页};
    const QUrl feed(设定.news_feed, QUrl::StrictMode);
    if (!feed.isValid() || feed.scheme() != u"https" || feed.host().isEmpty() || !feed.userInfo().isEmpty())
        throw Failure(QStringLiteral("新闻来源设置无效"));
    return {feed, QStringLiteral("新闻请求"), 回答上限::新闻页};
}

新闻页::新闻结果 读取(页面获取::应答 &&应答, const 平台::设置 &设定, QString *格式)
{
    // An error page is no news, whatever it holds.
    if (应答.状态码 < 200 || 应答.状态码 > 299)
        throw Failure(QStringLiteral("新闻请求失败：服务器回答 %1").arg(应答.状态码));
    if (设定.news_feed.isEmpty()) {
        if (格式)
            *格式 = QStringLiteral("新闻页");
        // Only as much of the page as the reading needs is decoded; a page
        // that needs all of it gives its bytes back as the text comes, so a
        // big page is not held twice.
        return 新闻页::读取新闻(std::move(应答.正文));
    }
    const 新闻源::读取结果 feed =
        新闻源::读取(应答.正文, 新闻源::内容类型字符集(应答.头值("Content-Type")), QUrl(设定.news_feed));
    if (!feed.失败.isEmpty())
        throw Failure(QStringLiteral("新闻频道无法读取：") + feed.失败);
    if (格式)
        *格式 = feed.格式;
    新闻页::新闻结果 news;
    for (const 新闻源::条目 &item : feed.各条)
        news.条目.append({item.标题, item.链接});
    news.完整 = feed.完整;
    return news;
}

void 获取链接(早报状态 &状态, 新闻页缓存 &页, const 步骤环境 &环境)
{
    const 新闻页::新闻结果 *news = 取新闻(页, 环境);
    if (!news)
        return;
    // Links the news does not have leave their entries empty.
    for (int i = 0; i < 早报状态::新闻条数; ++i)
        状态.新闻[size_t(i)].链接 = news->条目.value(i).链接;
}

bool 获取标题(早报状态 &状态, 新闻页缓存 &页, const 步骤环境 &环境)
{
    const 新闻页::新闻结果 *news = 取新闻(页, 环境);
    if (!news)
        return false;
    for (int i = 0; i < 早报状态::新闻条数; ++i)
        状态.新闻[size_t(i)].标题 = news->条目.value(i).标题;
    // No headline brings nothing: the source failed.
    状态.新闻来历 = news->条目.isEmpty() ? 数据来历{} : 数据来历{数据来历::类别::新鲜, 环境.现在()};
    if (!news->完整)
        状态.状态消息 << QStringLiteral("新闻页面不完整，只显示前 %1 条").arg(news->条目.size());
    else if (news->条目.isEmpty())
        // Without a word the empty frame would look like a quiet news day.
        状态.状态消息 << QStringLiteral("新闻页面中没有新闻");
    return true;
}

} // namespace 获取新闻
