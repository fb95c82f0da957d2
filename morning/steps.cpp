// The failure channel and the order of a start.

#include "morning/steps.h"

#include "morning/last_good.h"
#include "platform/failure.h"
#include "platform/folder_lock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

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

// A saying that failed: the last good one, its own or the kept one.
void 旧存一言(早报状态 &状态, const 步骤环境 &环境, qsizetype 之前条数)
{
    std::optional<上次数据::一言记录> best;
    if (有时间(状态.一言来历))
        best = 上次数据::一言记录{状态.每日一言, 状态.一言来历.时间};
    best = 较新(best, 环境.旧存().一言);
    if (!best)
        return;
    状态.每日一言 = best->文本;
    状态.一言来历 = {数据来历::类别::旧存, best->时间};
    说明旧存(状态, 之前条数, QStringLiteral("每日一言"), 上次数据::截至说明(best->时间, 环境.现在()));
}

// What one source of an action brings: its step (or steps) run on a copy of
// the state, so that the sources can run at once; the copy's messages are
// those of its steps alone.
enum class 来源 { 新闻, 天气, 一言, 城市 };

struct 来源结果
{
    来源 源 = 来源::新闻;
    int 城市序号 = -1; // for 城市: its place in 更多城市
    早报状态 状态;
    bool 成功 = false;   // its step ran to its end (the news: the links')
    bool 有标题 = false; // the news: the headlines were set
    QList<std::pair<QString, QString>> 告知;
};

来源结果 执行来源(来源 源, int 城市序号, 早报状态 副本, 步骤环境 环境)
{
    来源结果 r;
    r.源 = 源;
    r.城市序号 = 城市序号;
    副本.状态消息.clear();
    // What must be acknowledged is shown when the result is taken, in the
    // order of the sources.
    环境.告知 = [&r](const QString &标题, const QString &文本) { r.告知.append({标题, 文本}); };
    switch (源) {
    case 来源::新闻: {
        新闻页缓存 page;
        r.成功 = 运行步骤(副本, [&] { 获取新闻::获取链接(副本, page, 环境); });
        if (!已取消(环境))
            运行步骤(副本, [&] { r.有标题 = 获取新闻::获取标题(副本, page, 环境); });
        break;
    }
    case 来源::天气:
        r.成功 = 运行步骤(副本, [&] { 获取天气::刷新天气(副本, 环境); });
        break;
    case 来源::一言:
        r.成功 = 运行步骤(副本, [&] { 获取一言::抽取一言(副本, 环境); });
        break;
    case 来源::城市: {
        // The weather step on a state of this city alone; no box for it.
        const 早报状态::城市天气 &before = 副本.更多城市[城市序号];
        早报状态 city;
        city.城市 = before.城市;
        city.天气城市 = before.城市;
        city.天气编码 = before.编码;
        city.天气 = before.天气;
        city.天气来历 = before.来历;
        环境.告知 = {};
        r.成功 = 运行步骤(city, [&] { 获取天气::刷新天气(city, 环境); });
        r.状态 = std::move(city);
        return r;
    }
    }
    r.状态 = std::move(副本);
    return r;
}

// A source asked on a thread of its own: its client, reached from the
// action's thread to call it off.
struct 工人
{
    std::mutex 锁; // guards what follows
    页面获取::客户端 *客户端 = nullptr;
    QObject *线程对象 = nullptr; // of the worker's thread: the call-off goes through it
    bool 停 = false;

    void 停下()
    {
        const std::lock_guard lock(锁);
        停 = true;
        if (线程对象) {
            页面获取::客户端 *client = 客户端;
            QMetaObject::invokeMethod(
                线程对象, [client] { client->中止(); }, Qt::QueuedConnection);
        }
    }
};

