// The report without a window, `morvane --report links`, against the local
// sources server and the data folder's databases, beside two floors run in
// turn with it (each round starts with another; medians):
//   - a shell pipeline doing the same work with common tools: curl the news
//     page and the weather answer (checking the certificate against the test
//     CA), mdb-export | grep the city's code, mdb-export | shuf -n1 a saying;
//   - bench_headless_floor: the start's steps and the report with our own
//     code, nothing more;
// with sayings tables of 542 rows (the bundled one), 100,000 and 1,000,000
// rows (written with our Jet writer). Then the report's peak resident memory
// with news pages of 1, 10 and 20 MB (records of the usual shape) over its
// peak with the demo page, per MB of page. Prints a table.
//
//   bench_headless MORVANE FLOOR SOURCESERVER DEMO_ROOT [RUNS]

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

#include <array>
#include <chrono>
#include <functional>
#include <vector>

namespace {

QTextStream out(stdout);
const QString 新闻路径 = QStringLiteral("/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html");

// The pipeline: $1 the data folder, $2 the CA file, $3 the news host, $4 the
// weather host, $5 the weather key. The city is the city file's, as ours.
const char 管道[] = R"(set -e
cd "$1"
city=$(head -n 1 城市.txt | tr -d '\r')
news=$(curl -sS --cacert "$2" "https://$3/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html")
code=$(mdb-export 城市代码.mdb 城市代码表 | grep "^\"$city\"," | cut -d , -f 2 | tr -d '"')
weather=$(curl -sS --cacert "$2" "https://$4/jisuapi/weather?city=&cityid=&citycode=$code&appkey=$5")
saying=$(mdb-export 名言警句.mdb 名言表 | shuf -n 1)
printf '%s\n%s\n%s\n' "$news" "$weather" "$saying" > pipeline.txt
)";

struct 结果
{
    double 毫秒 = 0;
    double 峰值MB = 0;
};

struct 程序
{
    QByteArray 路径;
    QList<QByteArray> 参数;
    std::vector<结果> 结果们;

    结果 运行() const
    {
        const 子进程结果 run = 运行子进程(路径, 参数);
        return {std::chrono::duration<double, std::milli>(run.结束 - run.开始).count(), run.峰值MB};
    }
};

// Each round runs every program once, starting with another each time.
template<size_t N>
void 轮流(std::array<程序 *, N> programs, int rounds, const std::function<void(size_t)> &before = {})
{
    for (程序 *p : programs)
        p->结果们.clear();
    for (int i = 0; i < rounds; ++i)
        for (size_t k = 0; k < N; ++k) {
            const size_t which = (size_t(i) + k) % N;
            if (before)
                before(which);
            programs[which]->结果们.push_back(programs[which]->运行());
        }
}

// A sayings table of n rows, written by our Jet writer (mdbwrite) from a
// TSV file. Both are made outside this process's memory: a child's peak
// memory counts ours too (see child_run.h).
void 写名言库(const QString &path, int n, const QString &folder)
{
    const QString tsv = folder + QStringLiteral("/sayings.tsv");
    QFile f(tsv);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(tsv));
    f.write(QStringLiteral("序号\t名言\n").toUtf8());
    const QByteArray text = QStringLiteral("条：千里之行，始于足下。——老子\n").toUtf8();
    for (int i = 1; i <= n; ++i)
        f.write(QByteArray::number(i) + "\t第" + QByteArray::number(i) + text);
    f.close();
    运行子进程(MORVANE_MDBWRITE,
               {"--table", QStringLiteral("名言表").toUtf8(), "--column", QStringLiteral("序号:long").toUtf8(),
                "--column", QStringLiteral("名言:text").toUtf8(), path.toLocal8Bit(), tsv.toLocal8Bit()});
    QFile::remove(tsv);
}

// A valid news page of at least mb MiB: article records as the channel
// writes them, one after another; written as it is made.
void 写新闻页(const QString &path, int mb)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write("artiList({\"BBM54PGAwangning\":[\n");
    const QByteArray title = QStringLiteral("条：市图书馆夜间开放延长至晚十点，周末增设亲子阅读专场").toUtf8();
    const QByteArray source = QStringLiteral("演示日报").toUtf8();
    for (int i = 1; f.pos() < qint64(mb) << 20; ++i) {
        const QByteArray n = QByteArray::number(i);
        f.write((i > 1 ? ",\n{\"id\":\"D" : "{\"id\":\"D") + n + "NEWS\",\"title\":\"第" + n + title
                + "\",\"priority\":89,\"url\":\"https://demo.invalid/news/2025/03/d" + n + "news.html\",\"source\":\""
                + source + "\",\"ptime\":\"2025-03-14 07:07:00\",\"imgsrc\":\"https://demo.invalid/img/d" + n
                + "news.jpg\",\"commentCount\":57,\"skipType\":\"doc\"}");
    }
    f.write("\n]})");
}

void 替换文件(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
}

