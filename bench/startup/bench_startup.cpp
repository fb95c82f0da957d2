// Start to window shown, and peak resident memory, of the program with every
// source served by the local HTTPS server, beside a bare Qt Widgets window of
// the same size: median of N runs each (default 10). Prints a table.
//
//   bench_startup MORVANE BARE_WINDOW SOURCESERVER DEMO_ROOT [RUNS]

#include "child_run.h"
#include "table_row.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

QTextStream out(stdout);

struct 结果
{
    double 显示毫秒 = 0;
    double 结束毫秒 = 0;
    double 峰值MB = 0;
};

// Runs the program once with the probe hooks on.
结果 运行一次(const QString &program, const QString &stampFile)
{
    QFile::remove(stampFile);
    qputenv("MORVANE_SHOWN_STAMP", stampFile.toLocal8Bit());
    qputenv("MORVANE_QUIT_WHEN_IDLE", "1");
    const 子进程结果 run = 运行子进程(program.toLocal8Bit());
    QFile stamp(stampFile);
    if (!stamp.open(QIODevice::ReadOnly))
        qFatal("%s never painted its window", qPrintable(program));
    const qint64 shownNs = stamp.readAll().toLongLong();
    const qint64 startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(run.开始.time_since_epoch()).count();
    结果 r;
    r.显示毫秒 = double(shownNs - startNs) / 1e6;
    r.结束毫秒 = std::chrono::duration<double, std::milli>(run.结束 - run.开始).count();
    r.峰值MB = run.峰值MB;
    return r;
}

double 中位(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void 行(const char *what, double ours, double bare, const char *goal)
{
    out << qSetFieldWidth(34) << Qt::left << what << qSetFieldWidth(11) << Qt::right
        << QString::number(ours, 'f', 1) << QString::number(bare, 'f', 1) << QString::number(ours / bare, 'f', 2)
        << qSetFieldWidth(0) << "   " << goal << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        out << "usage: bench_startup MORVANE BARE_WINDOW SOURCESERVER DEMO_ROOT [RUNS]\n";
        return 64;
    }
    const int runs = args.size() > 5 ? args[5].toInt() : 10;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // A data folder of its own, pointed at the local server.
    QTemporaryDir home;
    const QString data = home.path() + QStringLiteral("/share");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    const QString settings = data + QStringLiteral("/Tovrik/Morvane/设置.ini");
    QDir().mkpath(QFileInfo(settings).absolutePath());
    QProcess server;
    server.start(args[3], {QStringLiteral("--root"), args[4], QStringLiteral("--write-settings"), settings});
    if (!server.waitForReadyRead(10000) || !server.readLine().startsWith("ready"))
        qFatal("the sources server did not start");

    const QString stamp = home.path() + QStringLiteral("/shown");
    // One start first: it downloads the databases and writes the city file, as
    // on a user's first morning. The figures are for the mornings after.
    const 结果 first = 运行一次(args[1], stamp);

    std::vector<double> shown, rss, whole, bareShown, bareRss;
    for (int i = 0; i < runs; ++i) {
        const 结果 ours = 运行一次(args[1], stamp);
        const 结果 bare = 运行一次(args[2], stamp);
        shown.push_back(ours.显示毫秒);
        whole.push_back(ours.结束毫秒);
        rss.push_back(ours.峰值MB);
        bareShown.push_back(bare.显示毫秒);
        bareRss.push_back(bare.峰值MB);
    }
    out << "start-up, median of " << runs << " runs (platform " << qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("xcb"))
        << ")\n";
    out << qSetFieldWidth(34) << Qt::left << "" << qSetFieldWidth(11) << Qt::right << "morvane" << "bare"
        << "ratio" << qSetFieldWidth(0) << "   goal\n";
    行("start to window shown (ms)", 中位(shown), 中位(bareShown), "<= 1.50");
    行("peak resident memory (MB)", 中位(rss), 中位(bareRss), "<= 1.30");
    out.flush();
    表格行(QStringLiteral("start to window shown, median of %1").arg(runs), 中位(shown), 中位(bareShown),
           QStringLiteral("ms"), QStringLiteral("bare Qt window of the same size"), QStringLiteral("≤ 1.5×"));
    表格行(QStringLiteral("peak resident memory, median of %1").arg(runs), 中位(rss), 中位(bareRss), QStringLiteral("MB"),
           QStringLiteral("bare Qt window of the same size"), QStringLiteral("≤ 1.3×"));
    out << "whole start incl. weather and saying (ms): " << QString::number(中位(whole), 'f', 1) << '\n';
    out << "first start (downloads the databases), window shown (ms): " << QString::number(first.显示毫秒, 'f', 1)
        << '\n';
    server.kill();
    server.waitForFinished();
    return 0;
}