// The sources of a start or a refresh: run, then taken into the state one
// by one as they come (in this order when they run one after another), each
// falling back on its last good values when it brought nothing fresh. The
// status messages stay in the order of the sources whatever order they come
// in; the boxes come in that order too.
class 来源调度
{
public:
    来源调度(早报状态 &状态, const 步骤环境 &环境, const std::function<void(启动步, bool)> &之后)
        : m_状态(状态), m_环境(环境), m_之后(之后),
          m_之前消息(状态.状态消息), m_新闻之前{状态.新闻, 状态.新闻来历.时间}, m_新闻来历(状态.新闻来历)
    {
        m_来源 = {来源::新闻, 来源::天气, 来源::一言};
        // The extra cities: each keeps its earlier weather while it is set.
        QList<早报状态::城市天气> cities;
        for (const QString &name : 环境.设定.more_cities) {
            const auto same = std::find_if(状态.更多城市.begin(), 状态.更多城市.end(),
                                           [&](const 早报状态::城市天气 &c) { return c.城市 == name; });
            cities.append(same != 状态.更多城市.end() ? *same : 早报状态::城市天气{name, {}, {}, {}, {}});
            m_来源.append(来源::城市);
        }
        m_状态.更多城市 = cities;
        m_消息.resize(m_来源.size());
        m_已取.fill(false, m_来源.size());
        m_告知.resize(m_来源.size());
    }

    void 依次运行()
    {
        for (int i = 0; i < m_来源.size() && !已取消(m_环境); ++i)
            取(执行来源(m_来源[i], 城市序号(i), m_状态, m_环境), i);
    }

    void 同时运行();

private:
    int 城市序号(int 序) const { return m_来源[序] == 来源::城市 ? 序 - 3 : -1; }

    // The messages of the state: those from before the sources, then each
    // source's in the order of the sources.
    void 组合消息()
    {
        m_状态.状态消息 = m_之前消息;
        for (const QStringList &said : std::as_const(m_消息))
            m_状态.状态消息 += said;
    }

    // A fallback on the state, with its messages those of source 序.
    void 以来源消息(int 序, const std::function<void()> &做)
    {
        m_状态.状态消息 = m_消息[序];
        运行步骤(m_状态, 做);
        m_消息[序] = m_状态.状态消息;
        组合消息();
    }

    // The boxes of the sources taken, as long as every source before them
    // has been taken: in the order of the sources.
    void 显示待告知()
    {
        for (int i = 0; i < m_来源.size() && m_已取[i]; ++i) {
            for (const auto &[title, text] : std::exchange(m_告知[i], {}))
                if (m_环境.告知 && !已取消(m_环境))
                    m_环境.告知(title, text);
        }
    }

    void 之后(启动步 步, bool 结果) const
    {
        if (m_之后)
            m_之后(步, 结果);
    }

    void 取(来源结果 r, int 序);

    早报状态 &m_状态;
    const 步骤环境 &m_环境;
    const std::function<void(启动步, bool)> &m_之后;
    const QStringList m_之前消息;
    const 上次数据::新闻记录 m_新闻之前;
    const 数据来历 m_新闻来历;
    QList<来源> m_来源;
    QList<QStringList> m_消息;
    QList<bool> m_已取;
    QList<QList<std::pair<QString, QString>>> m_告知;
};

void 来源调度::取(来源结果 r, int 序)
{
    m_已取[序] = true;
    m_消息[序] = r.状态.状态消息;
    m_告知[序] = r.告知;
    const bool calledOff = 已取消(m_环境);
    switch (r.源) {
    case 来源::新闻: {
        m_状态.新闻 = r.状态.新闻;
        m_状态.新闻来历 = r.状态.新闻来历;
        组合消息();
        之后(启动步::获取链接, r.成功);
        if (calledOff)
            break; // no headline step after it
        // No headline is no news either (its 来历 is none then).
        const bool fresh = r.有标题 && m_状态.新闻来历.类 == 数据来历::类别::新鲜;
        if (!fresh && 获取新闻::已设置(m_环境.设定) && !calledOff)
            以来源消息(序, [&] { 旧存新闻(m_状态, m_环境, m_新闻之前, m_新闻来历, 0); });
        显示待告知();
        之后(启动步::获取标题, r.有标题);
        break;
    }
    case 来源::天气:
        m_状态.天气 = r.状态.天气;
        m_状态.天气城市 = r.状态.天气城市;
        m_状态.天气编码 = r.状态.天气编码;
        m_状态.天气来历 = r.状态.天气来历;
        组合消息();
        显示待告知();
        if (!r.成功 && !m_环境.设定.weather_host.isEmpty() && !calledOff)
            以来源消息(序, [&] { 旧存天气(m_状态, m_环境, 0); });
        之后(启动步::刷新天气, r.成功);
        break;
    case 来源::一言:
        m_状态.每日一言 = r.状态.每日一言;
        m_状态.一言来历 = r.状态.一言来历;
        组合消息();
        if (!r.成功 && !calledOff)
            以来源消息(序, [&] { 旧存一言(m_状态, m_环境, 0); });
        显示待告知();
        之后(启动步::抽取一言, r.成功);
        break;
    case 来源::城市: {
        早报状态 &city = r.状态;
        if (!r.成功 && !m_环境.设定.weather_host.isEmpty() && !calledOff)
            运行步骤(city, [&] { 旧存天气(city, m_环境, 0); });
        m_状态.更多城市[r.城市序号] = {city.城市, city.天气编码, city.天气, city.天气来历,
                                       city.状态消息.join(QStringLiteral("；"))};
        // Said in its own line of the reports, not in the status line.
        m_消息[序].clear();
        组合消息();
        显示待告知();
        之后(启动步::刷新天气, r.成功);
        break;
    }
    }
}

