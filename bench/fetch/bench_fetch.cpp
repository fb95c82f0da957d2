// A report run (morvane --report plain) while the news page misbehaves,
// beside the same run in the same session with a baseline source:
// - wall time with a page that trickles (a byte every 500 ms, timeout_s=3),
//   beside a news host that stays silent (the limit alone);
// - wall time with the news page and the weather both stalled (timeout_s=3),
//   beside the news page alone stalled, runs interleaved: the sources wait at
//   once, so two stalls take no longer than one;
// - peak resident memory with an endless chunked page and with a gzip bomb
//   of 1 GiB as the page, beside the demo sources as they are.
// Median of N runs each (default 3). Prints a table; asserts nothing.
//
//   bench_fetch MORVANE SOURCESERVER DEMO_ROOT [RUNS]

#include "child_run.h"
#include "median.h"
#include "sources_server.h"
#include "table_row.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <vector>

namespace {

QTextStream out(stdout);
constexpr int 时限秒 = 3;
const QByteArray 新闻路径 = "/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html";
const QByteArray 天气路径 = "/jisuapi/weather";

struct 结果
{
    double 秒 = 0;
    double 峰值MB = 0;
};

结果 运行一次(const QString &program)
{
    // Its warnings (the request failed) are expected; they would only
    // clutter the table.
    const 子进程结果 run = 运行子进程(program.toLocal8Bit(), {"--report", "plain"}, true);
    return {std::chrono::duration<double>(run.结束 - run.开始).count(), run.峰值MB};
}

// Median wall time and median peak memory of `runs` report runs.
结果 中位结果(const QString &program, int runs)
{
    std::vector<double> seconds, mb;
    for (int i = 0; i < runs; ++i) {
        const 结果 r = 运行一次(program);
        seconds.push_back(r.秒);
        mb.push_back(r.峰值MB);
    }
    return {中位(seconds), 中位(mb)};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        out << "usage: bench_fetch MORVANE SOURCESERVER DEMO_ROOT [RUNS]\n";
        return 64;
    }
    const QString program = args[1];
    const int runs = args.size() > 4 ? args[4].toInt() : 3;

    // A data folder of its own, pointed at the local server.
    QTemporaryDir home;
    const QString data = home.path() + QStringLiteral("/share");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    const QString settingsFile = data + QStringLiteral("/Tovrik/Morvane/设置.ini");
    QDir().mkpath(QFileInfo(settingsFile).absolutePath());
    来源服务器进程 server(args[2], args[3], settingsFile);
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.setValue(QStringLiteral("timeout_s"), 时限秒);
    settings.sync();
    运行一次(program); // the first run downloads the databases

    const 结果 normal = 中位结果(program, runs);
    server.行为(新闻路径, "mode=endless");
    const 结果 endless = 中位结果(program, runs);
    server.行为(新闻路径, "mode=gzipbomb&size=" + QByteArray::number(qint64(1) << 30));
    const 结果 bomb = 中位结果(program, runs);
    server.行为(新闻路径, "mode=trickle&interval=500");
    const 结果 trickle = 中位结果(program, runs);

    // One stalled source, then two, in turns.
    std::vector<double> oneStalled, bothStalled;
    server.行为(新闻路径, "mode=stall");
    for (int i = 0; i < runs; ++i) {
        server.行为(天气路径, "mode=normal");
        oneStalled.push_back(运行一次(program).秒);
        server.行为(天气路径, "mode=stall");
        bothStalled.push_back(运行一次(program).秒);
    }
    server.行为(天气路径, "mode=normal");

    // A host that takes the connection and never says a word.
    QTcpServer silent;
    if (!silent.listen(QHostAddress::LocalHost))
        qFatal("cannot listen");
    server.行为(新闻路径, "mode=normal");
    settings.setValue(QStringLiteral("news_host"), QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    settings.sync();
    const 结果 quiet = 中位结果(program, runs);

    out << "report run (--report plain), median of " << runs << " runs, timeout_s=" << 时限秒 << '\n';
    out << "  trickling news page:   " << QString::number(trickle.秒, 'f', 2)
        << " s   silent news host: " << QString::number(quiet.秒, 'f', 2) << " s\n";
    out << "  news page and weather stalled: " << QString::number(中位(bothStalled), 'f', 2)
        << " s   news page alone stalled: " << QString::number(中位(oneStalled), 'f', 2) << " s\n";
    out << "  peak memory, endless news page: " << QString::number(endless.峰值MB, 'f', 1)
        << " MB   gzip bomb: " << QString::number(bomb.峰值MB, 'f', 1)
        << " MB   demo sources: " << QString::number(normal.峰值MB, 'f', 1) << " MB\n";
    out.flush();
    表格行(QStringLiteral("report run, news page trickling (timeout_s=%1), median of %2").arg(时限秒).arg(runs),
           trickle.秒, quiet.秒, QStringLiteral("s"), QStringLiteral("the same, news host silent"),
           QStringLiteral("≤ timeout_s + 2 s"));
    表格行(
        QStringLiteral("report run, news page and weather stalled (timeout_s=%1), median of %2").arg(时限秒).arg(runs),
        中位(bothStalled), 中位(oneStalled), QStringLiteral("s"), QStringLiteral("the same, news page alone stalled"),
        QStringLiteral("< 4.5 s"));
    表格行(QStringLiteral("report run peak memory, endless news page, median of %1").arg(runs), endless.峰值MB,
           normal.峰值MB, QStringLiteral("MB"), QStringLiteral("the same, demo sources"), QStringLiteral("< 300 MB"));
    表格行(QStringLiteral("report run peak memory, 1 GiB gzip bomb as news page, median of %1").arg(runs), bomb.峰值MB,
           normal.峰值MB, QStringLiteral("MB"), QStringLiteral("the same, demo sources"), QStringLiteral("< 300 MB"));
    return 0;
}
