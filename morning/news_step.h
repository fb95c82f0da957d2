#pragma once

// The news frame: the ten headlines and their links from one news page.

#include "morning/env.h"
#include "morning/morning.h"

#include <optional>

// The news page of one start: fetched by the first step that needs it, read
// by both scans, so headline N and link N always belong to one article.
struct 新闻页缓存
{
    bool 已请求 = false;
    // The start of the page's text that both scans need (all of it when
    // they do); none: the request failed or no source is set.
    std::optional<QString> 文本;
    int 状态码 = 0; // the HTTP status of the page
};

namespace 获取新闻 {
// The request of the news page from this host; a host that is no host:port
// is a failure ("新闻来源设置无效").
页面获取::请求 新闻请求(const QString &主机);
// The ten links, in page order; entries the page does not have are emptied.
void 获取链接(早报状态 &状态, 新闻页缓存 &页, const 步骤环境 &环境);
// The ten headlines. Returns whether they were set (there was a page).
bool 获取标题(早报状态 &状态, 新闻页缓存 &页, const 步骤环境 &环境);
} // namespace 获取新闻