void 来源调度::同时运行()
{
    const 步骤环境::各自获取 &each = *m_环境.并行;
    std::atomic<bool> calledOff = false;
    QEventLoop loop;
    QList<std::pair<来源结果, int>> arrived;
    std::vector<std::unique_ptr<工人>> workers;
    std::vector<std::unique_ptr<QThread>> threads;
    // Results come to this thread through it; it goes, with whatever was not
    // delivered, before the locals it reaches, once every worker has ended.
    auto inbox = std::make_unique<QObject>();
    for (int i = 0; i < m_来源.size(); ++i) {
        步骤环境 env = m_环境;
        env.已取消 = [&calledOff] { return calledOff.load(); };
        env.并行.reset();
        工人 *worker = workers.emplace_back(std::make_unique<工人>()).get();
        const auto ahead = m_来源[i] == 来源::新闻 ? each.先行 : nullptr;
        QObject *to = inbox.get();
        const 来源 which = m_来源[i];
        const int city = 城市序号(i);
        threads.emplace_back(QThread::create([=, &arrived, &loop, state = m_状态]() mutable {
            页面获取::客户端 client;
            client.设定(each.选项);
            QObject here;
            {
                const std::lock_guard lock(worker->锁);
                if (worker->停)
                    client.中止();
                worker->客户端 = &client;
                worker->线程对象 = &here;
            }
            env.获取 = client.函数(ahead);
            来源结果 r = 执行来源(which, city, std::move(state), std::move(env));
            {
                const std::lock_guard lock(worker->锁);
                worker->客户端 = nullptr;
                worker->线程对象 = nullptr;
            }
            QMetaObject::invokeMethod(
                to,
                [&arrived, &loop, i, r = std::move(r)]() mutable {
                    arrived.append({std::move(r), i});
                    loop.quit();
                },
                Qt::QueuedConnection);
        }));
        threads.back()->start();
    }

    // Called off from outside while no result comes (the window closes):
    // looked at now and then, so that the wait ends at once.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (已取消(m_环境))
            loop.quit();
    });
    watch.start(50);
    if (each.等待)
        each.等待(true);
    int taken = 0;
    while (taken < m_来源.size() && !已取消(m_环境)) {
        if (arrived.isEmpty()) {
            // Ended by a result, or by the application quitting: then the
            // action is called off.
            loop.exec();
            if (arrived.isEmpty())
                break;
            continue;
        }
        auto [result, index] = arrived.takeFirst();
        取(std::move(result), index);
        ++taken;
    }
    if (each.等待)
        each.等待(false);
    // Called off: what still waits ends at once.
    calledOff = true;
    for (const auto &worker : workers)
        worker->停下();
    for (const auto &thread : threads)
        thread->wait();
    // Of what came after the call-off only what it says is taken (a request
    // ended by it says "已取消"); its values and boxes are not.
    QCoreApplication::sendPostedEvents(inbox.get(), QEvent::MetaCall);
    inbox.reset();
    for (const auto &[result, index] : std::as_const(arrived))
        if (m_来源[index] != 来源::城市)
            m_消息[index] = result.状态.状态消息;
    组合消息();
}

// The sources of a start or of a refresh, at once or one after another;
// then, unless the action has been called off meanwhile, their fresh
// values are kept.
void 运行来源(早报状态 &状态, const 步骤环境 &环境, const std::function<void(启动步, bool)> &之后)
{
    if (已取消(环境))
        return;
    来源调度 sources(状态, 环境, 之后);
    if (环境.并行)
        sources.同时运行();
    else
        sources.依次运行();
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
