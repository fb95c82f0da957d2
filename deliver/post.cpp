#include "deliver/post.h"

#include "deliver/journal.h"
#include "deliver/senders.h"
#include "platform/failure.h"
#include "platform/settings.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace 发送早报 {

namespace {

// A chat's answer is a few hundred bytes; anything near this is none.
constexpr qint64 回答上限 = 256 * 1024;
// The first wait before a retry when the chat names none, doubled each time.
constexpr qint64 首次等待毫秒 = 1000;
constexpr qint64 最长等待毫秒 = 30000;
// A run that died while posting is waited for this long past its time.
constexpr qint64 预定余量秒 = 30;

// Tells the waiting hook while it lives.
struct 等待期间
{
    const 页面获取::等待钩子 &hook;
    explicit 等待期间(const 页面获取::等待钩子 &h) : hook(h)
    {
        if (hook)
            hook(true);
    }
    ~等待期间()
    {
        if (hook)
            hook(false);
    }
};

// Waits before a retry, serving the thread's events meanwhile; false when
// the posting was called off (or the loop was ended from outside) first.
bool 等候(qint64 毫秒, const std::function<bool()> &已取消)
{
    QEventLoop loop;
    bool waited = false;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, [&] {
        waited = true;
        loop.quit();
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (已取消 && 已取消())
            loop.quit();
    });
    end.start(int(毫秒));
    watch.start(50);
    loop.exec();
    return waited && !(已取消 && 已取消());
}

QString 已发出(int 段数, int 总数)
{
    return 段数 > 0 ? QStringLiteral("（已发出 %1/%2 条）").arg(段数).arg(总数) : QString();
}

} // namespace

群结果 发送到群(const 群 &群, const 待发早报 &早报, 页面获取::客户端 &客户端, qint64 时限毫秒,
                const std::function<bool()> &已取消)
{
    群结果 result;
    result.名称 = 群.名称;
    const 发送方 &sender = 发送方于(群.类型);
    const QList<QList<消息行>> parts = sender.分段于(群, 早报);
    QElapsedTimer clock;
    clock.start();
    const auto fail = [&](const QString &why) {
        result.类 = 群结果::类别::失败;
        result.说明 = 抹去机密(QStringLiteral("发送失败：") + why + 已发出(result.段数, int(parts.size())), 群);
        return result;
    };
    if (const qsizetype most = sender.图片上限(群.式); most > 0) {
        // Said before any request: no chat can take what is not there.
        if (早报.图片.isEmpty())
            return fail(QStringLiteral("没有早报图片"));
        if (早报.图片.size() > most)
            return fail(QStringLiteral("早报图片有 %1 字节，这个群最多收 %2 字节").arg(早报.图片.size()).arg(most));
    }
    for (const QList<消息行> &part : parts) {
        qint64 backoff = 首次等待毫秒;
        for (;;) {
            if (已取消 && 已取消())
                return fail(QStringLiteral("已取消"));
            const qint64 left = 时限毫秒 - clock.elapsed();
            if (left <= 0)
                return fail(QStringLiteral("超时"));
            const QDateTime now = QDateTime::currentDateTimeUtc();
            页面获取::请求 request(sender.地址(群, now), QStringLiteral("发送"), 回答上限);
            request.方法 = QByteArrayLiteral("POST");
            request.正文 = sender.正文(群, 早报, part, now);
            request.内容类型 = sender.内容类型(群, 早报);
            request.限时毫秒 = left;
            ++result.请求数;
            页面获取::应答 answer;
            try {
                answer = 客户端.获取(request);
            } catch (const morvane::Failure &f) {
                // Not tried again: a request that broke off may have
                // reached the chat, and a second one would post twice.
                return fail(f.message().section(QStringLiteral("失败："), 1));
            }
            const 回答 said = sender.读回答(answer);
            if (said.类 == 回答::类别::成功) {
                ++result.段数;
                break;
            }
            if (said.类 == 回答::类别::拒绝)
                return fail(said.说明);
            const qint64 wait = said.稍后秒数 ? std::max<qint64>(qint64(*said.稍后秒数 * 1000), 100) : backoff;
            backoff = std::min(backoff * 2, 最长等待毫秒);
            if (clock.elapsed() + wait >= 时限毫秒)
                return fail(said.说明 + QStringLiteral("，时限内无法重试"));
            if (!等候(wait, 已取消))
                return fail(QStringLiteral("已取消"));
        }
    }
    result.类 = 群结果::类别::已发送;
    result.说明 = parts.size() > 1 ? QStringLiteral("已发送（%1 条）").arg(parts.size()) : QStringLiteral("已发送");
    return result;
}

bool 要卡片图片(const 发送选项 &选项)
{
    // The channels 发送 chooses: those named, else every enabled one.
    const 群列表 channels = 读取群();
    return std::any_of(channels.有效.begin(), channels.有效.end(), [&选项](const 群 &g) {
        const bool chosen = 选项.群名.isEmpty() ? g.启用 : 选项.群名.contains(g.名称);
        return chosen && 发送方于(g.类型).图片上限(g.式) > 0;
    });
}

