// A whole start, in the window and as a report run of the program, while one
// source misbehaves: the time limit holds, the window keeps painting, the
// status line (or stderr) says what went wrong, the other sources still
// fill their captions, and no broken file is left behind.

#include "source_server.h"
#include "testenv.h"
#include "x_server.h"

#include "window/main_window.h"
#include "window/message_box.h"
#include "morning/steps.h"
#include "platform/codepage.h"
#include "platform/datafolder.h"
#include "report/write.h"
#include "sources/news_page.h"

#include <QDirIterator>
#include <QLabel>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <tuple>

using 服务器 = 测试::来源服务器;

namespace {

const QString 新闻路径 = QString::fromUtf16(新闻页::路径);
const QString 天气路径 = QStringLiteral("/jisuapi/weather");
const QString 城市库路径 = QStringLiteral("/dorn/城市代码.mdb");
const QString 名言库路径 = QStringLiteral("/dorn/名言警句.mdb");
const QString 龙岗答案 = QStringLiteral("/jisuapi/weather/101280606.json");
const QString 不支持 = QStringLiteral("更新失败：当前城市暂不支持查询");
constexpr int 时限秒 = 1;

class PaintCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

void 复制目录(const QString &从, const QString &到)
{
    for (QDirIterator it(从, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        测试::写入(到 + file.mid(从.size()), 测试::读取(file));
    }
}

// The demo sources with one source made to fail, as a case names them:
// source news, weather or files (both databases); fault stall (the server
// never answers), silent (the host accepts the connection and never even
// starts TLS), trickle (a byte every 200 ms), cut (the body breaks off),
// gzip-cut (half of a gzip body, framed as whole), endless (a chunked body
// without end), bomb (a gzip body that inflates to 1 GiB), 500 (with an
// error page), junk (status 200, megabytes of it, within the source's cap)
// or other-cert (a certificate for another name).
class 故障来源
{
public:
    故障来源(const QString &来源, const QString &故障) : m_来源(来源), m_故障(故障)
    {
        复制目录(测试::构建文件(QStringLiteral("demo")), m_根.path());
        const QStringList files = 来源 == u"news"      ? QStringList{新闻路径}
                                  : 来源 == u"weather" ? QStringList{龙岗答案}
                                                       : QStringList{城市库路径, 名言库路径};
        if (故障 == u"500")
            for (const QString &f : files)
                测试::写入(m_根.path() + f, "<html><body>500 Internal Server Error</body></html>");
        m_服务器 = std::make_unique<服务器>(m_根.path());
    }

    // Starts it and points the settings at it; false with 错误 when it did not start.
    bool 准备()
    {
        if (!m_服务器->已启动()) {
            m_错误 = m_服务器->错误();
            return false;
        }
        m_服务器->写入设置();
        测试::写入设置项(QStringLiteral("timeout_s"), 时限秒);
        const QStringList paths = m_来源 == u"news"      ? QStringList{新闻路径}
                                  : m_来源 == u"weather" ? QStringList{天气路径}
                                                         : QStringList{城市库路径, 名言库路径};
        for (const QString &p : paths) {
            if (m_故障 == u"stall")
                m_服务器->设置行为(p, 服务器::行为::停顿);
            else if (m_故障 == u"trickle")
                m_服务器->设置涓流(p, 200);
            else if (m_故障 == u"cut")
                m_服务器->设置行为(p, 服务器::行为::中途断开);
            else if (m_故障 == u"gzip-cut")
                m_服务器->设置行为(p, 服务器::行为::截断gzip);
            else if (m_故障 == u"endless")
                m_服务器->设置行为(p, 服务器::行为::无尽);
            else if (m_故障 == u"bomb")
                m_服务器->设置gzip炸弹(p, qint64(1) << 30);
            else if (m_故障 == u"500")
                m_服务器->设置行为(p, 服务器::行为::状态码, 500);
            else if (m_故障 == u"junk")
                m_服务器->设置垃圾应答(p, m_来源 == u"news" ? 4 << 20 : m_来源 == u"weather" ? 1 << 19 : 10 << 20);
        }
        QString elsewhere;
        if (m_故障 == u"silent") {
            // Listening is enough: the system completes the connection, and
            // nothing is ever read or said.
            if (!m_沉默.listen(QHostAddress::LocalHost)) {
                m_错误 = m_沉默.errorString();
                return false;
            }
            elsewhere = QStringLiteral("127.0.0.1:%1").arg(m_沉默.serverPort());
        } else if (m_故障 == u"other-cert") {
            m_错证书 = std::make_unique<服务器>(m_根.path());
            if (!m_错证书->已启动()) {
                m_错误 = m_错证书->错误();
                return false;
            }
            m_错证书->设置证书(服务器::证书::不匹配);
            elsewhere = m_错证书->主机();
        }
        if (!elsewhere.isEmpty()) {
            const char *key = m_来源 == u"news" ? "news_host" : m_来源 == u"weather" ? "weather_host" : "files_host";
            测试::写入设置项(QString::fromLatin1(key), elsewhere);
        }
        return true;
    }
    QString 错误() const { return m_错误; }

    // Whether the fault holds requests up for the whole time limit (they
    // wait at once, however many there are).
    bool 停顿() const { return m_故障 == u"stall" || m_故障 == u"silent" || m_故障 == u"trickle"; }

private:
    QString m_来源;
    QString m_故障;
    QTemporaryDir m_根;
    std::unique_ptr<服务器> m_服务器;
    std::unique_ptr<服务器> m_错证书;
    QTcpServer m_沉默;
    QString m_错误;
};

struct 故障行
{
    QByteArray 名;
    QString 来源;
    QString 故障;
    QStringList 状态;   // the status line's entries
    QStringList 消息框; // texts of message boxes
};

// The fault matrix: every source with every fault, and what a start says
// about it.
QList<故障行> 故障表()
{
    const QStringList 不支持{QStringLiteral("当前城市暂不支持查询")};
    const QString 无答案 = QStringLiteral("天气请求失败：服务没有“龙岗”的天气（回答 404）");
    QList<故障行> rows;
    const QString timeout = QStringLiteral("连接超时");
    const QString cut = QStringLiteral("连接中断");
    const QString tooBig = QStringLiteral("回答过大");
    // Faults that fail the request, and whether a database download is
    // tried with it too (an endless body of 64 MiB takes longer than the
    // test's time limit to arrive).
    const QList<std::tuple<QByteArray, QString, bool>> failing{
        {"stall", timeout, true},   {"silent", timeout, true},
        {"trickle", timeout, true}, {"cut", cut, true},
        {"gzip-cut", cut, true},    {"endless", tooBig, false},
        {"bomb", tooBig, true},     {"other-cert", QStringLiteral("证书校验失败"), true}};
    for (const auto &[fault, why, files] : failing) {
        const QString f = QString::fromLatin1(fault);
        rows.append({"news: " + fault, "news", f, {"新闻请求失败：" + why}, {}});
        rows.append({"weather: " + fault, "weather", f, {"天气请求失败：" + why}, {}});
        // without the city database the weather is asked with an empty code,
        // which has no answer: a failed request
        if (files)
            rows.append({"files: " + fault,
                         "files",
                         f,
                         {"数据库下载失败：" + why, 无答案, "每日一言：数据库下载失败：" + why},
                         {}});
    }
    // An error page is a failed request, whatever it holds.
    rows.append({"news: 500", "news", "500", {"新闻请求失败：服务器回答 500"}, {}});
    rows.append({"news: junk", "news", "junk", {"新闻页面中没有新闻"}, {}});
    // A service that fails: the status line says the request failed; it is
    // not the city's fault (no box). Junk sent as an answer does not scan:
    // the box.
    rows.append({"weather: 500", "weather", "500", {"天气请求失败：服务器回答 500"}, {}});
    rows.append({"weather: junk", "weather", "junk", {}, 不支持});
    rows.append({"files: 500",
                 "files",
                 "500",
                 {"数据库下载失败：服务器回答 500", 无答案, "每日一言：数据库下载失败：服务器回答 500"},
                 {}});
    // named by the file's own name, not the one it had while it was checked
    rows.append(
        {"files: junk",
         "files",
         "junk",
         {"数据库文件 城市代码.mdb 不是 Access 数据库", 无答案, "每日一言：数据库文件 名言警句.mdb 不是 Access 数据库"},
         {}});
    return rows;
}

void 故障列(const QList<QByteArray> &只要 = {})
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("status");
    QTest::addColumn<QStringList>("boxes");
    for (const 故障行 &row : 故障表()) {
        if (只要.isEmpty() || 只要.contains(row.名))
            QTest::newRow(row.名.constData()) << row.来源 << row.故障 << row.状态 << row.消息框;
    }
}

QStringList 数据文件夹内容()
{
    QStringList names = QDir(平台::数据文件夹()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

QByteArray 城市文件(const QString &城市)
{
    return 平台::代码页::系统().编码(城市 + QStringLiteral("\r\n")).字节;
}

// An X server of the test's own (Xvfb), the program run on it with its
// window, and what a window manager and a user do to that window.
class X服务器 : public 测试::X服务器
{
public:
    void 启动程序(QProcess &程序) const
    {
        程序.setProcessEnvironment(环境());
        程序.start(QStringLiteral(MORVANE_PROGRAM), QStringList());
    }
    // morvane_x11_desktop with these arguments; its exit code.
    int 窗口管理(const QStringList &参数) const { return 运行工具(参数); }

    // The keys (as xdotool names them, e.g. "ctrl+q") pressed in the
    // program's window as a user presses them: the window is given the focus
    // and the keys come through the X server's test extension. The exit code
    // of xdotool; -2 when it is not installed.
    int 按键(qint64 进程号, const QString &键) const
    {
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty())
            return -2;
        const auto run = [&](const QStringList &参数) {
            QProcess p;
            p.setProcessEnvironment(环境());
            p.start(xdotool, 参数);
            const bool ended = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit;
            return std::pair(ended ? p.exitCode() : -1, QString::fromLatin1(p.readAllStandardOutput()));
        };
        const auto [found, windows] = run({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(进程号)});
        const QString window = windows.section(u'\n', 0, 0).trimmed();
        if (found != 0 || window.isEmpty())
            return found == 0 ? 1 : found;
        if (const int focused = run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).first;
            focused != 0)
            return focused;
        return run({QStringLiteral("key"), 键}).first;
    }
};

} // namespace

class SourceFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        测试::清空数据文件夹();
        测试::写入设置项(QStringLiteral("report_viewer"), QStringLiteral("true"));
    }

    void startWithAFailingSource_data() { 故障列(); }
    void startWithAFailingSource()
    {
        QFETCH(QString, source);
        QFETCH(QString, fault);
        QFETCH(QStringList, status);
        QFETCH(QStringList, boxes);

        故障来源 sources(source, fault);
        QVERIFY2(sources.准备(), qPrintable(sources.错误()));

        QStringList shown;
        主窗口::外界 world;
        world.消息框 = [&](const QString &, const QString &text, 消息框::图标) { shown << text; };
        主窗口 w(world);
        // The window is on screen before the start (as after "更新"), with a
        // corner that asks to be painted again and again.
        auto *counter = new PaintCounter(&w);
        counter->setGeometry(0, 0, 20, 20);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        counter->paints = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, counter, qOverload<>(&QWidget::update));
        tick.start(50);
        QElapsedTimer clock;
        clock.start();
        w.Form_Load();
        const qint64 took = clock.elapsed();
        tick.stop();

        QCOMPARE(w.早报().状态消息, status);
        QCOMPARE(shown, boxes);
        QVERIFY(w.isVisible());
        if (sources.停顿()) {
            // The held-up requests wait at once, each ending at the limit,
            // not long after it; the window painted meanwhile.
            QVERIFY2(took >= 时限秒 * 900, qPrintable(QString::number(took)));
            QVERIFY2(took < 时限秒 * 1000 + 10000, qPrintable(QString::number(took)));
            QVERIFY2(counter->paints >= 3, qPrintable(QString::number(counter->paints)));
        }

        // The other sources did their part.
        QCOMPARE(测试::控件<QLabel>(w, QStringLiteral("新闻1"))->text().isEmpty(), source == u"news");
        QCOMPARE(测试::控件<QLabel>(w, QStringLiteral("风向"))->text().isEmpty(), source != u"news");
        QCOMPARE(测试::控件<QLabel>(w, QStringLiteral("每日一言"))->text().isEmpty(), source == u"files");
        // The city file of a first start, and no database that failed, nor
        // any half-written file.
        QCOMPARE(测试::读取(生成城市::城市文件路径()), 城市文件(QStringLiteral("龙岗")));
        // The fresh values kept too (under the folder's lock).
        const QStringList expected = source == u"files"
                                         ? QStringList{".锁", "上次数据.json", "城市.txt", "设置.ini"}
                                         : QStringList{".数据库检查", ".锁",          "上次数据.json", "名言警句.mdb",
                                                       "城市.txt",    "城市代码.mdb", "设置.ini"};
        QCOMPARE(数据文件夹内容(), expected);
    }

    // The program itself, run as a scheduler runs it: the report is written
    // all the same, and stderr says what failed.
    // The news request held up: the weather and the saying are shown while
    // it still waits, not after it has failed.
    void aStalledSourceHoldsUpOnlyItsOwnCaptions()
    {
        服务器 server;
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        server.写入设置();
        测试::写入设置项(QStringLiteral("timeout_s"), 3);
        server.设置行为(新闻路径, 服务器::行为::停顿);
        主窗口::外界 world;
        world.消息框 = [](const QString &, const QString &, 消息框::图标) {};
        主窗口 w(world);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const auto shown = [&w](const char *name) {
            return !测试::控件<QLabel>(w, QString::fromUtf8(name))->text().isEmpty();
        };
        bool seen = false;
        QStringList saidThen;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &w, [&] {
            if (!seen && shown("天气") && shown("每日一言")) {
                seen = true;
                saidThen = w.早报().状态消息;
                QVERIFY(!shown("新闻1"));
            }
        });
        poll.start(20);
        w.Form_Load();
        poll.stop();

        QVERIFY(seen);
        QVERIFY2(saidThen.isEmpty(), qPrintable(saidThen.join(u'|')));
        QVERIFY(!shown("新闻1"));
        QCOMPARE(w.早报().状态消息.size(), 1);
        QVERIFY2(w.早报().状态消息[0].startsWith(QStringLiteral("新闻请求失败")), qPrintable(w.早报().状态消息[0]));
    }

    void reportRunWithAFailingSource_data()
    {
        // A few rows of the matrix, each source and each fault at least once;
        // the window's start above runs the same steps.
        故障列({"news: stall", "weather: 500", "files: junk", "news: other-cert", "weather: cut", "files: silent",
                "news: junk", "news: trickle", "news: endless", "news: bomb", "weather: gzip-cut"});
    }
    void reportRunWithAFailingSource()
    {
        QFETCH(QString, source);
        QFETCH(QString, fault);
        QFETCH(QStringList, status);
        QFETCH(QStringList, boxes);

        故障来源 sources(source, fault);
        QVERIFY2(sources.准备(), qPrintable(sources.错误()));
        QTemporaryDir out;
        const QString report = out.filePath(QStringLiteral("早报.txt"));

        QProcess p;
        QElapsedTimer clock;
        clock.start();
        p.start(QStringLiteral(MORVANE_PROGRAM),
                {QStringLiteral("--report"), QStringLiteral("links"), QStringLiteral("--out"), report});
        QVERIFY(p.waitForFinished(60000));
        const qint64 took = clock.elapsed();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        if (sources.停顿())
            QVERIFY2(took < 时限秒 * 1000 + 10000, qPrintable(QString::number(took)));

        // Boxes are said as they come, the status line at the end of the start.
        QStringList expected;
        for (const QString &text : boxes)
            expected << QStringLiteral("morvane: warning: 更新失败: ") + text;
        for (const QString &message : status)
            expected << QStringLiteral("morvane: warning: ") + message;
        QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts), expected);

        const QByteArray bytes = 测试::读取(report);
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(平台::代码页::系统().解码(bytes).count(QStringLiteral("\r\n")), 20);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"早报.txt"});
    }

    // The program itself on an X server of its own, its window closed as a
    // window manager closes it, or Ctrl+Q pressed in it, while the start's
    // weather request waits (time limit 30 s): heard during the wait, the
    // program ends at once, the saying step never runs, nothing is half
    // written. Ctrl+Q once the start is over ends it as well.
    void endingTheProgramFromItsWindow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("waiting");
        QTest::newRow("closed while a request waits") << "close" << true;
        QTest::newRow("Ctrl+Q while a request waits") << "Ctrl+Q" << true;
        QTest::newRow("Ctrl+Q after the start") << "Ctrl+Q" << false;
    }
    void endingTheProgramFromItsWindow()
    {
        QFETCH(QString, how);
        QFETCH(bool, waiting);
        X服务器 x;
        if (!x.启动())
            QSKIP(qPrintable(x.错误()));
        服务器 server;
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        server.写入设置();
        测试::写入设置项(QStringLiteral("timeout_s"), 30);
        if (waiting)
            server.设置行为(天气路径, 服务器::行为::停顿);
        QProcess program;
        x.启动程序(program);
        if (waiting)
            QTRY_VERIFY_WITH_TIMEOUT(server.次数(天气路径) > 0, 20000);
        else // the kept data is the start's last file
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(平台::数据文件(QStringLiteral("上次数据.json"))), 20000);

        QElapsedTimer clock;
        clock.start();
        if (how == u"close") {
            QCOMPARE(x.窗口管理({QStringLiteral("close"), QString::number(program.processId())}), 0);
        } else {
            const int pressed = x.按键(program.processId(), QStringLiteral("ctrl+q"));
            if (pressed == -2) {
                program.kill();
                program.waitForFinished();
                QSKIP("needs xdotool");
            }
            QCOMPARE(pressed, 0);
        }
        QVERIFY(program.waitForFinished(60000));
        const qint64 took = clock.elapsed();

        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(took < 1000, qPrintable(QString::number(took)));
        if (waiting) {
            // The saying's database was asked for beside the weather: there
            // or not, but no part of it.
            QVERIFY(server.次数(名言库路径) <= 1);
            QStringList files = 数据文件夹内容();
            files.removeOne(QStringLiteral("名言警句.mdb"));
            QCOMPARE(files, (QStringList{".数据库检查", "城市.txt", "城市代码.mdb", "设置.ini"}));
        } else {
            QCOMPARE(数据文件夹内容(), (QStringList{".数据库检查", ".锁", "上次数据.json", "名言警句.mdb", "城市.txt",
                                                    "城市代码.mdb", "设置.ini"}));
        }
    }

    // The same program: a click on "更新" while the start's weather request
    // waits (time limit 2 s) is dropped, neither run within the wait nor
    // after it; one after the start runs.
    void clickDuringAWaitIsDropped()
    {
        X服务器 x;
        if (!x.启动())
            QSKIP(qPrintable(x.错误()));
        服务器 server;
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        server.写入设置();
        测试::写入设置项(QStringLiteral("timeout_s"), 2);
        server.设置行为(天气路径, 服务器::行为::停顿);
        QProcess program;
        x.启动程序(program);
        const QString pid = QString::number(program.processId());
        // Where "更新" is in the window, as the design places it.
        const 主窗口 layout;
        const auto *button = 测试::控件<QAbstractButton>(layout, QStringLiteral("更新"));
        const QPoint at = button->mapTo(&layout, button->rect().center());
        const QStringList click{QStringLiteral("click"), pid, QString::number(at.x()), QString::number(at.y())};

        QTRY_VERIFY_WITH_TIMEOUT(server.次数(天气路径) > 0, 20000);
        QCOMPARE(x.窗口管理(click), 0);
        // The start ends after the time limit with its kept data, and "更新"
        // has not asked for the weather meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(平台::数据文件(QStringLiteral("上次数据.json"))), 20000);
        QCOMPARE(server.次数(天气路径), 1);
        QCOMPARE(x.窗口管理(click), 0);
        QTRY_VERIFY_WITH_TIMEOUT(server.次数(天气路径) > 1, 20000);
        QCOMPARE(x.窗口管理({QStringLiteral("close"), pid}), 0);
        QVERIFY(program.waitForFinished(60000));

        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(server.次数(天气路径), 2); // the start's and the second click's
    }

    // The window closed, or Ctrl+Q pressed in it, while a request waits
    // (time limit 30 s): every request still open is aborted at once, no box
    // comes up, nothing is kept or half written, and the program ends (the
    // event loop, when it runs).
    void closingTheWindowWhileARequestWaits_data()
    {
        QTest::addColumn<QString>("how");       // close, or Ctrl+Q pressed in the window
        QTest::addColumn<QString>("action");    // start or 更新
        QTest::addColumn<QString>("waiting");   // the path whose request waits
        QTest::addColumn<QString>("said");      // among the status line's entries
        QTest::addColumn<QStringList>("files"); // the data folder afterwards

        // A start's database downloads run beside its other requests: each
        // is there whole (with the verdicts of their checks) or not at all.
        const QStringList noDatabase{"城市.txt", "设置.ini"};
        // after a whole start: its databases, and what it kept under the
        // folder's lock
        const QStringList all{".数据库检查", ".锁",          "上次数据.json", "名言警句.mdb",
                              "城市.txt",    "城市代码.mdb", "设置.ini"};
        for (const char *how : {"close", "Ctrl+Q"}) {
            QTest::addRow("%s: start, news request", how)
                << how << "start" << 新闻路径 << "新闻请求失败：已取消" << noDatabase;
            QTest::addRow("%s: start, database download", how)
                << how << "start" << 城市库路径 << "天气请求失败：已取消" << noDatabase;
            QTest::addRow("%s: 更新, weather request", how)
                << how << "更新" << 天气路径 << "天气请求失败：已取消" << all;
        }
    }
    void closingTheWindowWhileARequestWaits()
    {
        QFETCH(QString, how);
        QFETCH(QString, action);
        QFETCH(QString, waiting);
        QFETCH(QString, said);
        QFETCH(QStringList, files);

        服务器 server;
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        server.写入设置();
        测试::写入设置项(QStringLiteral("timeout_s"), 30);
        QStringList shown;
        主窗口::外界 world;
        world.消息框 = [&](const QString &, const QString &text, 消息框::图标) { shown << text; };
        主窗口 w(world);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (action == u"更新")
            w.Form_Load();
        const QString city = 测试::控件<QLabel>(w, QStringLiteral("风向"))->text();
        server.设置行为(waiting, 服务器::行为::停顿);
        const int asked = server.次数(waiting);
        const int weatherAsked = server.次数(天气路径);
        const int sayingsAsked = server.次数(名言库路径);

        // Closed from inside the wait, once the server has the request.
        QElapsedTimer clock;
        qint64 closedAt = -1;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &w, [&] {
            if (closedAt < 0 && server.次数(waiting) > asked) {
                closedAt = clock.elapsed();
                if (how == u"close")
                    w.close();
                else
                    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
            }
        });
        bool gaveUp = false;
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, qApp, [&] {
            gaveUp = true;
            QCoreApplication::quit();
        });
        clock.start();
        poll.start(20);
        if (action == u"start") {
            w.Form_Load();
        } else {
            QTimer::singleShot(0, &w, [&] {
                QTest::mouseClick(测试::控件<QAbstractButton>(w, QStringLiteral("更新")), Qt::LeftButton);
            });
            giveUp.start(60000);
            QApplication::exec();
        }
        const qint64 ended = clock.elapsed();
        poll.stop();

        QVERIFY(closedAt >= 0);
        QVERIFY(!gaveUp);
        QVERIFY2(ended - closedAt < 1000, qPrintable(QString::number(ended - closedAt)));
        QVERIFY(w.已退出());
        QVERIFY(!w.isVisible());
        QVERIFY2(w.早报().状态消息.contains(said), qPrintable(w.早报().状态消息.join(u'|')));
        QCOMPARE(shown, QStringList());
        // Each other source asked once at most, the weather as it was while
        // its request waited, no file half made.
        QVERIFY(server.次数(天气路径) <= weatherAsked + 1);
        QVERIFY(server.次数(名言库路径) <= sayingsAsked + 1);
        if (waiting == 天气路径)
            QCOMPARE(测试::控件<QLabel>(w, QStringLiteral("风向"))->text(), city);
        QStringList there = 数据文件夹内容();
        if (action == u"start") {
            for (const char *database : {"名言警句.mdb", "城市代码.mdb"})
                there.removeOne(QString::fromUtf8(database));
            if (there.size() > files.size())
                there.removeOne(QStringLiteral(".数据库检查"));
        }
        QCOMPARE(there, files);
    }
};

MORVANE_TEST_MAIN(SourceFaultsTest)
#include "tst_source_faults.moc"
