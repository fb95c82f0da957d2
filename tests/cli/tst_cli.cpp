// The command line: arguments, and the report written without the window.

#include "source_server.h"
#include "testenv.h"

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/steps.h"
#include "platform/codepage.h"
#include "report/write.h"

#include <QAbstractButton>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using 服务器 = 测试::来源服务器;

namespace {

using 测试::运行结果;

// The program as a scheduler starts it: no display, no platform chosen.
运行结果 运行(const QStringList &参数, const QString &目录 = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return 测试::运行程序(QStringLiteral(MORVANE_PROGRAM), 参数, 目录, env);
}

QStringList 早报行(const QString &路径)
{
    const QByteArray bytes = 测试::读取(路径);
    if (!bytes.endsWith("\r\n"))
        return {};
    return 平台::代码页::系统().解码(bytes).chopped(2).split(QStringLiteral("\r\n"));
}

// The first headline of the demo news page, read without our scans.
QString 首条演示标题()
{
    const QString page = QString::fromUtf8(测试::读取(
        测试::源文件(QStringLiteral("data/demo/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html"))));
    return QRegularExpression(QStringLiteral("\"title\":\"([^\"]*)\"")).match(page).captured(1);
}

bool 都是警告(const QStringList &行)
{
    return std::all_of(行.begin(), 行.end(), [](const QString &l) { return l.startsWith(u"morvane: warning: "); });
}

QByteArray 城市文件内容(const QString &城市)
{
    return 平台::代码页::系统().编码(城市 + QStringLiteral("\r\n")).字节;
}

} // namespace

class CommandLineTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<服务器> m_server;
    QString m_viewerLog;
    std::unique_ptr<QTemporaryDir> m_dir; // for --out targets, anew for each case

