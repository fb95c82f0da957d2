#include "morning/post_run.h"

#include "morning/card.h"

#include "deliver/channels.h"
#include "deliver/post.h"
#include "platform/secret.h"
#include "report/write.h"

#include <algorithm>

namespace 命令行 {

发送早报::待发早报 待发早报于(const 早报状态 &状态, const QDateTime &现在)
{
    return {生成早报::内容(状态, 生成早报::日期文字(现在.date()), 现在), 现在, {}, {}};
}

bool 发送要卡片(const 发送任务 &任务)
{
    发送早报::发送选项 options;
    options.群名 = 任务.群名;
    return 发送早报::要卡片图片(options);
}

int 运行发送(const 发送任务 &任务, const std::function<void(const QString &)> &原错误输出,
             const std::function<void(const QString &)> &原输出, const 生成早报::卡片画法 &画)
{
    // Neither a line of ours nor a chat's answer may show a channel's
    // address or secret, nor the weather key.
    const 发送早报::群列表 channels = 发送早报::读取群(平台::设置::文件路径());
    for (const 发送早报::群 &g : channels.有效)
        平台::记下机密(g.机密());
    const auto 错误输出 = [&原错误输出](const QString &行) { 原错误输出(平台::隐去机密(行)); };
    const auto 输出 = [&原输出](const QString &行) { 原输出(平台::隐去机密(行)); };

    const bool anyEnabled =
        std::any_of(channels.有效.begin(), channels.有效.end(), [](const 发送早报::群 &g) { return g.启用; });
    if (任务.群名.isEmpty() && !anyEnabled && channels.无效.isEmpty()) {
        错误输出(QStringLiteral("morvane: not posted: no chat to post to: add a section [chat.NAME] to %1 "
                                "(see morvane --help)")
                     .arg(平台::设置::文件路径()));
        return 未写出;
    }

    无窗口早报 run;
    准备早报(run, 任务.城市, 错误输出);
    if (const QStringList stale = 不新鲜之处(run.状态, run.环境); 任务.严格 && !stale.isEmpty()) {
        错误输出(QStringLiteral("morvane: not posted: --strict, and not complete and fresh: ")
                 + stale.join(QStringLiteral("；")));
        return 来源不新鲜;
    }

    发送早报::发送选项 options;
    options.群名 = 任务.群名;
    options.再发 = 任务.再发;
    options.数据夹 = run.环境.数据夹;
    发送早报::待发早报 message = 待发早报于(run.状态, run.环境.现在());
    if (画 && 发送早报::要卡片图片(options))
        message.图片 = 卡片图片(run.状态, 生成早报::日期文字(run.环境.现在().date()), run.环境.现在(), 画);
    int code = 成功;
    for (const 发送早报::群结果 &r : 发送早报::发送(message, options)) {
        switch (r.类) {
        case 发送早报::群结果::类别::已发送:
            输出(r.名称 + QStringLiteral(": ") + r.说明);
            break;
        case 发送早报::群结果::类别::已发过:
        case 发送早报::群结果::类别::正在发送:
            错误输出(QStringLiteral("morvane: ") + r.名称 + QStringLiteral(": ") + r.说明);
            break;
        case 发送早报::群结果::类别::失败:
        case 发送早报::群结果::类别::无效:
            错误输出(QStringLiteral("morvane: ") + r.名称 + QStringLiteral(": ") + r.说明);
            code = 有群未发送;
            break;
        }
    }
    return code;
}

} // namespace 命令行
