// The failure channel and the order of a start.

#include "morning/steps.h"

#include "morning/last_good.h"
#include "platform/failure.h"
#include "platform/folder_lock.h"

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

namespace {

bool 已取消(const 步骤环境 &环境)
{
    return 环境.已取消 && 环境.已取消();
}

// Values with a time to say.
bool 有时间(const 数据来历 &来历)
{
    return 来历.类 != 数据来历::类别::无 && 来历.时间.isValid();
}

// The newer of two last good values (a kept record of 上次数据).
template<typename 记录>
std::optional<记录> 较新(std::optional<记录> a, const std::optional<记录> &b)
{
    if (b && (!a || b->时间 > a->时间))
        return b;
    return a;
}

// Says that a source shows values from before: after the message its step
// gave (those from 之前条数 on), else in one of its own.
void 说明旧存(早报状态 &状态, qsizetype 之前条数, const QString &来源, const QString &说明)
{
    if (状态.状态消息.size() > 之前条数)
        状态.状态消息.last() += QStringLiteral("；") + 说明;
    else
        状态.状态消息 << 来源 + QStringLiteral("：") + 说明;
}

void 旧存新闻(早报状态 &状态, const 步骤环境 &环境, const 上次数据::新闻记录 &之前, const 数据来历 &之前来历,
              qsizetype 之前条数)
{
    std::optional<上次数据::新闻记录> best;
    if (有时间(之前来历))
        best = 之前;
    best = 较新(best, 环境.旧存().新闻);
    if (!best)
        return; // nothing good yet: the captions as the step left them
    状态.新闻 = best->条目;
    状态.新闻来历 = {数据来历::类别::旧存, best->时间};
    说明旧存(状态, 之前条数, QStringLiteral("新闻"), 上次数据::截至说明(best->时间, 环境.现在()));
}

void 旧存天气(早报状态 &状态, const 步骤环境 &环境, qsizetype 之前条数)
{
    if (状态.天气城市 != 状态.城市) // the step ended before it knew the city's code
        获取天气::归于城市(状态, 状态.城市, QString());
    bool shown = false;
    for (int i = 0; i < 天气页::项数; ++i)
        shown = shown || 天气页::按序字段(状态.天气, i).has_value();
    if (shown && !有时间(状态.天气来历))
        return; // values of no known time: as they are, nothing to say

    std::optional<上次数据::天气记录> best;
    if (shown)
        best = 上次数据::天气记录{状态.天气城市, 状态.天气, 状态.天气来历.时间};
    if (!状态.天气编码.isEmpty()) {
        const 上次数据::内容 &kept = 环境.旧存();
        if (const auto it = kept.天气.constFind(状态.天气编码); it != kept.天气.cend())
            best = 较新(best, std::optional(*it));
    }
    if (!best || !上次数据::未过期(best->时间, 环境.设定.cache_days, 环境.现在())) {
        状态.天气 = {};
        状态.天气来历 = {};
        return;
    }
    状态.天气 = best->字段;
    状态.天气来历 = {数据来历::类别::旧存, best->时间};
    说明旧存(状态, 之前条数, QStringLiteral("天气"), 获取天气::截至说明(状态, 环境.现在()));
}

bool 运行一言(早报状态 &状态, const 步骤环境 &环境)
{
    const qsizetype said = 状态.状态消息.size();
    if (运行步骤(状态, [&] { 获取一言::抽取一言(状态, 环境); }))
        return true;
    if (已取消(环境))
        return false;
    // A failure leaves the saying as it was.
    运行步骤(状态, [&] {
        std::optional<上次数据::一言记录> best;
        if (有时间(状态.一言来历))
            best = 上次数据::一言记录{状态.每日一言, 状态.一言来历.时间};
        best = 较新(best, 环境.旧存().一言);
        if (!best)
            return;
        状态.每日一言 = best->文本;
        状态.一言来历 = {数据来历::类别::旧存, best->时间};
        说明旧存(状态, said, QStringLiteral("每日一言"), 上次数据::截至说明(best->时间, 环境.现在()));
    });
    return false;
}

// The sources of a start or of a refresh, in order, each unless the action
// has been called off meanwhile; then their fresh values are kept.
void 运行来源(早报状态 &状态, const 步骤环境 &环境, const std::function<void(启动步, bool)> &之后)
{
    const auto step = [&](启动步 which, const std::function<bool()> &run) {
        if (已取消(环境))
            return;
        const bool result = run();
        if (之后)
            之后(which, result);
    };
    const 上次数据::新闻记录 newsBefore{状态.新闻, 状态.新闻来历.时间};
    const 数据来历 newsOrigin = 状态.新闻来历;
    const qsizetype said = 状态.状态消息.size();
    新闻页缓存 page;
    step(启动步::获取链接, [&] { return 运行步骤(状态, [&] { 获取新闻::获取链接(状态, page, 环境); }); });
    step(启动步::获取标题, [&] {
        bool headlines = false;
        运行步骤(状态, [&] { headlines = 获取新闻::获取标题(状态, page, 环境); });
        // A page without a headline is no news either (its 来历 is none then).
        const bool fresh = headlines && 状态.新闻来历.类 == 数据来历::类别::新鲜;
        if (!fresh && !环境.设定.news_host.isEmpty() && !已取消(环境))
            运行步骤(状态, [&] { 旧存新闻(状态, 环境, newsBefore, newsOrigin, said); });
        return headlines;
    });
    step(启动步::刷新天气, [&] { return 运行天气(状态, 环境); });
    step(启动步::抽取一言, [&] { return 运行一言(状态, 环境); });
    if (!已取消(环境))
        记下上次数据(状态, 环境);
}

} // namespace

bool 运行天气(早报状态 &状态, const 步骤环境 &环境)
{
    const qsizetype said = 状态.状态消息.size();
    if (运行步骤(状态, [&] { 获取天气::刷新天气(状态, 环境); }))
        return true;
    if (!环境.设定.weather_host.isEmpty() && !已取消(环境))
        运行步骤(状态, [&] { 旧存天气(状态, 环境, said); });
    return false;
}

void 记下上次数据(早报状态 &状态, const 步骤环境 &环境)
{
    运行步骤(状态, [&] {
        // Read again under the folder's lock: another run may have kept
        // a city of its own meanwhile.
        const 平台::数据夹锁 lock(环境.数据夹);
        if (!lock.已锁定())
            throw morvane::Failure(QStringLiteral("本次数据未记下：数据文件夹正被另一次运行占用"));
        上次数据::内容 kept = 上次数据::读取(环境.数据夹);
        if (上次数据::并入(kept, 状态, 环境.设定.cache_days, 环境.现在(), &状态.状态消息) || kept.旧格式)
            上次数据::写入(kept, 环境.数据夹);
    });
}

void 运行启动(早报状态 &状态, const 步骤环境 &环境, const std::optional<QString> &本次城市,
              const std::function<void(启动步, bool)> &之后)
{
    if (!环境.设定.问题.isEmpty())
        状态.状态消息 << 环境.设定.问题;
    if (!已取消(环境)) {
        const bool loaded = 运行步骤(状态, [&] { 生成城市::载入城市(状态, 环境); });
        if (之后)
            之后(启动步::载入城市, loaded);
    }
    if (本次城市)
        状态.城市 = *本次城市;
    运行来源(状态, 环境, 之后);
}

void 运行刷新(早报状态 &状态, const 步骤环境 &环境, const std::function<void(启动步, bool)> &之后)
{
    if (!环境.设定.问题.isEmpty())
        状态.状态消息 << 环境.设定.问题;
    运行来源(状态, 环境, 之后);
}
