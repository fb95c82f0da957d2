// News headlines and their links.

#include "app/main_window.h"
#include "app/steps.h"
#include "platform/failure.h"
#include "platform/settings.h"
#include "platform/viewer.h"
#include "sources/decode.h"
#include "sources/fetch.h"
#include "sources/news_page.h"

namespace {

// The page of this start, fetched on first use; a failed fetch is a failure
// to that first caller. Later callers get nullptr when there is no page: the
// failure has been reported already.
const QString *取新闻页(主窗口 &w)
{
    auto &page = w.新闻页;
    if (page.已请求)
        return page.文本 ? &*page.文本 : nullptr;
    page.已请求 = true;
    const QString host = 平台::设置::读取().news_host;
    if (host.isEmpty())
        throw morvane::Failure(QStringLiteral("未设置新闻来源"));
    const QUrl url = 新闻页::新闻地址(host);
    // The body is scanned whatever the status: a page is a page.
    const 页面获取::应答 answer = 页面获取::获取(url, QStringLiteral("新闻请求"));
    page.状态码 = answer.状态码;
    page.文本 = 格式转换::字节转字符串(answer.正文);
    return &*page.文本;
}

} // namespace

void 主窗口::获取链接()
{
    const QString *page = 取新闻页(*this);
    if (!page)
        return;
    const QStringList links = 新闻页::链接扫描(*page);
    // Links the page does not have leave their entries empty.
    for (int i = 0; i < 新闻页::条数; ++i)
        新闻链接(i) = links.value(i);
}

void 主窗口::打开新闻(int 编号)
{
    // Only absolute http(s) links are opened; an empty entry opens nothing.
    平台::打开链接(新闻链接(编号 - 1));
}

namespace 获取新闻 {

void 获取标题()
{
    主窗口 &w = 主窗口::实例();
    const QString *page = 取新闻页(w);
    if (!page)
        return;
    const auto result = 新闻页::标题扫描(*page);
    for (int i = 0; i < 新闻页::条数; ++i)
        w.新闻[size_t(i)]->setText(result.标题.value(i));
    w.显示();
    if (!result.完整)
        w.报告(QStringLiteral("新闻页面不完整，只显示前 %1 条").arg(result.标题.size()));
    else if (result.标题.isEmpty())
        // An error page or junk: without a word the empty frame would look
        // like a quiet news day.
        w.报告(w.新闻页.状态码 == 200 ? QStringLiteral("新闻页面中没有新闻")
                                      : QStringLiteral("新闻请求失败：服务器回答 %1").arg(w.新闻页.状态码));
}

} // namespace 获取新闻
