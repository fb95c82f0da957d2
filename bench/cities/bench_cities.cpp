// A report run (morvane --report plain) with the weather of the main city
// and eight more cities (more_cities), beside the same run with the main
// city alone, every weather answer 50 ms late: the cities are asked at once,
// so the nine answers cost about what one does. Runs of both kinds in turn
// (each round starting with the other), median of N each (default 9).
// Prints a table; asserts nothing.
//
//   bench_cities MORVANE SOURCESERVER DEMO_ROOT [RUNS]

#include "child_run.h"
#include "median.h"
#include "sources_server.h"
#include "table_row.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <vector>

namespace {

QTextStream out(stdout);
constexpr int 延迟毫秒 = 50;
// Eight cities of the city table; each gets the 杭州 demo answer under its code.
const char *const 城市[] = {"北京", "杭州", "青岛", "上海", "天津", "重庆", "广州", "南京"};
const char *const 编码[] = {"101010100", "101210101", "101120201", "101020100",
                            "101030100", "101040100", "101280101", "101190101"};

double 运行一次(const QString &program)
{
    const 子进程结果 run = 运行子进程(program.toLocal8Bit(), {"--report", "plain"}, true);
    return std::chrono::duration<double, std::milli>(run.结束 - run.开始).count();
}

// The demo folder with an answer for every city above.
void 复制演示(const QString &from, const QString &to)
{
    复制文件夹(from, to);
    const QString weather = to + QStringLiteral("/jisuapi/weather/");
    for (const char *code : 编码)
        QFile::copy(weather + QStringLiteral("101210101.json"),
                    weather + QLatin1String(code) + QStringLiteral(".json"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        out << "usage: bench_cities MORVANE SOURCESERVER DEMO_ROOT [RUNS]\n";
        return 64;
    }
    const QString program = args[1];
    const int runs = args.size() > 4 ? args[4].toInt() : 9;

    // A data folder of its own, pointed at the local server.
    QTemporaryDir home;
    const QString data = home.path() + QStringLiteral("/share");
    const QString root = home.path() + QStringLiteral("/demo");
    复制演示(QDir(args[3]).absolutePath(), root);
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    const QString settingsFile = data + QStringLiteral("/Tovrik/Morvane/设置.ini");
    QDir().mkpath(QFileInfo(settingsFile).absolutePath());
    来源服务器进程 server(args[2], root, settingsFile);
    server.行为("/jisuapi/weather", "mode=delay&ms=" + QByteArray::number(延迟毫秒));
    QStringList cities;
    for (const char *city : 城市)
        cities << QString::fromUtf8(city);
    const auto setCities = [&](bool more) {
        QSettings settings(settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("more_cities"), more ? cities.join(QChar(0xFF0C)) : QString()); // ，
        settings.sync();
    };
    setCities(true);
    运行一次(program); // the first run downloads the databases

    std::vector<double> one, nine;
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool more = (i + k) % 2 == 1;
            setCities(more);
            (more ? nine : one).push_back(运行一次(program));
        }
    }
    const double a = 中位(one), b = 中位(nine);
    out << "report run (--report plain), every weather answer " << 延迟毫秒 << " ms late, median of " << runs
        << " runs each\n";
    out << "  main city + 8 more cities: " << QString::number(b, 'f', 1)
        << " ms   main city alone: " << QString::number(a, 'f', 1) << " ms   ratio " << QString::number(b / a, 'f', 2)
        << '\n';
    out.flush();
    表格行(QStringLiteral("report run with 8 more cities, weather %1 ms late, median of %2").arg(延迟毫秒).arg(runs), b,
           a, QStringLiteral("ms"), QStringLiteral("the same, main city alone"), QStringLiteral("≤ 1.3×"));
    return 0;
}
