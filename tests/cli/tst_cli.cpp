// The command line: arguments, and the report written without the window.

#include "source_server.h"
#include "testenv.h"

#include "morning/command_line.h"
#include "morning/last_good.h"
#include "window/main_window.h"
#include "morning/steps.h"
#include "platform/codepage.h"
#include "platform/datafolder.h"
#include "platform/settings.h"
#include "report/write.h"
#include "sources/news_page.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <clocale>
#include <csignal>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using 服务器 = 测试::来源服务器;

namespace {

using 测试::运行结果;

QProcessEnvironment 调度环境()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// The program as a scheduler starts it: no display, no platform chosen.
运行结果 运行(const QStringList &参数, const QString &目录 = QString())
{
    return 测试::运行程序(QStringLiteral(MORVANE_PROGRAM), 参数, 目录, 调度环境());
}

// The same, for runs that could wait for ever or read without end: stopped
// after 30 s, and held to 2 GiB of address space.
运行结果 有限运行(const QStringList &参数, const QString &目录 = QString())
{
    return 测试::运行程序(QStringLiteral(MORVANE_PROGRAM), 参数, 目录, 调度环境(), 30000, [] {
        const rlimit limit{rlim_t(2) << 30, rlim_t(2) << 30};
        ::setrlimit(RLIMIT_AS, &limit);
    });
}

// The stderr lines that are not warnings.
QStringList 非警告(const QStringList &行)
{
    QStringList out;
    for (const QString &l : 行) {
        if (!l.startsWith(u"morvane: warning: "))
            out << l;
    }
    return out;
}

bool 有本地化(const char *名称)
{
    if (locale_t l = ::newlocale(LC_ALL_MASK, 名称, nullptr)) {
        ::freelocale(l);
        return true;
    }
    return false;
}

// A shell word that gives exactly these bytes, whatever the shell's locale.
QString 字节参数(const QByteArray &字节)
{
    QString escaped;
    for (const char c : 字节)
        escaped += QStringLiteral("\\%1").arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
    return QStringLiteral("\"$(printf '%1')\"").arg(escaped);
}

QStringList 早报行(const QString &路径)
{
    const QByteArray bytes = 测试::读取(路径);
    if (!bytes.endsWith("\r\n"))
        return {};
    return 平台::代码页::系统().解码(bytes).chopped(2).split(QStringLiteral("\r\n"));
}

// The first headline of the news page the server serves (of the usual
// shape), read without our scans.
QString 首条演示标题()
{
    const QString page = QString::fromUtf8(测试::读取(测试::源文件(QString::fromLatin1(测试::常见新闻页))));
    return QRegularExpression(QStringLiteral("\"title\":\"([^\"]*)\"")).match(page).captured(1);
}

QByteArray 演示文件(const QString &路径)
{
    return 测试::读取(测试::源文件(QStringLiteral("data/demo/") + 路径));
}

bool 都是警告(const QStringList &行)
{
    return std::all_of(行.begin(), 行.end(), [](const QString &l) { return l.startsWith(u"morvane: warning: "); });
}

QByteArray 城市文件内容(const QString &城市)
{
    return 平台::代码页::系统().编码(城市 + QStringLiteral("\r\n")).字节;
}

// The bundled sayings database with the usage map's row offsets cleared:
// libmdb crashes on it (a fault found by fuzzing); the checker refuses it.
QByteArray 令libmdb崩溃的名言库()
{
    QByteArray bytes = 测试::读取(测试::构建文件(QStringLiteral("data/名言警句.mdb")));
    if (bytes.size() < 3 * 4096)
        qFatal("no bundled sayings database");
    for (int offset : {0x2e, 0x30, 0x32})
        bytes[4096 + offset] = bytes[4096 + offset + 1] = 0;
    return bytes;
}

// Writes the bytes into the file as it is (same file, same number), and
// sets its modification time back.
void 原地改写(const QString &路径, const QByteArray &字节)
{
    QFile file(路径);
    const QDateTime modified = QFileInfo(路径).lastModified();
    if (!file.open(QIODevice::ReadWrite) || file.write(字节) != 字节.size()
        || !file.setFileTime(modified, QFileDevice::FileModificationTime))
        qFatal("cannot change the file in place");
}

// The verdict file as the program wrote it before its verdicts named the
// content: the file by path, size, times (ns) and number, as they are now.
QByteArray 按文件属性的旧结论(const QString &路径)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(路径).constData(), &st) != 0)
        qFatal("cannot stat the database");
    const QJsonObject entry{{QStringLiteral("路径"), QFileInfo(路径).absoluteFilePath()},
                            {QStringLiteral("表"), QStringLiteral("名言表")},
                            {QStringLiteral("列"), QJsonArray{QStringLiteral("序号"), QStringLiteral("名言")}},
                            {QStringLiteral("大小"), QString::number(st.st_size)},
                            {QStringLiteral("修改"),
                             QString::number(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec)},
                            {QStringLiteral("变更"),
                             QString::number(qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec)},
                            {QStringLiteral("节点"), QString::number(st.st_ino)}};
    return QJsonDocument(QJsonObject{{QStringLiteral("格式"), 1}, {QStringLiteral("已检查"), QJsonArray{entry}}})
        .toJson(QJsonDocument::Compact);
}

