#pragma once

// The news frame: the ten headlines and their links from one news page.

#include "morning/env.h"
#include "morning/morning.h"
#include "sources/news_page.h"

#include <optional>

// The news of one start: the page (or the feed) fetched by the first step
// that needs it and read once, so headline N and link N always belong to
// one article.
struct 新闻页缓存
{
    bool 已请求 = false;
    // The headlines with their links; none: the request failed or no
    // source is set.
    std::optional<新闻页::新闻结果> 结果;
};

namespace 获取新闻 {
// The request of the news: the feed of news_feed when it is set (an https
// URL), else the news page of news_host; a setting that is no such URL or
// no host:port is a failure ("新闻来源设置无效").
页面获取::请求 新闻请求(const 平台::设置 &设定);
// Whether any news source is set.
bool 已设置(const 平台::设置 &设定);
// The headlines of an answer to 新闻请求: the feed's items when news_feed is
// set, else the page's records. A failure when the answer is none of them
// ("新闻请求失败：服务器回答 500", "新闻频道无法读取：…").
新闻页::新闻结果 读取(页面获取::应答 &&应答, const 平台::设置 &设定, QString *格式 = nullptr);
// The ten links, in page order; entries the page does not have are emptied.
void 获取链接(早报状态 &状态, 新闻页缓存 &页, const 步骤环境 &环境);
// The ten headlines. Returns whether they were set (there was a page).
bool 获取标题(早报状态 &状态, 新闻页缓存 &页, const 步骤环境 &环境);
} // namespace 获取新闻