QString 数(double v)
{
    return QString::number(v, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        out << "usage: bench_headless MORVANE FLOOR SOURCESERVER DEMO_ROOT [RUNS]\n";
        return 64;
    }
    const int runs = args.size() > 5 ? args[5].toInt() : 10;

    // A data folder of its own, and a copy of the demo sources whose news
    // page can be swapped.
    QTemporaryDir home;
    const QString data = home.path() + QStringLiteral("/share/Tovrik/Morvane");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/share")).toLocal8Bit());
    const QString settingsFile = data + QStringLiteral("/设置.ini");
    QDir().mkpath(data);
    const QString sources = home.path() + QStringLiteral("/sources");
    复制文件夹(QDir(args[4]).absolutePath(), sources);
    来源服务器进程 server(args[3], sources, settingsFile);
    const QSettings settings(settingsFile, QSettings::IniFormat);

    程序 report{args[1].toLocal8Bit(), {"--report", "links"}, {}};
    程序 floor{args[2].toLocal8Bit(), {}, {}};
    程序 pipeline{"/bin/sh",
                  {"-c", 管道, "sh", data.toLocal8Bit(), settings.value(QStringLiteral("ca_file")).toByteArray(),
                   settings.value(QStringLiteral("news_host")).toByteArray(),
                   settings.value(QStringLiteral("weather_host")).toByteArray(),
                   "b8f2c61d07a94e3f5c2d8a1b96e0f47c"}, // the default weather_appkey, as ours sends
                  {}};
    // The first report downloads the databases and writes the city file.
    report.运行();
    const QString sayings = data + QStringLiteral("/名言警句.mdb");
    const QString bundled = home.path() + QStringLiteral("/bundled.mdb");
    替换文件(sayings, bundled);

    out << "headless report, median of " << runs << " rounds (ms; peak resident MB)\n";
    out << qSetFieldWidth(22) << Qt::left << "sayings" << qSetFieldWidth(16) << Qt::right << "--report links"
        << "pipeline"
        << "floor"
        << "/pipeline"
        << "/floor" << qSetFieldWidth(0) << '\n';
    struct 行
    {
        int 行数;
        double 我们, 管道, 底;
    };
    std::vector<行> rows;
    for (const int n : {542, 100000, 1000000}) {
        if (n != 542)
            写名言库(sayings, n, home.path());
        // Checks the new file once; its verdict is kept for the runs after.
        report.运行();
        floor.运行();
        pipeline.运行();
        QFile made(data + QStringLiteral("/pipeline.txt"));
        if (!made.open(QIODevice::ReadOnly) || !made.readAll().contains("\"weather\""))
            qFatal("the pipeline did not get the weather");
        轮流<3>({&report, &pipeline, &floor}, runs);
        const 行 r{n, 中位(report.结果们, &结果::毫秒), 中位(pipeline.结果们, &结果::毫秒),
                   中位(floor.结果们, &结果::毫秒)};
        rows.push_back(r);
        out << qSetFieldWidth(22) << Qt::left << QString::number(n) << qSetFieldWidth(16) << Qt::right
            << 数(r.我们) + QStringLiteral("; ") + 数(中位(report.结果们, &结果::峰值MB))
            << 数(r.管道) + QStringLiteral("; ") + 数(中位(pipeline.结果们, &结果::峰值MB))
            << 数(r.底) + QStringLiteral("; ") + 数(中位(floor.结果们, &结果::峰值MB))
            << QString::number(r.我们 / r.管道, 'f', 2) << QString::number(r.我们 / r.底, 'f', 2) << qSetFieldWidth(0)
            << '\n';
        out.flush();
    }
    out << "peak memory: the largest process's (of the pipeline: sh, curl or mdb-export), at least this "
           "benchmark's own\n";

    // The news page's memory, with the bundled sayings table again.
    替换文件(bundled, sayings);
    report.运行();
    const QString served = sources + 新闻路径;
    const QString demoPage = home.path() + QStringLiteral("/page-demo");
    替换文件(served, demoPage);
    const std::array<int, 3> sizes{1, 10, 20};
    QStringList pages{demoPage};
    for (const int mb : sizes) {
        pages << home.path() + QStringLiteral("/page-%1").arg(mb);
        写新闻页(pages.back(), mb);
    }
    std::array<程序, 4> withPage{report, report, report, report};
    轮流<4>({&withPage[0], &withPage[1], &withPage[2], &withPage[3]}, runs,
            [&](size_t which) { 替换文件(pages[qsizetype(which)], served); });
    const double demoPeak = 中位(withPage[0].结果们, &结果::峰值MB);
    out << "\nreport peak resident memory by news page, median of " << runs << " rounds: demo page " << 数(demoPeak)
        << " MB";
    for (size_t i = 0; i < sizes.size(); ++i)
        out << "; " << sizes[i] << " MB page " << 数(中位(withPage[i + 1].结果们, &结果::峰值MB)) << " MB";
    out << '\n';
    out.flush();

    for (const 行 &r : rows)
        表格行(QStringLiteral("`--report links`, sayings table of %L1 rows, median of %2").arg(r.行数).arg(runs),
               r.我们, r.管道, QStringLiteral("ms"),
               QStringLiteral("shell pipeline: curl the news page and the weather, mdb-export | grep the city code, "
                              "mdb-export | shuf -n1 the saying"),
               r.行数 == 542 ? QStringLiteral("≤ 0.6×") : QString());
    表格行(QStringLiteral("`--report links`, sayings table of 542 rows, median of %1").arg(runs), rows[0].我们,
           rows[0].底, QStringLiteral("ms"),
           QStringLiteral("our floor: the start's steps and the report on a QCoreApplication"),
           QStringLiteral("≤ 1.1×"));
    for (size_t i = 0; i < sizes.size(); ++i)
        表格行(QStringLiteral("`--report` peak memory over the demo page's, %1 MB news page, median of %2")
                   .arg(sizes[i])
                   .arg(runs),
               中位(withPage[i + 1].结果们, &结果::峰值MB) - demoPeak, double(sizes[i]), QStringLiteral("MB"),
               QStringLiteral("the page's own size"), QStringLiteral("≤ 1.5×"));
    return 0;
}
