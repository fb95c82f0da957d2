// Per-call cost of the city lookup and of the saying draw, each beside a
// full read of the same table by mdb-export piped into grep, measured in the
// same run; and what naming a database by its content costs on every read
// (reading it, hashing it, the private copy libmdb reads) beside the run of
// the checker that a kept verdict saves. Prints a table; asserts nothing.

#include "jetwriter/jet4.h"
#include "median.h"
#include "table_row.h"
#include "jetwriter/mdbfile.h"
#include "platform/datafolder.h"
#include "refdb/lookup.h"
#include "refdb/mdb_guard.h"
#include "refdb/provision.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

QTextStream out(stdout);

// Median wall time of `runs` calls, in milliseconds.
double 中位数(int runs, const std::function<void()> &call)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        call();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void 外部(const QString &command)
{
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    p.waitForFinished(-1);
    if (p.readAllStandardOutput().isEmpty())
        qFatal("baseline found nothing: %s", qPrintable(command));
}

// One run of the checker program on the file, as the program starts it.
void 检查一次(const QString &file, const QString &table, const QStringList &columns)
{
    QProcess p;
    p.start(数据库检查::检查程序(), QStringList{file, table} + columns);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("the checker refused %s", qPrintable(file));
}

// Ours: a read of a database whose verdict is known (in this run's memory,
// as for every read after the first). Baseline: the checker's run that the
// verdict saves. Interleaved runs, medians in ms.
std::pair<double, double> 按内容确认(const QString &file, const QString &table, const QStringList &columns, int runs)
{
    数据库检查::确认可读(file, table, columns); // checked once, remembered
    std::vector<double> ours, baseline;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        数据库检查::确认可读(file, table, columns);
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        检查一次(file, table, columns);
        baseline.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return {中位(ours), 中位(baseline)};
}

QString 引号(const QString &s)
{
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

void 行(const QString &what, double ours, double baseline)
{
    out << qSetFieldWidth(44) << Qt::left << what << qSetFieldWidth(12) << Qt::right << QString::number(ours, 'f', 3)
        << QString::number(baseline, 'f', 3) << QString::number(ours / baseline, 'f', 3) << qSetFieldWidth(0) << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("MORVANE_MDBCHECK"))
        qputenv("MORVANE_MDBCHECK", MORVANE_BENCH_MDBCHECK);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;

    const QString cities = 连接数据库::城市代码库路径();
    数据库准备::准备数据库(cities, 数据库准备::城市代码库, {}); // the bundled copy

    out << "what (median ms per call)" << Qt::endl;
    out << qSetFieldWidth(44) << Qt::left << "" << qSetFieldWidth(12) << Qt::right << "ours"
        << "baseline"
        << "ratio" << qSetFieldWidth(0) << '\n';

    QElapsedTimer first;
    first.start();
    城市编码::查询城市编码(QStringLiteral("龙岗"), {});
    const double firstMs = double(first.nsecsElapsed()) / 1e6;

    const double lookup = 中位数(runs, [] { 城市编码::查询城市编码(QStringLiteral("龙岗"), {}); });
    const double lookupLast = 中位数(runs, [] { 城市编码::查询城市编码(QStringLiteral("忻城"), {}); });
    const QString exportCities = QStringLiteral("mdb-export %1 城市代码表 | grep ").arg(引号(cities));
    const double grepCities =
        中位数(std::max(5, runs / 5), [&] { 外部(exportCities + QStringLiteral("'^\"龙岗\"'")); });
    行(QStringLiteral("city lookup, 3203 rows (龙岗)"), lookup, grepCities);
    表格行(QStringLiteral("city lookup per call, 3,203 rows"), lookup, grepCities, QStringLiteral("ms"),
           QStringLiteral("mdb-export | grep"));
    行(QStringLiteral("city lookup, a late row (忻城)"), lookupLast, grepCities);
    行(QStringLiteral("first lookup of a run (with the file check)"), firstMs, grepCities);

    // A sayings table of 100,000 rows in place of the bundled one.
    jetwriter::Table t;
    t.shape.name = QStringLiteral("名言表");
    t.shape.columns = {{QStringLiteral("序号"), jetwriter::ColumnType::Long, false},
                       {QStringLiteral("名言"), jetwriter::ColumnType::Text, false}};
    for (int i = 1; i <= 100000; ++i)
        t.rows.push_back({jetwriter::Value(qint32(i)),
                          jetwriter::Value(QStringLiteral("第%1条：千里之行，始于足下。——老子").arg(i))});
    const QString sayings = 获取一言::名言库路径();
    jetwriter::writeDatabaseFile(sayings, jetwriter::buildDatabase(t, QDateTime::currentDateTime()));
    获取一言::抽取(1, {}); // checks the file once
    const double draw = 中位数(std::max(5, runs / 5), [] { 获取一言::抽取(获取一言::抽取数字(), {}); });
    const double grepSayings =
        中位数(5, [&] { 外部(QStringLiteral("mdb-export %1 名言表 | grep '^54321,'").arg(引号(sayings))); });
    行(QStringLiteral("saying draw, 100,000 rows"), draw, grepSayings);
    out.flush();
    表格行(QStringLiteral("saying draw per call, 100,000 rows"), draw, grepSayings, QStringLiteral("ms"),
           QStringLiteral("mdb-export | grep"));
    out << "\nbaseline: mdb-export of the whole table piped into grep for one row\n";

    // The verdict by content: hashing on every read against the check it
    // saves, for the bundled databases and one of the most a file may have.
    out << "\nknown content, read and hashed (ours) beside the checker's run it saves (baseline), median ms\n";
    const QStringList sayingColumns{QStringLiteral("序号"), QStringLiteral("名言")};
    const auto verdictRow = [&](const QString &what, const QString &file, const QString &table,
                                const QStringList &columns, int n) {
        const auto [ours, baseline] = 按内容确认(file, table, columns, n);
        行(what + QStringLiteral(" (%1 KiB)").arg(QFileInfo(file).size() / 1024), ours, baseline);
        表格行(QStringLiteral("known database read and hashed, %1").arg(what), ours, baseline, QStringLiteral("ms"),
               QStringLiteral("checker run saved"));
    };
    const QString bundledSayings = home.filePath(QStringLiteral("bundled-sayings.mdb"));
    QFile::copy(QStringLiteral(":/data/名言警句.mdb"), bundledSayings);
    verdictRow(QStringLiteral("bundled sayings"), bundledSayings, QStringLiteral("名言表"), sayingColumns,
               std::max(5, runs / 5));
    verdictRow(QStringLiteral("bundled city codes"), cities, QStringLiteral("城市代码表"), {QStringLiteral("城市")},
               std::max(5, runs / 5));
    // Text of 200 CJK characters a row is stored as UCS-2: about 60 MiB.
    jetwriter::Table big;
    big.shape = t.shape;
    const QString filler = QString(190, QChar(0x6C34));
    for (int i = 1; i <= 140000; ++i)
        big.rows.push_back(
            {jetwriter::Value(qint32(i)), jetwriter::Value(QStringLiteral("%1%2").arg(i, 10).arg(filler))});
    const QString bigFile = home.filePath(QStringLiteral("big.mdb"));
    jetwriter::writeDatabaseFile(bigFile, jetwriter::buildDatabase(big, QDateTime::currentDateTime()));
    big.rows.clear();
    verdictRow(QStringLiteral("sayings near the 64 MiB cap"), bigFile, QStringLiteral("名言表"), sayingColumns, 5);
    return 0;
}
