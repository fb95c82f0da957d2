// News headlines and their links.

#include "app/main_window.h"
#include "app/steps.h"
#include "platform/viewer.h"

void 主窗口::获取链接()
{
}

void 主窗口::打开新闻(int 编号)
{
    // Only absolute http(s) links are opened; an empty entry opens nothing.
    平台::打开链接(新闻链接(编号 - 1));
}

namespace 获取新闻 {

void 获取标题()
{
}

} // namespace 获取新闻
