// Start to the first frame pushed to the display, and the resident memory at
// that moment, of the program with every source served by the local HTTPS
// server, beside two floors run in turn with it (median of N rounds each,
// default 10; each round starts with another of the three):
//   - bench_floor_window: one HTTPS GET of the news page, then a window of the
//     same size and font with 67 labels of Chinese text;
//   - bench_bare_window: a window of the same size, nothing else.
// The first frame is the first image a program sends to the X server, seen by
// the LD_PRELOAD library bench_first_frame (so an X display is needed: Xvfb
// will do). The first Paint event, which comes before any control is drawn,
// is stamped too. Prints a table.
//
//   bench_startup MORVANE FLOOR BARE FIRST_FRAME_LIB SOURCESERVER DEMO_ROOT [RUNS]

#include "child_run.h"
#include "median.h"
#include "table_row.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

namespace {

QTextStream out(stdout);

struct 结果
{
    double 首帧毫秒 = 0; // start to the first image sent to the X server
    double 首帧MB = 0;   // resident memory at that moment
    double 绘制毫秒 = 0; // start to the window's first Paint event
    double 结束毫秒 = 0; // start to the end (the start is over, idle)
    double 峰值MB = 0;
    QString 调用; // which call sent the first image
};

struct 程序
{
    QString 名称;
    QByteArray 路径;
    QList<QByteArray> 参数;
    std::vector<结果> 结果们;
};

// Runs a program once with the probes on; it ends once its start is over.
结果 运行一次(const 程序 &p, const QString &folder)
{
    const QString frameFile = folder + QStringLiteral("/frame");
    const QString paintFile = folder + QStringLiteral("/paint");
    QFile::remove(frameFile);
    QFile::remove(paintFile);
    const 子进程结果 run = 运行子进程(p.路径, p.参数);
    const qint64 startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(run.开始.time_since_epoch()).count();
    QFile frame(frameFile), paint(paintFile);
    if (!frame.open(QIODevice::ReadOnly))
        qFatal("%s sent no image to the X server", p.路径.constData());
    if (!paint.open(QIODevice::ReadOnly))
        qFatal("%s never painted its window", p.路径.constData());
    // <steady ns> <resident bytes> <call> <size>
    const QList<QByteArray> fields = frame.readAll().simplified().split(' ');
    if (fields.size() < 4)
        qFatal("unreadable frame stamp");
    const qint64 paintNs = paint.readAll().toLongLong();
    const qint64 frameNs = fields[0].toLongLong();
    if (frameNs < paintNs)
        qFatal("%s sent an image before its first paint (%s)", p.路径.constData(), fields[2].constData());
    结果 r;
    r.首帧毫秒 = double(frameNs - startNs) / 1e6;
    r.首帧MB = double(fields[1].toLongLong()) / double(1 << 20);
    r.绘制毫秒 = double(paintNs - startNs) / 1e6;
    r.结束毫秒 = std::chrono::duration<double, std::milli>(run.结束 - run.开始).count();
    r.峰值MB = run.峰值MB;
    r.调用 = QString::fromLatin1(fields[2] + ' ' + fields[3]);
    return r;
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
    if (args.size() < 7) {
        out << "usage: bench_startup MORVANE FLOOR BARE FIRST_FRAME_LIB SOURCESERVER DEMO_ROOT [RUNS]\n";
        return 64;
    }
    const int runs = args.size() > 7 ? args[7].toInt() : 10;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qFatal("bench_startup needs an X display (Xvfb will do): frames are seen on their way to the X server");

    // A data folder of its own, pointed at the local server.
    QTemporaryDir home;
    const QString data = home.path() + QStringLiteral("/share");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    const QString settings = data + QStringLiteral("/Tovrik/Morvane/设置.ini");
    QDir().mkpath(QFileInfo(settings).absolutePath());
    QProcess server;
    server.start(args[5], {QStringLiteral("--root"), args[6], QStringLiteral("--write-settings"), settings});
    if (!server.waitForReadyRead(10000) || !server.readLine().startsWith("ready"))
        qFatal("the sources server did not start");

    // For the programs started from now on.
    qputenv("LD_PRELOAD", QFileInfo(args[4]).absoluteFilePath().toLocal8Bit());
    qputenv("MORVANE_FRAME_STAMP", (home.path() + QStringLiteral("/frame")).toLocal8Bit());
    qputenv("MORVANE_SHOWN_STAMP", (home.path() + QStringLiteral("/paint")).toLocal8Bit());
    qputenv("MORVANE_QUIT_WHEN_IDLE", "1");

    std::array<程序, 3> programs{{
        {QStringLiteral("morvane"), args[1].toLocal8Bit(), {}, {}},
        {QStringLiteral("floor"), args[2].toLocal8Bit(), {settings.toLocal8Bit()}, {}},
        {QStringLiteral("bare"), args[3].toLocal8Bit(), {}, {}},
    }};
    程序 &ours = programs[0];
    程序 &floor = programs[1];
    程序 &bare = programs[2];

    // One start first: it downloads the databases and writes the city file, as
    // on a user's first morning. The figures are for the mornings after.
    const 结果 first = 运行一次(ours, home.path());
    for (int i = 0; i < runs; ++i)
        for (size_t k = 0; k < programs.size(); ++k) {
            程序 &p = programs[(size_t(i) + k) % programs.size()];
            p.结果们.push_back(运行一次(p, home.path()));
        }

    out << "start-up, median of " << runs << " rounds (display " << qEnvironmentVariable("DISPLAY")
        << ", first image by " << ours.结果们.front().调用 << ")\n";
    out << qSetFieldWidth(40) << Qt::left << "" << qSetFieldWidth(10) << Qt::right << "morvane"
        << "floor"
        << "bare"
        << "/floor" << qSetFieldWidth(0) << "   goal\n";
    const auto line = [&](const char *what, double 结果::*field, const char *goal) {
        out << qSetFieldWidth(40) << Qt::left << what << qSetFieldWidth(10) << Qt::right;
        const double a = 中位(programs[0].结果们, field), b = 中位(programs[1].结果们, field);
        out << 数(a) << 数(b) << 数(中位(programs[2].结果们, field)) << QString::number(a / b, 'f', 2)
            << qSetFieldWidth(0) << "   " << goal << '\n';
    };
    line("start to first frame (ms)", &结果::首帧毫秒, "<= 1.00");
    line("resident memory at first frame (MB)", &结果::首帧MB, "<= 1.05");
    line("start to first Paint event (ms)", &结果::绘制毫秒, "");
    line("start to idle, weather and saying in (ms)", &结果::结束毫秒, "");
    line("peak resident memory (MB)", &结果::峰值MB, "");
    out << "first Paint event to first frame (ms): morvane "
        << 数(中位(ours.结果们, &结果::首帧毫秒) - 中位(ours.结果们, &结果::绘制毫秒)) << ", floor "
        << 数(中位(floor.结果们, &结果::首帧毫秒) - 中位(floor.结果们, &结果::绘制毫秒)) << '\n';
    out << "first start (downloads the databases), first frame (ms): " << 数(first.首帧毫秒) << '\n';
    for (const 程序 &p : programs) {
        std::vector<double> v;
        for (const 结果 &r : p.结果们)
            v.push_back(r.首帧毫秒);
        std::sort(v.begin(), v.end());
        out << "first frame of " << p.名称 << ", min / median / max (ms): " << 数(v.front()) << " / "
            << 数(v[v.size() / 2]) << " / " << 数(v.back()) << '\n';
    }
    out.flush();

    const QString floorIs = QStringLiteral("floor: one HTTPS GET of the news page, then a window of the same size "
                                           "with 67 labels of Chinese text in the same font");
    const QString bareIs = QStringLiteral("bare Qt window of the same size");
    const QString n = QStringLiteral(", median of %1").arg(runs);
    表格行(QStringLiteral("start to first frame pushed to the display") + n, 中位(ours.结果们, &结果::首帧毫秒),
           中位(floor.结果们, &结果::首帧毫秒), QStringLiteral("ms"), floorIs, QStringLiteral("≤ 1.0×"));
    表格行(QStringLiteral("resident memory at the first frame") + n, 中位(ours.结果们, &结果::首帧MB),
           中位(floor.结果们, &结果::首帧MB), QStringLiteral("MB"), floorIs, QStringLiteral("≤ 1.05×"));
    表格行(QStringLiteral("start to first Paint event (no control drawn yet)") + n, 中位(ours.结果们, &结果::绘制毫秒),
           中位(floor.结果们, &结果::绘制毫秒), QStringLiteral("ms"), floorIs);
    表格行(QStringLiteral("start to first frame pushed to the display") + n, 中位(ours.结果们, &结果::首帧毫秒),
           中位(bare.结果们, &结果::首帧毫秒), QStringLiteral("ms"), bareIs);
    表格行(QStringLiteral("resident memory at the first frame") + n, 中位(ours.结果们, &结果::首帧MB),
           中位(bare.结果们, &结果::首帧MB), QStringLiteral("MB"), bareIs);
    server.kill();
    server.waitForFinished();
    return 0;
}