QList<群结果> 发送(const 待发早报 &早报, const 发送选项 &选项)
{
    const QString folder = 选项.数据夹.isEmpty() ? 平台::数据文件夹() : 选项.数据夹;
    const 平台::设置 settings = 平台::设置::读取(folder);
    const 群列表 channels = 读取群(平台::设置::文件路径(folder));

    // Which channels, and what is said of those that cannot be posted to.
    QList<群结果> results;
    QList<群> chosen;
    const auto invalid = [&results](const QString &name, const QString &why) {
        results.append({name, 群结果::类别::无效, QStringLiteral("群设置无效：") + why});
    };
    if (选项.群名.isEmpty()) {
        for (const 群 &g : channels.有效)
            if (g.启用)
                chosen.append(g);
        for (const 无效群 &bad : channels.无效)
            invalid(bad.名称, bad.原因);
    } else {
        for (const QString &name : 选项.群名) {
            const auto valid = std::find_if(channels.有效.begin(), channels.有效.end(),
                                            [&name](const 群 &g) { return g.名称 == name; });
            const auto bad = std::find_if(channels.无效.begin(), channels.无效.end(),
                                          [&name](const 无效群 &b) { return b.名称 == name; });
            if (valid != channels.有效.end()) {
                if (!std::any_of(chosen.begin(), chosen.end(), [&name](const 群 &g) { return g.名称 == name; }))
                    chosen.append(*valid);
            } else if (bad != channels.无效.end()) {
                invalid(name, bad->原因);
            } else {
                invalid(name, QStringLiteral("设置中没有 [chat.%1]").arg(name));
            }
        }
    }

    const qint64 limitMs = qint64(settings.timeout_s) * 1000;
    const QDate day = 早报.时间.toLocalTime().date();
    发送记录 journal(选项.记录文件.isEmpty() && !选项.数据夹.isEmpty()
                         ? 平台::数据文件(QStringLiteral("发送记录.json"), 选项.数据夹)
                         : 选项.记录文件);
    if (选项.记入记录 && !chosen.isEmpty()) {
        QStringList names;
        for (const 群 &g : std::as_const(chosen))
            names << g.名称;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString hash =
            消息摘要(生成早报::早报文本(QStringList{首行(早报)} + 生成早报::普通早报行(早报.内容).mid(1)).toUtf8());
        const auto verdicts = journal.预定(names, day, 选项.再发, now, now.addMSecs(limitMs).addSecs(预定余量秒), hash);
        QList<群> allowed;
        for (const 群 &g : std::as_const(chosen)) {
            switch (verdicts.value(g.名称, 发送记录::可否::无法记录)) {
            case 发送记录::可否::可以:
                allowed.append(g);
                break;
            case 发送记录::可否::已发过:
                results.append({g.名称, 群结果::类别::已发过, QStringLiteral("今天已发送过，未再发送")});
                break;
            case 发送记录::可否::正在发送:
                results.append({g.名称, 群结果::类别::正在发送, QStringLiteral("另一次发送正在进行，未再发送")});
                break;
            case 发送记录::可否::无法记录:
                results.append(
                    {g.名称, 群结果::类别::失败, QStringLiteral("未发送：无法使用发送记录：") + journal.问题()});
                break;
            }
        }
        chosen = allowed;
    }

    // Every channel at once, each with a client of its own on a thread of
    // its own.
    struct 任务
    {
        群 g;
        群结果 result;
        std::atomic<bool> 取消{false};
        QMutex 锁;                          // guards what follows
        QObject *现场 = nullptr;            // on the task's thread while its client lives
        页面获取::客户端 *client = nullptr; // that client
    };
    std::vector<std::unique_ptr<任务>> tasks;
    std::vector<std::unique_ptr<QThread>> threads;
    QEventLoop loop;
    int running = 0;
    for (const 群 &g : std::as_const(chosen)) {
        auto *task = tasks.emplace_back(std::make_unique<任务>()).get();
        task->g = g;
        threads.emplace_back(QThread::create([task, &早报, &settings, limitMs] {
            页面获取::客户端 client;
            client.设定({settings.timeout_s, settings.ca_file});
            QObject here; // gone before the client
            {
                const QMutexLocker lock(&task->锁);
                task->现场 = &here;
                task->client = &client;
            }
            try {
                task->result = 发送到群(task->g, 早报, client, limitMs, [task] { return task->取消.load(); });
            } catch (const std::exception &e) {
                task->result = {task->g.名称, 群结果::类别::失败,
                                抹去机密(QStringLiteral("发送失败：内部错误：") + QString::fromLocal8Bit(e.what()),
                                         task->g)};
            }
            const QMutexLocker lock(&task->锁);
            task->现场 = nullptr;
            task->client = nullptr;
        }));
        QObject::connect(threads.back().get(), &QThread::finished, &loop, [&running, &loop] {
            if (--running == 0)
                loop.quit();
        });
        ++running;
    }
    for (const auto &thread : threads)
        thread->start();
    if (running > 0) {
        const 等待期间 waiting(选项.等待);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (选项.已取消())
                loop.quit();
        });
        if (选项.已取消)
            watch.start(50);
        loop.exec();
    }
    if (running > 0) {
        // Called off, or the application quits: every channel ends now, a
        // request being waited for on its own thread by its own client.
        for (const auto &task : tasks) {
            task->取消 = true;
            const QMutexLocker lock(&task->锁);
            if (task->现场)
                QMetaObject::invokeMethod(
                    task->现场, [client = task->client] { client->中止(); }, Qt::QueuedConnection);
        }
    }
    for (const auto &thread : threads)
        thread->wait();

    // Every result in one write of the journal.
    QList<发送记录::结果项> kept;
    for (const auto &task : tasks)
        kept.append({task->result.名称, task->result.类 == 群结果::类别::已发送, task->result.说明});
    const bool recorded = !选项.记入记录 || journal.记下(kept, day, QDateTime::currentDateTimeUtc());
    for (const auto &task : tasks) {
        群结果 r = task->result;
        if (!recorded)
            r.说明 += QStringLiteral("（未能记入发送记录：") + journal.问题() + QStringLiteral("）");
        results.append(r);
    }
    std::stable_sort(results.begin(), results.end(), [](const 群结果 &a, const 群结果 &b) { return a.名称 < b.名称; });
    return results;
}

} // namespace 发送早报