// The weather answers of a demo folder as if made an hour ago, each in the
// form it has (with or without seconds): the demo's own are of long ago.
void 天气设为刚更新(const QString &目录)
{
    const QDateTime made = QDateTime::currentDateTime().addSecs(-3600);
    const QString day = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d");
    const QRegularExpression withSeconds(QStringLiteral("\"updatetime\":\"%1:\\d\\d\"").arg(day));
    const QRegularExpression withoutSeconds(QStringLiteral("\"updatetime\":\"%1\"").arg(day));
    for (QDirIterator it(目录 + QStringLiteral("/jisuapi/weather"), {QStringLiteral("*.json")}, QDir::Files);
         it.hasNext();) {
        const QString path = it.next();
        QString answer = QString::fromUtf8(测试::读取(path));
        answer.replace(withSeconds, QStringLiteral("\"updatetime\":\"%1\"")
                                        .arg(made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        answer.replace(withoutSeconds,
                       QStringLiteral("\"updatetime\":\"%1\"").arg(made.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        测试::写入(path, answer.toUtf8());
    }
}

// A copy of the folder the server serves, for a case that changes it.
QString 演示副本(const QTemporaryDir &目录)
{
    const QString demo = 测试::常见形状演示目录();
    for (QDirIterator it(demo, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        测试::写入(目录.path() + file.mid(demo.size()), 测试::读取(file));
    }
    return 目录.path();
}

// The programs run at once, each with its arguments; their results in order.
QList<运行结果> 同时运行(const QList<QStringList> &各参数, const QString &目录)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList &args : 各参数) {
        auto &p = processes.emplace_back(std::make_unique<QProcess>());
        p->setProcessEnvironment(调度环境());
        p->setWorkingDirectory(目录);
        p->start(QStringLiteral(MORVANE_PROGRAM), args);
    }
    QList<运行结果> results;
    for (auto &p : processes) {
        运行结果 r;
        if (p->waitForFinished(60000) && p->exitStatus() == QProcess::NormalExit)
            r.退出码 = p->exitCode();
        else
            p->kill();
        r.输出 = p->readAllStandardOutput();
        r.错误 = p->readAllStandardError();
        results << r;
    }
    return results;
}

const QString 龙岗编码 = QStringLiteral("101280606");
const QString 北京编码 = QStringLiteral("101010100");
const QString 杭州编码 = QStringLiteral("101210101");
const QString 天气路径 = QStringLiteral("/jisuapi/weather");
const QString 新闻路径 = QStringLiteral("/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html");

// The warning of --strict, with its reasons.
const QString 严格警告 = QStringLiteral("morvane: warning: 早报不完整或不新鲜：");

QProcessEnvironment 无检查程序环境()
{
    QProcessEnvironment env = 调度环境();
    env.remove(QStringLiteral("MORVANE_MDBCHECK"));
    return env;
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

        天气设为刚更新(测试::常见形状演示目录());
        m_server = std::make_unique<服务器>(测试::常见形状演示目录());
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
        const QString version =
            QStringLiteral("^Morvane %1\n$").arg(QRegularExpression::escape(QStringLiteral(MORVANE_VERSION)));
        const QString help = QStringLiteral("--report <variant>");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << help << none;
        QTest::newRow("-h") << QStringList{"-h"} << 0 << help << none;
        // not the window: the help, with Qt's own options
        QTest::newRow("--help-all") << QStringList{"--help-all"} << 0 << help << none;
        QTest::newRow("help beside a report") << QStringList{"--report", "plain", "--help"} << 0 << help << none;
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << none;
        QTest::newRow("-v") << QStringList{"-v"} << 0 << version << none;

        QTest::newRow("report without variant")
            << QStringList{"--report"} << 2 << none << "Missing value after '--report'";
        QTest::newRow("unknown variant") << QStringList{"--report", "html"} << 2 << none << "variant 'html'";
        QTest::newRow("variant in capitals") << QStringList{"--report", "Plain"} << 2 << none << "variant 'Plain'";
        QTest::newRow("variant twice") << QStringList{"--report", "plain", "--report", "links"} << 2 << none
                                       << "'--report' is given more than once";
        QTest::newRow("out without value")
            << QStringList{"--report", "plain", "--out"} << 2 << none << "Missing value after '--out'";
        QTest::newRow("empty out") << QStringList{"--report", "plain", "--out", ""} << 2 << none
                                   << "'--out' needs a file name";
        QTest::newRow("empty city") << QStringList{"--report", "links", "--city", ""} << 2 << none
                                    << "'--city' needs a city name";
        QTest::newRow("out without report") << QStringList{"--out", "r.txt"} << 2 << none << "only go with '--report'";
        QTest::newRow("city without report") << QStringList{"--city", "南山"} << 2 << none << "only go with '--report'";
        QTest::newRow("strict without report") << QStringList{"--strict"} << 2 << none << "only go with '--report'";
        QTest::newRow("help names --strict and exit code 3")
            << QStringList{"--help"} << 0 << "3 with --strict(.|\n)*  --strict " << none;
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
        QCOMPARE(命令行::运行早报(
                     task, [&](const QString &line) { said << line; }, &state),
                 命令行::成功);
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
        QTest::addColumn<QString>("out");     // relative to the case's folder; empty: the data folder's report
        QTest::addColumn<QString>("city");    // in the report
        QTest::addColumn<QString>("weather"); // the demo answer for that city
        QTest::addColumn<QString>("headline1");

        const QString title = 首条演示标题();
        QTest::newRow("plain, to the data folder") << QStringList{"--report", "plain"} << QString() << "龙岗"
                                                   << "多云"
                                                   << "1:" + title;
        QTest::newRow("links, to a new folder")
            << QStringList{"--report", "links", "--out", "新/早报.txt"} << "新/早报.txt"
            << "龙岗"
            << "多云"
            << "\">" + title + "</a>";
        // the weather is that of the city given
        QTest::newRow("city given") << QStringList{"--city", "杭州", "--report", "plain", "--out", "r.txt"} << "r.txt"
                                    << "杭州"
                                    << "小雨"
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

    // A city as people write it: the weather is asked for by the code of the
    // name without its 市, and the report names the city as given.
    void cityAsUsuallyWritten()
    {
        const 运行结果 r = 运行({QStringLiteral("--report"), QStringLiteral("plain"), QStringLiteral("--city"),
                                 QStringLiteral("北京市"), QStringLiteral("--out"), QStringLiteral("r.txt")},
                                m_dir->path());
        QCOMPARE(r.退出码, 0);
        QVERIFY2(r.错误.isEmpty(), r.错误.constData());
        QVERIFY2(m_server->最后查询(QStringLiteral("/jisuapi/weather")).contains(u"citycode=101010100&"),
                 qPrintable(m_server->最后查询(QStringLiteral("/jisuapi/weather"))));
        QCOMPARE(早报行(m_dir->filePath(QStringLiteral("r.txt")))[1], QStringLiteral("北京市天气: 晴"));
    }

    // The report run links nothing of the window: neither Qt Gui nor Widgets
    // is loaded (the dynamic loader names every library it maps).
    void reportLoadsNoWindowLibraries()
    {
        QProcessEnvironment env = 调度环境();
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        const 运行结果 r = 测试::运行程序(QStringLiteral(MORVANE_PROGRAM),
                                          {QStringLiteral("--report"), QStringLiteral("plain"), QStringLiteral("--out"),
                                           QStringLiteral("r.txt")},
                                          m_dir->path(), env);
        QCOMPARE(r.退出码, 0);
        QVERIFY2(r.错误.contains("file=libQt6Core.so"), "the loader's list is not there to check");
        for (const char *library : {"libQt6Gui.so", "libQt6Widgets.so", MORVANE_WINDOW_FILE})
            QVERIFY2(!r.错误.contains(library), library);
        QCOMPARE(早报行(m_dir->filePath(QStringLiteral("r.txt"))).size(), 20);
    }

    // A program without its window library (copied alone, or beside
    // something else of that name) says so and ends with 1 when asked for
    // the window; the report needs no window and is written all the same.
    void windowLibraryThatCannotLoad_data()
    {
        QTest::addColumn<QString>("beside"); // what lies beside the copy under the library's name
        QTest::newRow("missing") << QString();
        QTest::newRow("not a library") << "text";
        QTest::newRow("a folder") << "folder";
    }
    void windowLibraryThatCannotLoad()
    {
        QFETCH(QString, beside);

        const QString program = m_dir->filePath(QStringLiteral("morvane"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_PROGRAM), program));
        const QString library = m_dir->filePath(QStringLiteral(MORVANE_WINDOW_FILE));
        if (beside == QLatin1String("text"))
            测试::写入(library, "not a library\n");
        else if (beside == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(library));

        QProcessEnvironment env = 调度环境();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const 运行结果 window = 测试::运行程序(program, {}, m_dir->path(), env);
        QCOMPARE(window.退出码, 1);
        QVERIFY(window.输出.isEmpty());
        const QStringList lines = window.错误行();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(u"morvane: the window cannot start: ")
                     && lines[0].contains(u"" MORVANE_WINDOW_FILE),
                 qPrintable(lines[0]));
        if (beside == QLatin1String("text"))
            QVERIFY2(lines[0].contains(library), qPrintable(lines[0]));
        else
            QVERIFY2(lines[0].contains(u"missing"), qPrintable(lines[0]));

        const 运行结果 report = 测试::运行程序(program,
                                               {QStringLiteral("--report"), QStringLiteral("plain"),
                                                QStringLiteral("--out"), QStringLiteral("r.txt")},
                                               m_dir->path(), 调度环境());
        QCOMPARE(report.退出码, 0);
        QVERIFY2(都是警告(report.错误行()), report.错误.constData());
        QCOMPARE(早报行(m_dir->filePath(QStringLiteral("r.txt"))).size(), 20);
    }

    // The demo's shapes of the real services: the 杭州 answer has its air
    // quality before the index, the news page of the usual shape mixes
    // articles and videos. Read with a JSON parser, not our scans.
    void reportFromTheRealShapes()
    {
        const QByteArray answer = 演示文件(QStringLiteral("jisuapi/weather/101210101.json"));
        QVERIFY(answer.indexOf("\"aqi\"") < answer.indexOf("\"index\""));
        const QJsonObject weather = QJsonDocument::fromJson(answer).object()[u"result"].toObject();
        auto detail = [&](const QString &name) {
            for (const auto entry : weather[u"index"].toArray())
                if (entry.toObject()[u"iname"].toString() == name)
                    return entry.toObject()[u"detail"].toString();
            return QString();
        };
        const QString c(QChar(0x2103));
        const QStringList weatherLines{
            QStringLiteral("杭州天气: ") + weather[u"weather"].toString(),
            QStringLiteral("平均气温:%1  最低:%2  最高:%3")
                .arg(weather[u"temp"].toString() + c, weather[u"templow"].toString() + c,
                     weather[u"temphigh"].toString() + c),
            QStringLiteral("紫外线指数: ") + detail(QStringLiteral("紫外线指数")),
            QStringLiteral("感冒指数: ") + detail(QStringLiteral("感冒指数")),
            QStringLiteral("穿衣指数: ") + detail(QStringLiteral("穿衣指数")),
        };

        QByteArray page = 测试::读取(测试::源文件(QString::fromLatin1(测试::常见新闻页)));
        page = page.mid(page.indexOf('(') + 1);
        page.truncate(page.lastIndexOf(')'));
        const QJsonArray records = QJsonDocument::fromJson(page).object()[u"BBM54PGAwangning"].toArray();
        QStringList newsLines;
        int videos = 0;
        for (int i = 0; i < 10; ++i) {
            const QJsonObject record = records[i].toObject();
            if (record[u"skipType"].toString() == u"video") {
                ++videos;
                QVERIFY(record[u"url"].toString().isEmpty());
                QVERIFY(record[u"skipURL"].toString().contains(u"html"));
            }
            newsLines << QStringLiteral("%1<a href=\"%2\">%3</a>")
                             .arg(i + 1)
                             .arg(record[u"url"].toString(), record[u"title"].toString());
        }
        QVERIFY(videos > 0);

        const 运行结果 r = 运行({QStringLiteral("--city"), QStringLiteral("杭州"), QStringLiteral("--report"),
                                 QStringLiteral("links"), QStringLiteral("--out"), QStringLiteral("r.txt")},
                                m_dir->path());
        QCOMPARE(r.退出码, 0);
        QVERIFY2(都是警告(r.错误行()), r.错误.constData());
        const QStringList lines = 早报行(m_dir->filePath(QStringLiteral("r.txt")));
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines.mid(1, 5), weatherLines);
        QCOMPARE(lines.mid(7, 10), newsLines);
        static const QRegularExpression href(QStringLiteral("<a href=\"([^\"]*)\">"));
        for (const QString &line : lines.mid(7, 10)) { // no link holds a quote, encoded or not
            const auto link = href.match(line);
            QVERIFY2(link.hasMatch() && !link.captured(1).contains(u"%22"), qPrintable(line));
        }
    }

    // A news page whose titles hold line ends and direction controls and
    // whose links are scripts, data, files and relative paths: the written
    // report keeps twenty lines, drops the controls, and puts only web links
    // into an href.
    void reportFromAPageThatDeceives_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QStringList>("headlines"); // the ten lines after the head
        QTest::newRow("links") << "links"
                               << QStringList{
                                      "1<a href=\"https://n.example/a%E2%80%AElmth.html\">bidi exe.txt</a>",
                                      "2<a href=\"\">甲 乙</a>",
                                      "3<a href=\"\">丙 丁</a>",
                                      "4<a href=\"\">戊 己 庚 辛</a>",
                                      "5<a href=\"\">1 - 2 比分</a>",
                                      "6<a href=\"\">&lt;img src=x&gt; 大写</a>",
                                      "7<a href=\"https://n.example/a/7.html\">普通新闻 A&amp;B</a>",
                                      "8<a href=\"\">相对</a>",
                                      "9<a href=\"\">无主机</a>",
                                      "10<a href=\"http://n.example/a/10.html\">http</a>",
                                  };
        QTest::newRow("plain") << "plain" << QStringList{"1:bidi exe.txt",
                                                         "2:甲 乙",
                                                         "3:丙 丁",
                                                         "4:戊 己 庚 辛",
                                                         "5:1 - 2 比分",
                                                         "6:<img src=x> 大写",
                                                         "7:普通新闻 A&amp;B",
                                                         "8:相对",
                                                         "9:无主机",
                                                         "10:http"};
    }
    void reportFromAPageThatDeceives()
    {
        QFETCH(QString, variant);
        QFETCH(QStringList, headlines);
        const QList<std::pair<QString, QString>> records{
            {QStringLiteral("bidi \u202Eexe.txt"), QStringLiteral("https://n.example/a\u202Elmth.html")},
            {QStringLiteral("甲\v乙"), QStringLiteral("javascript:alert(1)//.html")},
            {QStringLiteral("丙\u2028丁"), QStringLiteral("data:text/html;base64,PHNjcmlwdD4=")},
            {QStringLiteral("戊\u0085己\u2029庚\f辛"), QStringLiteral("file:///C:/Windows/calc.html")},
            {QStringLiteral("\u200F1 - 2\u200E 比分"), QStringLiteral("vbscript:msgbox(1)'.html")},
            {QStringLiteral("<img src=x> 大写"), QStringLiteral("JAVASCRIPT:alert(1)//.html")},
            {QStringLiteral("普通新闻 A&amp;B"), QStringLiteral("https://n.example/a/7.html")},
            {QStringLiteral("相对"), QStringLiteral("/a/8.html")},
            {QStringLiteral("无主机"), QStringLiteral("https:///a/9.html")},
            {QStringLiteral("http"), QStringLiteral("http://n.example/a/10.html")},
        };
        QString page = QStringLiteral("list([");
        int priority = 10;
        for (const auto &[title, link] : records)
            page += QStringLiteral("{\"title\":\"%1\",\"priority\":%2,\"url\":\"%3\"},")
                        .arg(title)
                        .arg(priority--)
                        .arg(link);
        page += QStringLiteral("])");
        QTemporaryDir root;
        测试::写入(root.path() + QString::fromUtf16(新闻页::路径), page.toUtf8());
        服务器 server(root.path());
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        server.写入设置();

        const 运行结果 r = 运行({QStringLiteral("--report"), variant, QStringLiteral("--out"), QStringLiteral("r.txt")},
                                m_dir->path());
        QCOMPARE(r.退出码, 0);
        QVERIFY2(都是警告(r.错误行()), r.错误.constData());
        QCOMPARE(server.次数(QString::fromUtf16(新闻页::路径)), 1);
        const QByteArray bytes = 测试::读取(m_dir->filePath(QStringLiteral("r.txt")));
        QCOMPARE(bytes.count("\r\n"), 20);
        QCOMPARE(bytes.count('\n'), 20);
        QCOMPARE(bytes.count('\r'), 20);
        for (const char c : {'\v', '\f'})
            QVERIFY(!bytes.contains(c));
        const 平台::代码页 codePage = 平台::代码页::系统();
        for (const char16_t c : {u'\u202E', u'\u200E', u'\u200F', u'\u0085', u'\u2028', u'\u2029'})
            QVERIFY2(!bytes.contains(codePage.编码(QString(QChar(c))).字节), qPrintable(QString::number(c, 16)));
        const QStringList lines = 早报行(m_dir->filePath(QStringLiteral("r.txt")));
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines.mid(7, 10), headlines);
    }

    void failedSourcesStillGiveAReport()
    {
        测试::清空数据文件夹(); // no settings: no news source
        const 运行结果 r = 运行({QStringLiteral("--report"), QStringLiteral("links")});
        QCOMPARE(r.退出码, 0);
        QVERIFY2(r.错误行().contains(QStringLiteral("morvane: warning: ") + 测试::未设置来源(QStringLiteral("新闻"))),
                 r.错误.constData());
        QVERIFY(都是警告(r.错误行()));
        QCOMPARE(早报行(生成早报::早报路径()).size(), 20);
    }

    void reportThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("out");     // in the case's folder; empty: the data folder's report
        QTest::addColumn<QString>("blocker"); // made first: "folder" at out, or "file" at its folder
        QTest::newRow("--out is a folder") << "r"
                                           << "folder";
        QTest::newRow("--out inside a file") << "f/r.txt"
                                             << "file";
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

    // Something other than a regular file in the data folder: the run ends,
    // says which file it could not use as the status line would, and leaves
    // the thing as it was.
    void specialFilesInTheDataFolder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("made"); // for 测试::造特殊文件
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("line"); // on stderr

        const QString city = QStringLiteral("morvane: warning: 城市文件不是普通文件，使用默认城市“龙岗”");
        const QString settings = QStringLiteral("morvane: warning: 设置.ini 不是普通文件，使用默认设置");
        const QString sayings = QStringLiteral("morvane: warning: 每日一言：数据库文件 名言警句.mdb 不是普通文件");
        const QString cities = QStringLiteral("morvane: warning: 数据库文件 城市代码.mdb 不是普通文件");
        for (const char *made : {"pipe", "link to /dev/zero"}) {
            const QString m = QString::fromLatin1(made);
            QTest::addRow("城市.txt, %s", made) << "城市.txt" << m << 0 << city;
            QTest::addRow("设置.ini, %s", made) << "设置.ini" << m << 0 << settings;
            QTest::addRow("名言警句.mdb, %s", made) << "名言警句.mdb" << m << 0 << sayings;
            QTest::addRow("城市代码.mdb, %s", made) << "城市代码.mdb" << m << 0 << cities;
        }
        const QString report =
            QStringLiteral("morvane: report not written: 无法写入 %1：这不是普通文件（设备、管道或套接字），不会替换它")
                .arg(生成早报::早报路径());
        QTest::newRow("早报.txt, pipe") << "早报.txt"
                                        << "pipe" << 1 << report;
        QTest::newRow("早报.txt, device") << "早报.txt"
                                          << "device" << 1 << report;
    }
    void specialFilesInTheDataFolder()
    {
        QFETCH(QString, file);
        QFETCH(QString, made);
        QFETCH(int, exitCode);
        QFETCH(QString, line);

        const QString path = 平台::数据文件(file);
        QFile::remove(path); // 设置.ini
        if (!测试::造特殊文件(path, made))
            QSKIP(qPrintable(QStringLiteral("cannot make a %1 here: ").arg(made) + qt_error_string()));
        const QString kind = 测试::文件种类(path);

        const 运行结果 r = 有限运行({QStringLiteral("--report"), QStringLiteral("plain")}, m_dir->path());
        QCOMPARE(r.退出码, exitCode);
        QVERIFY2(r.错误行().contains(line), r.错误.constData());
        if (file == u"设置.ini") // said first, before what the defaults lead to
            QCOMPARE(r.错误行().first(), line);
        QCOMPARE(非警告(r.错误行()).size(), exitCode);
        QCOMPARE(测试::文件种类(path), kind);
        if (exitCode == 0)
            QCOMPARE(早报行(生成早报::早报路径()).size(), 20);
    }

    // --out onto something that is not a regular file: refused with one
    // reason, and it stays what it was; nothing is made for a name that ends
    // in a folder.
    void outThatIsNotAFile_data()
    {
        QTest::addColumn<QString>("made"); // at "target" in the case's folder
        QTest::addColumn<QString>("out");  // relative to the case's folder, or absolute
        QTest::addColumn<QString>("reason");
        const QString special = QStringLiteral("这不是普通文件（设备、管道或套接字），不会替换它");
        QTest::newRow("pipe") << "pipe"
                              << "target" << special;
        QTest::newRow("device") << "device"
                                << "target" << special;
        QTest::newRow("socket") << "socket"
                                << "target" << special;
        QTest::newRow("link to a pipe") << "link to a pipe"
                                        << "target" << special;
        // a pipe of the shell, as `| gzip` gives
        QTest::newRow("/dev/stdout on a pipe") << ""
                                               << "/dev/stdout" << special;
        QTest::newRow("name ends in a separator") << ""
                                                  << "d1/"
                                                  << "路径的最后一段是文件夹，缺少文件名";
        QTest::newRow("missing folder before ..") << ""
                                                  << "d1/../r.txt"
                                                  << "路径中的文件夹不存在";
    }
    void outThatIsNotAFile()
    {
        QFETCH(QString, made);
        QFETCH(QString, out);
        QFETCH(QString, reason);

        QString path = QDir::isAbsolutePath(out) ? out : m_dir->filePath(out);
        if (made == u"link to a pipe") {
            QVERIFY(测试::造特殊文件(m_dir->filePath(QStringLiteral("pipe")), QStringLiteral("pipe")));
            QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("pipe")), path));
        } else if (made == u"device" && !测试::造特殊文件(path, made)) {
            // No device of our own here: /dev/null itself must stay one.
            QCOMPARE(测试::文件种类(QStringLiteral("/dev/null")), QStringLiteral("device"));
            path = QStringLiteral("/dev/null");
        } else if (!made.isEmpty() && made != u"device") {
            QVERIFY(测试::造特殊文件(path, made));
        }
        const QStringList before =
            QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        const QString kind = 测试::文件种类(path);

        const 运行结果 r =
            有限运行({QStringLiteral("--report"), QStringLiteral("plain"), QStringLiteral("--out"), path});
        QCOMPARE(r.退出码, 1);
        QCOMPARE(非警告(r.错误行()),
                 QStringList{QStringLiteral("morvane: report not written: 无法写入 %1：%2").arg(path, reason)});
        QCOMPARE(测试::文件种类(path), kind);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 before);
        QVERIFY(!QFile::exists(生成早报::早报路径()));
    }

    // A report linked into another folder (a synced one): the link stays,
    // its target is the new report.
    void outThroughALink()
    {
        const QString target = m_dir->filePath(QStringLiteral("synced/今天.txt"));
        const QString link = m_dir->filePath(QStringLiteral("早报.txt"));
        测试::写入(target, "the old report\r\n");
        QVERIFY(QFile::link(target, link));
        const 运行结果 r = 运行({QStringLiteral("--report"), QStringLiteral("plain"), QStringLiteral("--out"), link});
        QCOMPARE(r.退出码, 0);
        QCOMPARE(测试::文件种类(link), QStringLiteral("link"));
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(早报行(target).size(), 20);
    }

    // "-" is standard output: the report's bytes go there, no file is made.
    void outDashIsStandardOutput()
    {
        const 运行结果 r =
            运行({QStringLiteral("--report"), QStringLiteral("links"), QStringLiteral("--out"), QStringLiteral("-")},
                 m_dir->path());
        QCOMPARE(r.退出码, 0);
        QVERIFY2(都是警告(r.错误行()), r.错误.constData());
        QVERIFY(r.输出.endsWith("\r\n"));
        const QStringList lines = 平台::代码页::系统().解码(r.输出).chopped(2).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines[1], QStringLiteral("龙岗天气: 多云"));
        QVERIFY2(lines[7].contains(首条演示标题()), qPrintable(lines[7]));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(!QFile::exists(生成早报::早报路径()));
    }

    // A reader of stderr or stdout that has gone (`2>&1 >/dev/null | true`)
    // does not end the run: the report is written all the same, unless it
    // was to go to that very reader.
    void readerThatHasGone_data()
    {
        QTest::addColumn<int>("fd"); // whose reader has gone
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("stderr, report to the data folder") << 2 << QString() << 0;
        QTest::newRow("stdout, report to stdout") << 1 << "-" << 1;
    }
    void readerThatHasGone()
    {
        QFETCH(int, fd);
        QFETCH(QString, out);
        QFETCH(int, exitCode);
        测试::写入(生成早报::早报路径(), "the old report\r\n");
        QFile::remove(平台::设置::文件路径()); // no sources: warnings to write at once

        QStringList args{QStringLiteral("--report"), QStringLiteral("plain")};
        if (!out.isEmpty())
            args << QStringLiteral("--out") << out;
        // The pipe's reading end is closed before the program starts, which
        // gets the signal a shell leaves as it is.
        const 运行结果 r =
            测试::运行程序(QStringLiteral(MORVANE_PROGRAM), args, m_dir->path(), 调度环境(), 30000, [fd] {
                int ends[2];
                if (::pipe(ends) == 0) {
                    ::close(ends[0]);
                    ::dup2(ends[1], fd);
                    ::close(ends[1]);
                }
                std::signal(SIGPIPE, SIG_DFL);
            });
        QCOMPARE(r.退出码, exitCode);
        if (exitCode == 0) {
            QCOMPARE(早报行(生成早报::早报路径()).size(), 20);
        } else {
            QCOMPARE(非警告(r.错误行()),
                     QStringList{QStringLiteral("morvane: report not written: 无法写入标准输出：读取的一方已关闭")});
            QCOMPARE(测试::读取(生成早报::早报路径()), QByteArray("the old report\r\n"));
        }
    }

    // Under a locale whose code page is not UTF-8 the arguments come in that
    // code page and the program's own lines go out in it, as the city file
    // and the report do.
    void nonUtf8Locale_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("check");
        QTest::newRow("--city") << QStringList{"--report", "plain", "--city", "北京", "--out", "r.txt"} << "city";
        QTest::newRow("--out") << QStringList{"--report", "plain", "--out", "今天.txt"} << "out";
        QTest::newRow("warnings") << QStringList{"--report", "plain", "--out", "r.txt"} << "warnings";
        QTest::newRow("--help") << QStringList{"--help"} << "help";
    }
    void nonUtf8Locale()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, check);
        if (!有本地化("zh_CN.GB18030"))
            QSKIP("no zh_CN.GB18030 locale here (scripts/setup makes one)");
        const 平台::代码页 gb("GB18030");
        if (check == u"warnings")
            QFile::remove(平台::设置::文件路径()); // no sources: one warning each

        QString command = QStringLiteral("exec \"$0\"");
        for (const QString &arg : std::as_const(args))
            command += QLatin1Char(' ') + 字节参数(gb.编码(arg).字节);
        QProcessEnvironment env = 调度环境();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.GB18030"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.GB18030"));
        const 运行结果 r =
            测试::运行程序(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, QStringLiteral(MORVANE_PROGRAM)},
                           m_dir->path(), env);
        QCOMPARE(r.退出码, 0);
        const QString err = gb.解码(r.错误);
        QVERIFY2(!err.contains(QChar::ReplacementCharacter), qPrintable(err));
        QVERIFY2(gb.编码(err).字节 == r.错误, "stderr is not GB18030");
        const QStringList errLines = err.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(都是警告(errLines), qPrintable(err));

        if (check == u"help") {
            QVERIFY2(gb.解码(r.输出).contains(QStringLiteral("早报.txt")), r.输出.constData());
            QVERIFY(!r.输出.contains(QStringLiteral("早报").toUtf8()));
            return;
        }
        const QString out = args[args.indexOf(QStringLiteral("--out")) + 1];
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{out});
        QVERIFY(测试::读取(m_dir->filePath(out)).endsWith("\r\n"));
        const QStringList lines = gb.解码(测试::读取(m_dir->filePath(out))).chopped(2).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines[1], check == u"city" ? QStringLiteral("北京天气: 晴")
                                            : QStringLiteral("龙岗天气: ")
                                                  + (check == u"warnings" ? QString() : QStringLiteral("多云")));
        if (check == u"warnings")
            QVERIFY2(errLines.contains(QStringLiteral("morvane: warning: ") + 测试::未设置来源(QStringLiteral("新闻"))),
                     qPrintable(err));
    }

    // --strict: the exit code says whether the report is complete and
    // fresh, and a warning before the report names each reason; the report
    // is written all the same (also to stdout), and a report not written
    // is 1.
    void strictExitCode_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("changes"); // news unset, weather unset, or one to the files served
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reasons"); // of the --strict warning; empty: none
        const QStringList strict{"--report", "plain", "--strict", "--out", "r.txt"};
        const QStringList plain{"--report", "plain", "--out", "r.txt"};
        const QString made2001 = QStringLiteral("天气更新于 2001-01-01 08:00，已超过 3 天");
        QTest::newRow("every source fresh") << strict << QStringList() << 0 << QString();
        QTest::newRow("news not set") << strict << QStringList{"news unset"} << 3 << "新闻未设置";
        QTest::newRow("news not set, without --strict") << plain << QStringList{"news unset"} << 0 << QString();
        QTest::newRow("news and weather not set")
            << strict << QStringList{"news unset", "weather unset"} << 3 << "新闻未设置；天气未设置";
        QTest::newRow("a city without weather")
            << strict + QStringList{"--city", "火星城"} << QStringList() << 3 << "天气未取得";
        QTest::newRow("a page cut off after three headlines")
            << strict << QStringList{"three headlines"} << 3 << "新闻只有 3 条";
        QTest::newRow("weather made in 2001") << strict << QStringList{"made 2001-01-01 08:00:00"} << 3 << made2001;
        QTest::newRow("weather made in 2001, its time without seconds")
            << strict << QStringList{"made 2001-01-01 08:00"} << 3 << made2001;
        QTest::newRow("weather made in 2001, without --strict")
            << plain << QStringList{"made 2001-01-01 08:00:00"} << 0 << QString();
        QTest::newRow("weather made in 2099")
            << strict << QStringList{"made 2099-01-01 08:00:00"} << 3 << "天气更新于 2099-01-01 08:00，晚于现在";
        QTest::newRow("a weather value empty") << strict << QStringList{"windpower empty"} << 3 << "天气缺少 风力";
        QTest::newRow("not fresh, to stdout: exit 3, the report on stdout")
            << QStringList{"--report", "links", "--strict", "--out", "-"} << QStringList{"news unset"} << 3
            << "新闻未设置";
        QTest::newRow("not written") << QStringList{"--report", "plain", "--strict", "--out", "."}
                                     << QStringList{"news unset"} << 1 << "新闻未设置";
    }
    void strictExitCode()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, changes);
        QFETCH(int, exitCode);
        QFETCH(QString, reasons);

        // A change to what is served: a server of the case's own.
        QTemporaryDir root;
        std::unique_ptr<服务器> own;
        const QStringList served = changes.filter(QRegularExpression(QStringLiteral("^(three|made|windpower)")));
        if (!served.isEmpty()) {
            const QString dir = 演示副本(root);
            const QString answer = dir + 天气路径 + QStringLiteral("/") + 龙岗编码 + QStringLiteral(".json");
            const QString change = served.first();
            if (change == u"three headlines") {
                // the page ends after its third record
                const QByteArray page = 测试::读取(dir + 新闻路径);
                qsizetype cut = 0;
                for (int i = 0; i < 4; ++i)
                    cut = page.indexOf("\n{", cut + 1);
                QVERIFY(cut > 0);
                测试::写入(dir + 新闻路径, page.left(cut));
            } else if (change.startsWith(u"made ")) {
                QString text = QString::fromUtf8(测试::读取(answer));
                text.replace(QRegularExpression(QStringLiteral("\"updatetime\":\"[^\"]*\"")),
                             QStringLiteral("\"updatetime\":\"%1\"").arg(change.mid(5)));
                测试::写入(answer, text.toUtf8());
            } else {
                QByteArray text = 测试::读取(answer);
                QVERIFY(text.contains("\"windpower\":\"2级\""));
                测试::写入(answer, text.replace("\"windpower\":\"2级\"", "\"windpower\":\"\""));
            }
            own = std::make_unique<服务器>(dir);
            QVERIFY2(own->已启动(), qPrintable(own->错误()));
            own->写入设置();
        }
        if (changes.contains(u"news unset"))
            测试::写入设置项(QStringLiteral("news_host"), QString());
        if (changes.contains(u"weather unset"))
            测试::写入设置项(QStringLiteral("weather_host"), QString());

        const 运行结果 r = 运行(args, m_dir->path());
        QCOMPARE(r.退出码, exitCode);
        if (args.endsWith(QStringLiteral("-"))) {
            QVERIFY(r.输出.endsWith("\r\n"));
            QCOMPARE(平台::代码页::系统().解码(r.输出).chopped(2).split(QStringLiteral("\r\n")).size(), 20);
            QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("r.txt"))));
        } else if (exitCode != 1) {
            QCOMPARE(早报行(m_dir->filePath(QStringLiteral("r.txt"))).size(), 20);
        }
        QStringList strictWarnings;
        for (const QString &line : r.错误行())
            if (line.startsWith(严格警告))
                strictWarnings << line;
        QCOMPARE(strictWarnings, reasons.isEmpty() ? QStringList() : QStringList{严格警告 + reasons});
        if (changes.isEmpty() && exitCode == 0) // no warning either
            QVERIFY2(r.错误.isEmpty(), r.错误.constData());
    }

    // more_cities: a line per city right after the weather lines, each from
    // its own request (the server answers by city code), in both reports;
    // a city without weather says why in its line, and --strict names it.
    void reportWithMoreCities_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("cityLines");
        QTest::addColumn<QString>("strictWarning"); // empty: none
        const QStringList both{"杭州: 小雨 10～15℃ 东北风微风", "北京: 晴 -2～12℃ 北风4级"};
        QTest::newRow("plain, parted by the full-width comma")
            << "杭州，北京" << QStringList{"--report", "plain", "--strict", "--out", "r.txt"} << 0 << both << QString();
        QTest::newRow("links, parted by the comma")
            << "杭州, 北京" << QStringList{"--report", "links", "--out", "r.txt"} << 0 << both << QString();
        QTest::newRow("a city not in the table, --strict")
            << "火星城，杭州" << QStringList{"--report", "plain", "--strict", "--out", "r.txt"} << 3
            << QStringList{"火星城: 暂无天气（“火星城”不在城市表中）", both[0]}
            << "火星城天气未取得（“火星城”不在城市表中）";
    }
    void reportWithMoreCities()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QStringList, cityLines);
        QFETCH(QString, strictWarning);
        测试::写入设置项(QStringLiteral("more_cities"), setting);
        const 运行结果 r = 运行(args, m_dir->path());
        QCOMPARE(r.退出码, exitCode);
        const QStringList lines = 早报行(m_dir->filePath(QStringLiteral("r.txt")));
        // the demo news page has no link too long for the linked report
        QCOMPARE(lines.size(), 20 + cityLines.size());
        QCOMPARE(lines[1], QStringLiteral("龙岗天气: 多云"));
        QVERIFY2(lines[5].startsWith(QStringLiteral("穿衣指数: ")), qPrintable(lines[5]));
        QCOMPARE(lines.mid(6, cityLines.size()), cityLines);
        QCOMPARE(lines[6 + cityLines.size()], QString(33, u'*'));
        // the cities' own requests, beside the main city's
        QCOMPARE(m_server->次数(QStringLiteral("/jisuapi/weather")), 1 + int(cityLines.size()) - (exitCode ? 1 : 0));
        // what a city says stays in its line: the only warning is --strict's
        QCOMPARE(r.错误行(), strictWarning.isEmpty() ? QStringList() : QStringList{严格警告 + strictWarning});
    }

    // A report with the sources down after a good run: the last good
    // headlines, and the weather of the same city only, each said with
    // "数据截至" in a warning; --strict makes it exit code 3.
    void reportWithSourcesDownAfterAGoodRun_data()
    {
        QTest::addColumn<QString>("city"); // of the second run; empty: the saved one, as the first run
        QTest::addColumn<bool>("strict");
        QTest::newRow("same city") << QString() << false;
        QTest::newRow("same city, --strict") << QString() << true;
        QTest::newRow("another city") << QStringLiteral("北京") << false;
    }
    void reportWithSourcesDownAfterAGoodRun()
    {
        QFETCH(QString, city);
        QFETCH(bool, strict);
        const 运行结果 good = 运行({"--report", "links", "--strict", "--out", "good.txt"}, m_dir->path());
        QCOMPARE(good.退出码, 0);
        QVERIFY2(good.错误.isEmpty(), good.错误.constData());
        const QStringList before = 早报行(m_dir->filePath(QStringLiteral("good.txt")));

        m_server->设置行为(QString::fromUtf16(u"/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html"),
                           服务器::行为::中途断开);
        m_server->设置行为(QStringLiteral("/jisuapi/weather"), 服务器::行为::中途断开);
        QStringList args{"--report", "links", "--out", "down.txt"};
        if (!city.isEmpty())
            args << "--city" << city;
        if (strict)
            args << "--strict";
        const 运行结果 r = 运行(args, m_dir->path());
        QCOMPARE(r.退出码, strict ? 3 : 0);
        const QStringList after = 早报行(m_dir->filePath(QStringLiteral("down.txt")));
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.mid(6, 11), before.mid(6, 11)); // the headlines with their links
        const QStringList warnings = r.错误行();
        QCOMPARE(warnings.size(), strict ? 3 : 2);
        if (strict) // each source shown from the kept data, said so
            QVERIFY2(warnings[2].startsWith(严格警告 + QStringLiteral("新闻来自上次数据（数据截至 "))
                         && warnings[2].contains(QStringLiteral("；天气来自上次数据（数据截至 ")),
                     qPrintable(warnings[2]));
        static const QRegularExpression said(QStringLiteral("；数据截至 \\d\\d-\\d\\d \\d\\d:\\d\\d"));
        QVERIFY2(warnings[0].startsWith(QStringLiteral("morvane: warning: 新闻请求失败：连接中断；数据截至 ")),
                 qPrintable(warnings[0]));
        QVERIFY2(warnings[0].contains(said), qPrintable(warnings[0]));
        if (city.isEmpty()) {
            QCOMPARE(after.mid(1, 5), before.mid(1, 5));
            QVERIFY2(warnings[1].startsWith(QStringLiteral("morvane: warning: 天气请求失败：连接中断；数据截至 ")),
                     qPrintable(warnings[1]));
        } else {
            // 龙岗's weather is kept, and never shown under 北京
            QCOMPARE(after[1], city + QStringLiteral("天气: "));
            QCOMPARE(after.mid(2, 4),
                     (QStringList{"平均气温:  最低:  最高:", "紫外线指数: ", "感冒指数: ", "穿衣指数: "}));
            QCOMPARE(warnings[1], QStringLiteral("morvane: warning: 天气请求失败：连接中断"));
        }
    }

    // Two report runs at once, each for a city of its own (a window and a
    // scheduled report, or two schedules), twenty times over: each keeps its
    // city beside the other's, none is told the folder is taken.
    void parallelRunsKeepEachOthersCities()
    {
        // the databases and the city file in place first: the runs then
        // share the kept file only
        QCOMPARE(运行({"--report", "plain", "--out", "r.txt"}, m_dir->path()).退出码, 0);
        const QList<std::pair<QString, QString>> cities{{QStringLiteral("北京"), 北京编码},
                                                        {QStringLiteral("杭州"), 杭州编码},
                                                        {QStringLiteral("龙岗"), 龙岗编码}};
        for (int pair = 0; pair < 20; ++pair) {
            const auto &[first, firstCode] = cities[pair % 3];
            const auto &[second, secondCode] = cities[(pair + 1) % 3];
            QVERIFY(!QFile::exists(上次数据::文件路径()) || QFile::remove(上次数据::文件路径()));
            const QList<运行结果> runs = 同时运行({{"--report", "plain", "--city", first, "--out", "a.txt"},
                                                   {"--report", "plain", "--city", second, "--out", "b.txt"}},
                                                  m_dir->path());
            for (const 运行结果 &r : runs) {
                QCOMPARE(r.退出码, 0);
                QVERIFY2(r.错误.isEmpty(), r.错误.constData());
            }
            const QStringList kept = 上次数据::读取(平台::数据文件夹()).天气.keys();
            QVERIFY2(kept.contains(firstCode) && kept.contains(secondCode),
                     qPrintable(
                         QStringLiteral("pair %1 (%2, %3) kept: %4").arg(pair).arg(first, second, kept.join(u' '))));
        }
    }

    // The weather answer's own cap: 1 MiB is read (junk: not weather for the
    // city), a byte more fails the request before anything is read.
    void weatherAnswerCap_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("warning");
        QTest::newRow("exactly 1 MiB: read") << (qint64(1) << 20) << "更新失败: 当前城市暂不支持查询";
        QTest::newRow("1 MiB and a byte: 回答过大") << (qint64(1) << 20) + 1 << "天气请求失败：回答过大";
    }
    void weatherAnswerCap()
    {
        QFETCH(qint64, size);
        QFETCH(QString, warning);
        m_server->设置垃圾应答(天气路径, size);
        const 运行结果 r = 运行({"--report", "plain", "--out", "r.txt"}, m_dir->path());
        QCOMPARE(r.退出码, 0);
        QCOMPARE(r.错误行(), QStringList{QStringLiteral("morvane: warning: ") + warning});
        QCOMPARE(m_server->次数(天气路径), 1);
        QCOMPARE(早报行(m_dir->filePath(QStringLiteral("r.txt")))[1], QStringLiteral("龙岗天气: "));
    }

    // Kept values of a time ahead of the clock (a clock set wrong, a file
    // from elsewhere) have no age: never shown, whatever cache_days says,
    // and never in the way of a city fetched now.
    void keptTimesAheadOfTheClock_data()
    {
        QTest::addColumn<QString>("kept"); // what the kept file holds, dated 2099
        QTest::addColumn<int>("cacheDays");
        QTest::newRow("the weather of the city, cache_days 0") << "weather" << 0;
        QTest::newRow("the weather of the city, cache_days 3") << "weather" << 3;
        QTest::newRow("the news") << "news" << 3;
        QTest::newRow("eight cities, and a city fetched now") << "eight cities" << 3;
    }
    void keptTimesAheadOfTheClock()
    {
        QFETCH(QString, kept);
        QFETCH(int, cacheDays);
        // the databases and the city file in place, no kept data
        QCOMPARE(运行({"--report", "plain", "--out", "r.txt"}, m_dir->path()).退出码, 0);
        测试::写入设置项(QStringLiteral("cache_days"), cacheDays);

        const QDateTime ahead(QDate(2099, 1, 1), QTime(8, 0));
        天气页::天气字段 fields;
        for (int i = 0; i < 天气页::项数; ++i)
            天气页::按序字段(fields, i) = QStringLiteral("远日值");
        上次数据::内容 c;
        if (kept == u"news") {
            c.新闻 = 上次数据::新闻记录{{}, ahead};
            for (auto &entry : c.新闻->条目)
                entry = {QStringLiteral("远日值新闻"), QStringLiteral("https://n.example/future.html")};
        } else if (kept == u"weather") {
            c.天气.insert(龙岗编码, {QStringLiteral("龙岗"), fields, ahead});
        } else {
            for (int i = 0; i < 上次数据::天气城市数; ++i)
                c.天气.insert(QStringLiteral("90%1").arg(i), {QStringLiteral("城%1").arg(i), fields, ahead});
        }
        上次数据::写入(c, 平台::数据文件夹());

        QStringList args{"--report", "plain", "--out", "r.txt"};
        if (kept == u"eight cities") {
            args << "--city"
                 << "北京";
        } else {
            m_server->设置行为(kept == u"news" ? 新闻路径 : 天气路径, 服务器::行为::中途断开);
        }
        const 运行结果 r = 运行(args, m_dir->path());
        QCOMPARE(r.退出码, 0);
        QVERIFY2(!r.错误.contains("2099"), r.错误.constData());
        const QStringList lines = 早报行(m_dir->filePath(QStringLiteral("r.txt")));
        QCOMPARE(lines.size(), 20);
        QVERIFY(!lines.join(u'\n').contains(u"远日值"));
        if (kept == u"eight cities") {
            QVERIFY2(r.错误.isEmpty(), r.错误.constData());
            QCOMPARE(上次数据::读取(平台::数据文件夹()).天气.keys(), QStringList{北京编码});
        } else {
            QCOMPARE(r.错误行(),
                     QStringList{QStringLiteral("morvane: warning: %1请求失败：连接中断")
                                     .arg(kept == u"news" ? QStringLiteral("新闻") : QStringLiteral("天气"))});
        }
    }

    // One headline of 400,000 characters: the report has it whole, the
    // kept file the first 上限::标题 characters of it, said in a warning; the
    // file stays readable, so a run with the sources down shows every kept
    // value.
    void hugeHeadlineKeepsTheKeptFileReadable()
    {
        QTemporaryDir root;
        const QString dir = 演示副本(root);
        const QString huge(400000, QChar(u'长'));
        QByteArray page = 测试::读取(dir + 新闻路径);
        const QByteArray first = 首条演示标题().toUtf8();
        QVERIFY(page.contains(first));
        测试::写入(dir + 新闻路径, page.replace(first, huge.toUtf8()));
        服务器 server(dir);
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        server.写入设置();

        const 运行结果 good = 运行({"--report", "plain", "--out", "good.txt"}, m_dir->path());
        QCOMPARE(good.退出码, 0);
        QCOMPARE(good.错误行(),
                 QStringList{QStringLiteral("morvane: warning: 第 1 条新闻标题过长，上次数据只记下前 %1 字")
                                 .arg(上次数据::上限::标题)});
        const QStringList before = 早报行(m_dir->filePath(QStringLiteral("good.txt")));
        QCOMPARE(before[7], QStringLiteral("1:") + huge);
        QVERIFY(QFileInfo(上次数据::文件路径()).size() <= 上次数据::文件上限);

        server.设置行为(新闻路径, 服务器::行为::中途断开);
        server.设置行为(天气路径, 服务器::行为::中途断开);
        const 运行结果 down = 运行({"--report", "plain", "--out", "down.txt"}, m_dir->path());
        QCOMPARE(down.退出码, 0);
        const QStringList after = 早报行(m_dir->filePath(QStringLiteral("down.txt")));
        QCOMPARE(after[7], QStringLiteral("1:") + huge.left(上次数据::上限::标题));
        QCOMPARE(after.mid(8, 9), before.mid(8, 9));
        QCOMPARE(after.mid(1, 5), before.mid(1, 5)); // the kept weather
        const QStringList warnings = down.错误行();
        QCOMPARE(warnings.size(), 2);
        QVERIFY2(warnings[0].startsWith(QStringLiteral("morvane: warning: 新闻请求失败：连接中断；数据截至 ")),
                 qPrintable(warnings[0]));
        QVERIFY2(warnings[1].startsWith(QStringLiteral("morvane: warning: 天气请求失败：连接中断；数据截至 ")),
                 qPrintable(warnings[1]));
    }

    // A damaged sayings database whose kept verdict says it passed, in the
    // ways one can be made to: the run checks the content, the checker
    // refuses it, and the report is written without a saying. No crash.
    void forgedVerdictForADamagedDatabase_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("an entry of the old form, to its size, times and number") << "old form";
        QTest::newRow("the good file's verdict, the file changed in place, time set back") << "in place";
        QTest::newRow("the good file's verdict, another file under its name") << "replaced";
    }
    void forgedVerdictForADamagedDatabase()
    {
        QFETCH(QString, how);
        测试::清空数据文件夹(); // no sources: the bundled databases
        const QString sayings = 平台::数据文件(QStringLiteral("名言警句.mdb"));
        const QString verdicts = 平台::数据文件(QStringLiteral(".数据库检查"));
        const QByteArray damaged = 令libmdb崩溃的名言库();
        const QStringList args{QStringLiteral("--report"), QStringLiteral("plain"), QStringLiteral("--out"),
                               QStringLiteral("r.txt")};
        if (how == u"old form") {
            测试::写入(sayings, damaged);
            测试::写入(verdicts, 按文件属性的旧结论(sayings));
        } else {
            // a run on the good file keeps its verdict
            const 运行结果 good = 有限运行(args, m_dir->path());
            QCOMPARE(good.退出码, 0);
            QVERIFY2(!good.错误.contains("每日一言"), good.错误.constData());
            QVERIFY(QFile::exists(verdicts));
            if (how == u"in place") {
                原地改写(sayings, damaged);
            } else {
                QVERIFY(QFile::remove(sayings));
                测试::写入(sayings, damaged);
            }
        }
        const QByteArray verdictsBefore = 测试::读取(verdicts);

        const 运行结果 r = 有限运行(args, m_dir->path());
        QCOMPARE(r.退出码, 0); // not -1: ended normally, no signal
        // (after a good run, with the kept saying's time)
        const QStringList lines = r.错误行();
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [](const QString &l) {
                                 return l.startsWith(u"morvane: warning: 每日一言：数据库文件 名言警句.mdb 已损坏");
                             }),
                 r.错误.constData());
        QVERIFY(都是警告(r.错误行()));
        QCOMPARE(早报行(m_dir->filePath(QStringLiteral("r.txt"))).size(), 20);
        QCOMPARE(测试::读取(sayings), damaged); // never replaced
        if (how != u"old form")
            QCOMPARE(测试::读取(verdicts), verdictsBefore); // a refusal is not kept
    }

    // The program copied or linked elsewhere finds its parts relative to its
    // own file only: a copy alone has no checker (it says the databases
    // cannot be checked and keeps none), a symbolic link is the program in
    // its own folder. Nothing is taken from the build tree it was made in.
    void programElsewhereFindsOnlyItsOwnParts_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("checked");
        QTest::newRow("copied alone") << "copy" << false;
        QTest::newRow("hard link alone") << "hard link" << false;
        QTest::newRow("symbolic link") << "symbolic link" << true;
    }
    void programElsewhereFindsOnlyItsOwnParts()
    {
        QFETCH(QString, how);
        QFETCH(bool, checked);
        const QString program = m_dir->filePath(QStringLiteral("bin/morvane"));
        QVERIFY(QDir().mkpath(QFileInfo(program).absolutePath()));
        if (how == u"copy") {
            QVERIFY(QFile::copy(QStringLiteral(MORVANE_PROGRAM), program));
        } else if (how == u"symbolic link") {
            QVERIFY(QFile::link(QStringLiteral(MORVANE_PROGRAM), program));
        } else if (::link(QFile::encodeName(QStringLiteral(MORVANE_PROGRAM)).constData(),
                          QFile::encodeName(program).constData())
                   != 0) {
            QSKIP(qPrintable(QStringLiteral("no hard link from the build tree to here: ") + qt_error_string()));
        }

        const 运行结果 r = 测试::运行程序(program,
                                          {QStringLiteral("--report"), QStringLiteral("plain"), QStringLiteral("--out"),
                                           QStringLiteral("r.txt")},
                                          m_dir->path(), 无检查程序环境(), 30000);
        QCOMPARE(r.退出码, 0);
        QVERIFY(都是警告(r.错误行()));
        QCOMPARE(早报行(m_dir->filePath(QStringLiteral("r.txt"))).size(), 20);
        const QString cannot = QStringLiteral("无法检查：找不到检查程序 morvane-mdbcheck");
        QCOMPARE(QString::fromUtf8(r.错误).contains(cannot), !checked);
        if (!checked)
            QVERIFY2(r.错误行().contains(QStringLiteral("morvane: warning: 每日一言：数据库文件 名言警句.mdb ")
                                         + cannot),
                     r.错误.constData());
        // the checker ran exactly when it was found: only a passed check is kept
        QCOMPARE(QFile::exists(平台::数据文件(QStringLiteral(".数据库检查"))), checked);
        QCOMPARE(QFile::exists(平台::数据文件(QStringLiteral("名言警句.mdb"))), checked);
    }

    // The weather key never shows in what the run says, also where another
    // setting quotes it: a line that runs on into the key's line, or a value
    // that holds the key. The line that runs on is said.
    void keyNeverInTheWarnings_data()
    {
        QTest::addColumn<QString>("lines"); // of [General] after news_host; %CA% and %KEY% filled in
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("quoted"); // a warning quotes the key (hidden)
        const QString runOn = QStringLiteral("设置.ini 第 3 行以反斜杠结尾，下一行被当作它的一部分");
        QTest::newRow("the CA file's line runs on into the key") << "ca_file=%CA%\\\nweather_appkey=%KEY%\n"
                                                                 << runOn << true;
        QTest::newRow("the viewer's line runs on into the key")
            << "report_viewer=/opt/viewer\\\nweather_appkey=%KEY%\nca_file=%CA%\n"
            << runOn << false;
        QTest::newRow("a value holds the key in effect") << "ca_file=/no/such/%KEY%.pem\nweather_appkey=%KEY%\n"
                                                         << QString() << true;
    }
    void keyNeverInTheWarnings()
    {
        QFETCH(QString, lines);
        QFETCH(QString, problem);
        QFETCH(bool, quoted);
        const QString key = QStringLiteral("4d3c2b1a09f8e7d6c5b4a39281706f5e");
        测试::写入(
            平台::设置::文件路径(),
            (QStringLiteral("[General]\nnews_host=%1\n").arg(m_server->主机())
             + QString(lines).replace(QStringLiteral("%CA%"), m_server->CA文件()).replace(QStringLiteral("%KEY%"), key))
                .toUtf8());
        const 运行结果 r = 有限运行({QStringLiteral("--report"), QStringLiteral("plain"), QStringLiteral("--out"),
                                     QStringLiteral("r.txt")},
                                    m_dir->path());
        QCOMPARE(r.退出码, 0);
        QVERIFY2(!r.错误.contains(key.toUtf8()) && !r.错误.contains(key.left(12).toUtf8()), r.错误.constData());
        QCOMPARE(r.错误.contains("***"), quoted);
        if (!problem.isEmpty())
            QCOMPARE(r.错误行().first(), QStringLiteral("morvane: warning: ") + problem);
        else
            QVERIFY2(!r.错误.contains("反斜杠"), r.错误.constData());
        QVERIFY(!测试::读取(m_dir->filePath(QStringLiteral("r.txt"))).contains(key.toUtf8()));
    }

    // Every file a run makes is made alike: the user's umask decides who may
    // read it, the downloaded databases as well as the report.
    void filesTheRunMakesFollowTheUmask()
    {
        const 运行结果 r =
            测试::运行程序(QStringLiteral(MORVANE_PROGRAM), {QStringLiteral("--report"), QStringLiteral("plain")},
                           m_dir->path(), 调度环境(), 60000, [] { ::umask(027); });
        QCOMPARE(r.退出码, 0);
        QCOMPARE(m_server->次数(QStringLiteral("/dorn/城市代码.mdb")), 1);
        for (const char *name : {"城市.txt", "早报.txt", "名言警句.mdb", "城市代码.mdb", "上次数据.json"}) {
            struct stat st = {};
            QCOMPARE(::stat(QFile::encodeName(平台::数据文件(QString::fromUtf8(name))).constData(), &st), 0);
            QCOMPARE(st.st_mode & 07777, mode_t(0640));
        }
    }
};

MORVANE_TEST_MAIN(CommandLineTest)
#include "tst_cli.moc"
