// The failure channel and the order of a start.

#include "app/steps.h"
#include "platform/failure.h"

#include <QDir>

bool 运行步骤(早报状态 &状态, const std::function<void()> &步骤) noexcept
{
    try {
        try {
            步骤();
            return true;
        } catch (const morvane::Failure &failure) {
            状态.状态消息 << failure.message();
        } catch (const std::exception &e) {
            状态.状态消息 << QStringLiteral("内部错误：") + QString::fromLocal8Bit(e.what());
        } catch (...) {
            状态.状态消息 << QStringLiteral("内部错误");
        }
    } catch (...) {
        // reporting itself failed (out of memory); nothing more to do
    }
    return false;
}

void 运行启动(早报状态 &状态, const 步骤环境 &环境, const std::optional<QString> &本次城市,
              const std::function<void(启动步, bool)> &之后)
{
    // Each step runs unless the start has been called off meanwhile.
    const auto step = [&](启动步 which, const std::function<bool()> &run) {
        if (环境.已取消 && 环境.已取消())
            return;
        const bool result = run();
        if (之后)
            之后(which, result);
    };
    if (!环境.设定.问题.isEmpty())
        状态.状态消息 << 环境.设定.问题;
    step(启动步::载入城市, [&] { return 运行步骤(状态, [&] { 生成城市::载入城市(状态, 环境.页); }); });
    if (本次城市)
        状态.城市 = *本次城市;
    新闻页缓存 page;
    step(启动步::获取链接, [&] { return 运行步骤(状态, [&] { 获取新闻::获取链接(状态, page, 环境); }); });
    step(启动步::获取标题, [&] {
        bool headlines = false;
        运行步骤(状态, [&] { headlines = 获取新闻::获取标题(状态, page, 环境); });
        return headlines;
    });
    step(启动步::刷新天气, [&] { return 运行步骤(状态, [&] { 获取天气::刷新天气(状态, 环境); }); });
    step(启动步::抽取一言, [&] { return 运行步骤(状态, [&] { 获取一言::抽取一言(状态, 环境); }); });
}

QString 未设置来源(const QString &来源)
{
    return QStringLiteral("未设置%1来源：按 Ctrl+, 设置（或编辑 %2）")
        .arg(来源, QDir::toNativeSeparators(平台::设置::文件路径()));
}
