// Per-call cost of the city lookup and of the saying draw, each beside a
// full read of the same table by mdb-export piped into grep, measured in the
// same run. Prints a table; asserts nothing.

#include "jetwriter/jet4.h"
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
    return 0;
}
