// The two report buttons.

#include "app/main_window.h"
#include "app/steps.h"
#include "platform/failure.h"
#include "platform/messages.h"
#include "report/compose.h"
#include "report/write.h"

namespace 生成早报 {

namespace {

早报内容 读取窗口()
{
    const 主窗口 &w = 主窗口::实例();
    早报内容 c;
    c.日期 = 今天();
    c.城市 = w.城市s->text();
    c.天气 = w.天气->text();
    c.平均气温 = w.平均气温->text();
    c.最低气温 = w.最低气温->text();
    c.最高气温 = w.最高气温->text();
    c.紫外线指数2 = w.紫外线指数2->text();
    c.感冒指数2 = w.感冒指数2->text();
    c.穿衣指数2 = w.穿衣指数2->text();
    for (int i = 0; i < 10; ++i) {
        c.标题[size_t(i)] = w.新闻[size_t(i)]->text();
        c.链接[size_t(i)] = w.新闻链接(i);
    }
    c.每日一言 = w.每日一言->text();
    return c;
}

void 输出(const QStringList &行, const 平台::代码页 &页)
{
    try {
        写出并打开(行, 页);
    } catch (const morvane::Failure &failure) {
        平台::显示消息(QStringLiteral("生成早报"), failure.message(), 平台::图标::严重);
    }
}

} // namespace

QStringList 窗口早报行(种类 类)
{
    return 类 == 种类::链接 ? 链接早报行(读取窗口()) : 普通早报行(读取窗口());
}

void 生成普通早报(const 平台::代码页 &页)
{
    输出(窗口早报行(种类::普通), 页);
}

void 生成链接早报(const 平台::代码页 &页)
{
    输出(窗口早报行(种类::链接), 页);
}

} // namespace 生成早报