private slots:
    void initTestCase()
    {
        m_viewerLog = 测试::安装假查看器();

        m_server = std::make_unique<服务器>();
        QVERIFY2(m_server->已启动(), qPrintable(m_server->错误()));
        QVERIFY(!首条演示标题().isEmpty());
    }

    void init()
    {
        测试::清空数据文件夹();
        QFile::remove(m_viewerLog);
        m_server->重置();
        m_server->写入设置();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutPattern");
        QTest::addColumn<QString>("stderrPattern");

        const QString none = QStringLiteral("^$");
        const QString version = QStringLiteral("^Morvane %1\n$").arg(QRegularExpression::escape(QStringLiteral(MORVANE_VERSION)));
        const QString help = QStringLiteral("--report <variant>");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << help << none;
        QTest::newRow("-h") << QStringList{"-h"} << 0 << help << none;
        QTest::newRow("help beside a report") << QStringList{"--report", "plain", "--help"} << 0 << help << none;
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << none;
        QTest::newRow("-v") << QStringList{"-v"} << 0 << version << none;

        QTest::newRow("report without variant") << QStringList{"--report"} << 2 << none << "Missing value after '--report'";
        QTest::newRow("unknown variant") << QStringList{"--report", "html"} << 2 << none << "variant 'html'";
        QTest::newRow("variant in capitals") << QStringList{"--report", "Plain"} << 2 << none << "variant 'Plain'";
        QTest::newRow("variant twice") << QStringList{"--report", "plain", "--report", "links"} << 2 << none
                                       << "'--report' is given more than once";
        QTest::newRow("out without value") << QStringList{"--report", "plain", "--out"} << 2 << none
                                           << "Missing value after '--out'";
        QTest::newRow("empty out") << QStringList{"--report", "plain", "--out", ""} << 2 << none
                                   << "'--out' needs a file name";
        QTest::newRow("empty city") << QStringList{"--report", "links", "--city", ""} << 2 << none
                                    << "'--city' needs a city name";
        QTest::newRow("out without report") << QStringList{"--out", "r.txt"} << 2 << none << "only go with '--report'";
        QTest::newRow("city without report") << QStringList{"--city", "南山"} << 2 << none << "only go with '--report'";
        QTest::newRow("misspelt option") << QStringList{"--reprot", "plain"} << 2 << none << "Unknown option 'reprot'";
        QTest::newRow("stray argument") << QStringList{"--report", "plain", "today"} << 2 << none
                                        << "Unexpected argument 'today'";
    }
    void arguments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutPattern);
        QFETCH(QString, stderrPattern);

        const 运行结果 r = 运行(args, m_dir->path());
        QCOMPARE(r.退出码, exitCode);
        QVERIFY2(QString::fromUtf8(r.输出).contains(QRegularExpression(stdoutPattern)), r.输出.constData());
        QVERIFY2(QString::fromUtf8(r.错误).contains(QRegularExpression(stderrPattern)), r.错误.constData());
        if (exitCode != 0) {
            // one line, naming the program
            QCOMPARE(r.错误行().size(), 1);
            QVERIFY(r.错误.startsWith("morvane: "));
        }
        // nothing ran: no report anywhere, no city file, no viewer
        QVERIFY(!QFile::exists(生成早报::早报路径()));
        QVERIFY(!QFile::exists(生成城市::城市文件路径()));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        QVERIFY(!QFile::exists(m_viewerLog));
    }

    // The report run's state, shown in a window: its buttons write the same bytes.
    void reportEqualsTheButton_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("city"); // empty: none given
        QTest::newRow("plain") << false << QString();
        QTest::newRow("links") << true << QString();
        QTest::newRow("plain, city given") << false << QStringLiteral("南山");
        QTest::newRow("links, city given") << true << QStringLiteral("南山");
    }
    void reportEqualsTheButton()
    {
        QFETCH(bool, linked);
        QFETCH(QString, city);
        测试::写入(生成城市::城市文件路径(), 城市文件内容(QStringLiteral("福田")));

        命令行::早报任务 task;
        task.种类 = linked ? 生成早报::种类::链接 : 生成早报::种类::普通;
        task.输出路径 = m_dir->filePath(QStringLiteral("早报.txt"));
        if (!city.isEmpty())
            task.城市 = city;
        QStringList said;
        早报状态 state;
        QCOMPARE(命令行::运行早报(task, [&](const QString &line) { said << line; }, &state), 命令行::成功);
        QVERIFY2(都是警告(said), qPrintable(said.join(u'\n')));
        // no window was built
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
        // the sources ran; the city given replaced the saved one and was not saved
        QCOMPARE(state.新闻[0].标题, 首条演示标题());
        QCOMPARE(state.城市, city.isEmpty() ? QStringLiteral("福田") : city);
        QCOMPARE(测试::读取(生成城市::城市文件路径()), 城市文件内容(QStringLiteral("福田")));
        QVERIFY(!QFile::exists(生成早报::早报路径()));

        主窗口 w;
        w.设置早报(state);
        QTest::mouseClick(测试::控件<QAbstractButton>(w, QString::fromUtf8(linked ? "生成" : "Command1")),
                          Qt::LeftButton);
        const QByteArray written = 测试::读取(task.输出路径);
        QVERIFY(written.contains(首条演示标题().toUtf8()));
        QCOMPARE(written, 测试::读取(生成早报::早报路径()));
        // the button's viewer only
        QTRY_COMPARE(测试::读取(m_viewerLog), 生成早报::早报路径().toLocal8Bit() + "\n");
    }

    void reportRun_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");  // relative to the case's folder; empty: the data folder's report
        QTest::addColumn<QString>("city"); // in the report
        QTest::addColumn<QString>("weather"); // the demo answer for that city
        QTest::addColumn<QString>("headline1");

        const QString title = 首条演示标题();
        QTest::newRow("plain, to the data folder")
            << QStringList{"--report", "plain"} << QString() << "龙岗" << "多云" << "1:" + title;
        QTest::newRow("links, to a new folder")
            << QStringList{"--report", "links", "--out", "新/早报.txt"} << "新/早报.txt" << "龙岗" << "多云"
            << "\">" + title + "</a>";
        // the weather is that of the city given
        QTest::newRow("city given")
            << QStringList{"--city", "杭州", "--report", "plain", "--out", "r.txt"} << "r.txt" << "杭州" << "小雨"
            << "1:" + title;
    }
    void reportRun()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QFETCH(QString, city);
        QFETCH(QString, weather);
        QFETCH(QString, headline1);

        const 运行结果 r = 运行(args, m_dir->path());
        QCOMPARE(r.退出码, 0);
        QVERIFY(r.输出.isEmpty());
        QVERIFY2(都是警告(r.错误行()), r.错误.constData());
        const QStringList lines = 早报行(out.isEmpty() ? 生成早报::早报路径() : m_dir->filePath(out));
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines[1], city + QStringLiteral("天气: ") + weather);
        QVERIFY2(lines[7].contains(headline1), qPrintable(lines[7]));
        // the first start made the city file; a city given is not saved
        QCOMPARE(测试::读取(生成城市::城市文件路径()), 城市文件内容(QStringLiteral("龙岗")));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(m_viewerLog));
    }

    void failedSourcesStillGiveAReport()
    {
        测试::清空数据文件夹(); // no settings: no news source
        const 运行结果 r = 运行({QStringLiteral("--report"), QStringLiteral("links")});
        QCOMPARE(r.退出码, 0);
        QVERIFY2(r.错误行().contains(QStringLiteral("morvane: warning: 未设置新闻来源")), r.错误.constData());
        QVERIFY(都是警告(r.错误行()));
        QCOMPARE(早报行(生成早报::早报路径()).size(), 20);
    }

    void reportThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("out"); // in the case's folder; empty: the data folder's report
        QTest::addColumn<QString>("blocker"); // made first: "folder" at out, or "file" at its folder
        QTest::newRow("--out is a folder") << "r" << "folder";
        QTest::newRow("--out inside a file") << "f/r.txt" << "file";
        QTest::newRow("report file is a folder") << QString() << "folder";
    }
    void reportThatCannotBeWritten()
    {
        QFETCH(QString, out);
        QFETCH(QString, blocker);

        const QString path = out.isEmpty() ? 生成早报::早报路径() : m_dir->filePath(out);
        if (blocker == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else
            测试::写入(QFileInfo(path).absolutePath(), "a file");
        QStringList args{QStringLiteral("--report"), QStringLiteral("plain")};
        if (!out.isEmpty())
            args << QStringLiteral("--out") << path;

        const 运行结果 r = 运行(args);
        QCOMPARE(r.退出码, 1);
        QVERIFY(r.输出.isEmpty());
        // warnings (if any), then one line that says why, naming the place
        QStringList lines = r.错误行();
        QVERIFY(!lines.isEmpty());
        const QString reason = lines.takeLast();
        QVERIFY2(reason.startsWith(u"morvane: report not written: "), qPrintable(reason));
        QVERIFY2(reason.contains(out.isEmpty() ? path : QFileInfo(path).path()), qPrintable(reason));
        QVERIFY(都是警告(lines));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(m_viewerLog));
    }
};

MORVANE_TEST_MAIN(CommandLineTest)
#include "tst_cli.moc"
