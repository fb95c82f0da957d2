#include "chat_server.h"
#include "platform/failure.h"
#include "source_server.h"
#include "sources/ahead.h"
#include "sources/fetch.h"
#include "sources/certificates.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>

using 服务器 = 测试::来源服务器;

namespace {

const QByteArray 页 = QByteArray("callback({\"title\":\"正文\"})\n").repeated(200);
const QByteArray 数据库 = QByteArray("Standard Jet DB\0\x01\x02", 18).repeated(50);
const QString 数据库路径 = QStringLiteral("/dorn/名言警句.mdb");
// Short enough to trickle out in a few seconds.
const QByteArray 短文 = "callback({\"title\":\"短\"})\n";
constexpr qint64 上限 = 1 << 20;
// Over many reads of the body: bytes of every value, in no order.
const QByteArray 大文件 = [] {
    QByteArray bytes(700 * 1024, Qt::Uninitialized);
    quint32 x = 1;
    for (char &c : bytes) {
        x = x * 1664525 + 1013904223;
        c = char(x >> 24);
    }
    return bytes;
}();

// A body our chat server takes as a webhook's.
const QByteArray 早报正文 = R"({"date":"2026-12-13","title":"t","text":"早报","markdown":"m","html":"h","stale":[]})";

// The message of the failure a call ends with, if it fails.
using 测试::失败消息;

class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

class FetchTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void answers_data();
    void answers();
    void queryIsRecorded();
    void failures_data();
    void failures();
    void caFileThatIsNoList_data();
    void caFileThatIsNoList();
    void waitsPaintingAndTellsTheHook();
    void stopEndsTheWaitAndLaterRequests();
    void aheadAnswersAsItsOwn_data();
    void aheadAnswersAsItsOwn();
    void aheadOfAnotherRequestIsNotTaken_data();
    void aheadOfAnotherRequestIsNotTaken();
    void stopEndsTheWaitForAhead();
    void answerHeaders();
    void posts_data();
    void posts();
    void postTimeLimitOfItsOwn();

private:
    页面获取::应答 get(const QString &pathAndQuery, const 页面获取::选项 &options, const 页面获取::等待钩子 &hook = {},
                       qint64 cap = 上限);
    页面获取::选项 trusting(int timeout = 60) const { return {timeout, 服务器::CA文件()}; }

    QTemporaryDir m_root;
    std::unique_ptr<服务器> m_server;
};

void FetchTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    测试::写入(m_root.filePath(QStringLiteral("page.html")), 页);
    测试::写入(m_root.filePath(QStringLiteral("short.txt")), 短文);
    测试::写入(m_root.path() + 数据库路径, 数据库);
    测试::写入(m_root.filePath(QStringLiteral("big.bin")), 大文件);
    m_server = std::make_unique<服务器>(m_root.path());
    QVERIFY2(m_server->已启动(), qPrintable(m_server->错误()));
}

void FetchTest::init()
{
    m_server->重置();
}

页面获取::应答 FetchTest::get(const QString &pathAndQuery, const 页面获取::选项 &options,
                              const 页面获取::等待钩子 &hook, qint64 cap)
{
    页面获取::客户端 client;
    client.设定(options);
    client.设置等待钩子(hook);
    return client.获取({QUrl(m_server->地址(pathAndQuery)), QStringLiteral("测试请求"), cap});
}

void FetchTest::answers_data()
{
    QTest::addColumn<QString>("path");  // decoded
    QTest::addColumn<QString>("sent");  // as requested
    QTest::addColumn<QString>("serve"); // how the server answers; empty: normally
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    const QString page = QStringLiteral("/page.html");
    QTest::newRow("200 with the whole body") << page << page << "" << 上限 << 200 << 页;
    QTest::newRow("404 still gives its body") << page << page << "404" << 上限 << 404 << 页;
    QTest::newRow("500 still gives its body") << page << page << "500" << 上限 << 500 << 页;
    QTest::newRow("missing file") << "/nothing.html"
                                  << "/nothing.html"
                                  << "" << 上限 << 404 << QByteArray("not found\n");
    QTest::newRow("percent-encoded UTF-8 path, binary body")
        << 数据库路径 << "/dorn/%E5%90%8D%E8%A8%80%E8%AD%A6%E5%8F%A5.mdb"
        << "" << 上限 << 200 << 数据库;
    QTest::newRow("gzip body, decompressed") << page << page << "gzip" << 上限 << 200 << 页;
    QTest::newRow("deflate body, decompressed") << page << page << "deflate" << 上限 << 200 << 页;
    QTest::newRow("body of exactly the cap") << page << page << "" << qint64(页.size()) << 200 << 页;
    const QString big = QStringLiteral("/big.bin");
    QTest::newRow("big body, byte for byte") << big << big << "" << 上限 << 200 << 大文件;
    QTest::newRow("big body of exactly the cap") << big << big << "" << qint64(大文件.size()) << 200 << 大文件;
    QTest::newRow("big gzip body, decompressed") << big << big << "gzip" << 上限 << 200 << 大文件;
    QTest::newRow("gzip body inflating to exactly the cap")
        << page << page << "bomb" << 上限 << 200 << QByteArray(上限, '\0');
}

void FetchTest::answers()
{
    QFETCH(QString, path);
    QFETCH(QString, sent);
    QFETCH(QString, serve);
    QFETCH(qint64, cap);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    if (serve == u"gzip")
        m_server->设置行为(path, 服务器::行为::gzip压缩);
    else if (serve == u"deflate")
        m_server->设置行为(path, 服务器::行为::deflate压缩);
    else if (serve == u"bomb")
        m_server->设置gzip炸弹(path, cap);
    else if (!serve.isEmpty())
        m_server->设置行为(path, 服务器::行为::状态码, serve.toInt());
    const auto answer = get(sent, trusting(), {}, cap);
    QCOMPARE(answer.状态码, status);
    QCOMPARE(answer.正文, body);
    QCOMPARE(m_server->次数(path), 1);
}

void FetchTest::queryIsRecorded()
{
    get(QStringLiteral("/page.html?city=&cityid=&citycode=101280601&appkey=k123"), trusting());
    QCOMPARE(m_server->最后查询(QStringLiteral("/page.html")),
             QStringLiteral("city=&cityid=&citycode=101280601&appkey=k123"));
}

void FetchTest::failures_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("message");

    QTest::newRow("stalled answer: time limit") << "stall"
                                                << "测试请求失败：连接超时";
    // Bytes keep coming, never a second of silence: the limit is on the
    // whole request.
    QTest::newRow("trickling answer: time limit") << "trickle"
                                                  << "测试请求失败：连接超时";
    QTest::newRow("body cut short") << "close"
                                    << "测试请求失败：连接中断";
    QTest::newRow("gzip body cut in half, framing whole") << "gzip-cut"
                                                          << "测试请求失败：连接中断";
    QTest::newRow("gzip body damaged") << "gzip-corrupt"
                                       << "测试请求失败：连接中断";
    QTest::newRow("body one byte over the cap") << "over-cap"
                                                << "测试请求失败：回答过大";
    QTest::newRow("endless chunked body") << "endless"
                                          << "测试请求失败：回答过大";
    QTest::newRow("gzip inflating to one byte over the cap") << "bomb-cap+1"
                                                             << "测试请求失败：回答过大";
    QTest::newRow("gzip bomb of 1 GiB") << "bomb-1g"
                                        << "测试请求失败：回答过大";
    QTest::newRow("certificate for another name") << "other-cert"
                                                  << "测试请求失败：证书校验失败";
    QTest::newRow("CA not trusted") << "no-ca"
                                    << "测试请求失败：证书校验失败";
    QTest::newRow("nothing listening") << "closed-port"
                                       << "测试请求失败：连接被拒绝";
}

void FetchTest::failures()
{
    QFETCH(QString, mode);
    QFETCH(QString, message);

    const QString path = mode == u"trickle" ? QStringLiteral("/short.txt") : QStringLiteral("/page.html");
    const QString query = QStringLiteral("?citycode=1&appkey=secret0key");
    auto options = trusting(1);
    QString url = m_server->地址(path + query);
    if (mode == QLatin1String("stall"))
        m_server->设置行为(path, 服务器::行为::停顿);
    else if (mode == QLatin1String("trickle"))
        m_server->设置涓流(path, 200); // the whole of it would take seconds
    else if (mode == QLatin1String("close"))
        m_server->设置行为(path, 服务器::行为::中途断开);
    else if (mode == QLatin1String("gzip-cut"))
        m_server->设置行为(path, 服务器::行为::截断gzip);
    else if (mode == QLatin1String("gzip-corrupt"))
        m_server->设置行为(path, 服务器::行为::损坏gzip);
    else if (mode == QLatin1String("over-cap"))
        m_server->设置垃圾应答(path, 上限 + 1);
    else if (mode == QLatin1String("endless"))
        m_server->设置行为(path, 服务器::行为::无尽);
    else if (mode == QLatin1String("bomb-cap+1"))
        m_server->设置gzip炸弹(path, 上限 + 1);
    else if (mode == QLatin1String("bomb-1g"))
        m_server->设置gzip炸弹(path, qint64(1) << 30);
    else if (mode == QLatin1String("other-cert"))
        m_server->设置证书(服务器::证书::不匹配);
    else if (mode == QLatin1String("no-ca"))
        options.ca_file.clear();
    else if (mode == QLatin1String("closed-port")) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        url = QStringLiteral("https://127.0.0.1:%1%2%3").arg(probe.serverPort()).arg(path, query);
        probe.close();
    }

    QList<bool> told;
    const std::optional<QString> failed = 失败消息([&] {
        页面获取::客户端 client;
        client.设定(options);
        client.设置等待钩子([&told](bool waiting) { told << waiting; });
        client.获取({QUrl(url), QStringLiteral("测试请求"), 上限});
    });
    QVERIFY(failed);
    QCOMPARE(*failed, message);
    QVERIFY(!failed->contains(QLatin1String("secret0key")));
    QCOMPARE(told, (QList<bool>{true, false})); // the wait is over, also after a failure
}

void FetchTest::caFileThatIsNoList_data()
{
    QTest::addColumn<QString>("kind");

    // Each would block the read, never end it, or is no file at all.
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("/dev/zero") << "dev-zero";
    QTest::newRow("folder") << "folder";
    QTest::newRow("file over 1 MiB") << "big";
    QTest::newRow("missing") << "missing";
}

void FetchTest::caFileThatIsNoList()
{
    QFETCH(QString, kind);

    // Beside the file a folder holds much more, as a home folder does (here:
    // all of the file system, through a link); a file that is not one must
    // not make anything walk through all that.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::link(QStringLiteral("/"), dir.filePath(QStringLiteral("everything"))));
    QString ca = dir.filePath(QStringLiteral("ca.pem"));
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(ca).constData(), 0600), 0);
    else if (kind == u"dev-zero")
        ca = QStringLiteral("/dev/zero");
    else if (kind == u"folder")
        QVERIFY(QDir().mkpath(ca));
    else if (kind == u"big") // the test CA first, then more than the limit
        测试::写入(ca, 测试::读取(服务器::CA文件()) + QByteArray(页面获取::证书文件上限, '\n'));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(失败消息([&] {
                 get(QStringLiteral("/page.html"), {60, ca});
             }),
             std::optional(QStringLiteral("测试请求失败：无法读取证书文件 ") + ca));
    // Milliseconds: nothing was walked through or read for long.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_server->次数(QStringLiteral("/page.html")), 0);
}

void FetchTest::waitsPaintingAndTellsTheHook()
{
    PaintCounter window;
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    window.paints = 0;

    m_server->设置行为(QStringLiteral("/page.html"), 服务器::行为::停顿);
    QList<bool> told;
    std::optional<QList<bool>> toldWhileWaiting;
    QTimer::singleShot(200, &window, [&] {
        toldWhileWaiting = told;
        window.update();
    });
    QVERIFY_THROWS_EXCEPTION(morvane::Failure, get(QStringLiteral("/page.html"), trusting(1),
                                                   [&told](bool waiting) { told << waiting; }));

    QCOMPARE(toldWhileWaiting, std::optional(QList<bool>{true}));
    QCOMPARE(told, (QList<bool>{true, false}));
    QVERIFY2(window.paints > 0, "the window did not repaint while the request waited");
}

void FetchTest::stopEndsTheWaitAndLaterRequests()
{
    const QString path = QStringLiteral("/page.html");
    m_server->设置行为(path, 服务器::行为::停顿);
    页面获取::客户端 client;
    client.设定(trusting(60));
    // Stopped from inside the wait, as a window that is closed stops it.
    QTimer::singleShot(300, [&client] { client.中止(); });
    QElapsedTimer clock;
    clock.start();
    const auto request = [&] { client.获取({QUrl(m_server->地址(path)), QStringLiteral("测试请求"), 上限}); };
    QCOMPARE(失败消息(request), std::optional(QStringLiteral("测试请求失败：已取消")));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed()))); // not the 60 s limit

    // Later requests of that client fail at once and ask nothing.
    m_server->重置();
    QCOMPARE(失败消息(request), std::optional(QStringLiteral("测试请求失败：已取消")));
    QCOMPARE(m_server->次数(path), 0);
}

// A request issued ahead on a worker brings what the client's own request
// would have brought, once, to the client that takes it.
void FetchTest::aheadAnswersAsItsOwn_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // empty: an answer
    QTest::addColumn<QList<bool>>("told");
    QTest::addColumn<int>("requests");

    const QList<bool> waited{true, false};
    QTest::newRow("answer, in before it is taken") << "early" << 200 << "" << QList<bool>{} << 1;
    QTest::newRow("answer, waited for") << "slow" << 200 << "" << waited << 1;
    QTest::newRow("404 still gives its body") << "404" << 404 << "" << waited << 1;
    QTest::newRow("time limit") << "stall" << 0 << "测试请求失败：连接超时" << waited << 1;
    QTest::newRow("body over the cap") << "over-cap" << 0 << "测试请求失败：回答过大" << waited << 1;
    QTest::newRow("CA not trusted") << "no-ca" << 0 << "测试请求失败：证书校验失败" << waited << 0;
}

void FetchTest::aheadAnswersAsItsOwn()
{
    QFETCH(QString, mode);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QList<bool>, told);
    QFETCH(int, requests);

    const QString path = mode == u"slow" ? QStringLiteral("/short.txt") : QStringLiteral("/page.html");
    auto options = trusting(1);
    if (mode == u"slow")
        m_server->设置涓流(path, 10);
    else if (mode == u"404")
        m_server->设置行为(path, 服务器::行为::状态码, 404);
    else if (mode == u"stall")
        m_server->设置行为(path, 服务器::行为::停顿);
    else if (mode == u"over-cap")
        m_server->设置垃圾应答(path, 上限 + 1);
    else if (mode == u"no-ca")
        options.ca_file.clear();
    const 页面获取::请求 request(QUrl(m_server->地址(path)), QStringLiteral("测试请求"), 上限);

    auto ahead = std::make_shared<页面获取::先行请求>(request, options);
    QThreadPool::globalInstance()->start([ahead] { ahead->运行(); });
    if (mode == u"early")
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));

    页面获取::客户端 client;
    client.设定(options);
    QList<bool> said;
    client.设置等待钩子([&said](bool waiting) { said << waiting; });
    std::optional<页面获取::应答> answer;
    const std::optional<QString> failed = 失败消息([&] { answer = client.函数(ahead)(request); });
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    if (message.isEmpty()) {
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        QCOMPARE(answer->状态码, status);
        QCOMPARE(answer->正文, mode == u"slow" ? 短文 : 页);
    } else {
        QCOMPARE(failed, std::optional(message));
    }
    QCOMPARE(said, told);
    QCOMPARE(m_server->次数(path), requests); // not asked again
}

void FetchTest::aheadOfAnotherRequestIsNotTaken_data()
{
    QTest::addColumn<QString>("other");

    QTest::newRow("another page") << "url";
    QTest::newRow("taken already") << "again";
}

void FetchTest::aheadOfAnotherRequestIsNotTaken()
{
    QFETCH(QString, other);

    const QString page = QStringLiteral("/page.html");
    const QString small = QStringLiteral("/short.txt");
    const 页面获取::请求 issued(QUrl(m_server->地址(page)), QStringLiteral("测试请求"), 上限);
    页面获取::请求 asked = issued;
    const auto options = trusting();
    if (other == u"url")
        asked.地址 = QUrl(m_server->地址(small));
    auto ahead = std::make_shared<页面获取::先行请求>(issued, options);
    QThreadPool::globalInstance()->start([ahead] { ahead->运行(); });
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));

    页面获取::客户端 client;
    client.设定(options);
    const 页面获取::获取函数 get = client.函数(ahead);
    if (other == u"again")
        get(asked);
    const auto answer = get(asked);
    QCOMPARE(answer.状态码, 200);
    QCOMPARE(answer.正文, other == u"url" ? 短文 : 页);
    // The client asked for it itself.
    QCOMPARE(m_server->次数(page) + m_server->次数(small), 2);
}

void FetchTest::stopEndsTheWaitForAhead()
{
    const QString path = QStringLiteral("/page.html");
    m_server->设置行为(path, 服务器::行为::停顿);
    const 页面获取::请求 request(QUrl(m_server->地址(path)), QStringLiteral("测试请求"), 上限);
    auto ahead = std::make_shared<页面获取::先行请求>(request, trusting(60));
    QThreadPool::globalInstance()->start([ahead] { ahead->运行(); });
    页面获取::客户端 client;
    client.设定(trusting(60));
    QTimer::singleShot(300, [&client] { client.中止(); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(失败消息([&] { client.函数(ahead)(request); }), std::optional(QStringLiteral("测试请求失败：已取消")));
    // The worker's request ends too, not at its 60 s limit.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));

    // Stopped before it begins, it asks nothing.
    m_server->重置();
    auto late = std::make_shared<页面获取::先行请求>(request, trusting(60));
    late->中止();
    late->运行();
    QCOMPARE(失败消息([&] {
                 页面获取::客户端 c;
                 c.设定(trusting(60));
                 c.函数(late)(request);
             }),
             std::optional(QStringLiteral("测试请求失败：已取消")));
    QCOMPARE(m_server->次数(path), 0);
}

void FetchTest::answerHeaders()
{
    const auto answer = get(QStringLiteral("/page.html"), trusting());
    QCOMPARE(answer.头值("content-type"), QByteArray("text/html; charset=utf-8"));
    QCOMPARE(answer.头值("Content-Length"), QByteArray::number(页.size()));
    QVERIFY(answer.头值("X-Nothing").isEmpty());
}

// A POST to our chat server: the body goes as given, the answer comes back
// whole with its headers, whatever its status; a redirect is the answer.
void FetchTest::posts_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("header"); // name: value that must be among the answer's headers

    QTest::newRow("taken") << "" << 200 << QByteArray("{}")
                           << QByteArray("Content-Type: application/json; charset=utf-8");
    QTest::newRow("429 with Retry-After") << "429" << 429 << QByteArray("slow down") << QByteArray("Retry-After: 7");
    QTest::newRow("202 without a body") << "202" << 202 << QByteArray() << QByteArray();
    QTest::newRow("503 still gives its body") << "503" << 503 << QByteArray("upstream unavailable") << QByteArray();
    QTest::newRow("redirect is not followed")
        << "307" << 307 << QByteArray() << QByteArray("Location: /hook-target-moved/elsewhere");
}

void FetchTest::posts()
{
    QFETCH(QString, plan);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, header);

    ChatServerThread chats(QFileInfo(服务器::CA文件()).path());
    QVERIFY2(chats.started(), qPrintable(chats.error()));
    const QUrl url = chats.server().addChat(QStringLiteral("hook-target"), ChatServer::Kind::Webhook);
    if (plan == u"429")
        chats.server().answerNext(QStringLiteral("hook-target"), ChatServer::Answer::RateLimited, 1, 7);
    else if (plan == u"202")
        chats.server().answerNext(QStringLiteral("hook-target"), ChatServer::Answer::Accepted202);
    else if (plan == u"503")
        chats.server().answerNext(QStringLiteral("hook-target"), ChatServer::Answer::ServerError);
    else if (plan == u"307")
        chats.server().answerNext(QStringLiteral("hook-target"), ChatServer::Answer::Redirect);

    页面获取::请求 request(url, QStringLiteral("测试请求"), 上限);
    request.方法 = "POST";
    request.正文 = 早报正文;
    request.内容类型 = "application/json; charset=utf-8";
    request.附加头 = {{"X-Morvane-Test", "1"}};
    页面获取::客户端 client;
    client.设定(trusting());
    const auto answer = client.获取(request);
    QCOMPARE(answer.状态码, status);
    QCOMPARE(answer.正文, body);
    if (!header.isEmpty()) {
        const qsizetype colon = header.indexOf(": ");
        QCOMPARE(answer.头值(header.left(colon)), header.mid(colon + 2));
    }
    const auto received = chats.server().received(QStringLiteral("hook-target"));
    QCOMPARE(received.size(), 1); // once, and not on to where a redirect points
    QCOMPARE(received[0].method, QByteArray("POST"));
    QCOMPARE(received[0].body, 早报正文);
    QCOMPARE(received[0].contentType, QByteArray("application/json; charset=utf-8"));
}

// A request's own limit stands for the client's: the caller that shares a
// channel's time among retries gives each request what is left.
void FetchTest::postTimeLimitOfItsOwn()
{
    ChatServerThread chats(QFileInfo(服务器::CA文件()).path());
    QVERIFY2(chats.started(), qPrintable(chats.error()));
    const QUrl url = chats.server().addChat(QStringLiteral("slow"), ChatServer::Kind::Webhook);
    chats.server().answerNext(QStringLiteral("slow"), ChatServer::Answer::Stall);
    页面获取::请求 request(url, QStringLiteral("测试请求"), 上限);
    request.方法 = "POST";
    request.正文 = 早报正文;
    request.内容类型 = "application/json";
    request.限时毫秒 = 500;
    页面获取::客户端 client;
    client.设定(trusting(60));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(失败消息([&] { client.获取(request); }), std::optional(QStringLiteral("测试请求失败：连接超时")));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

MORVANE_TEST_MAIN(FetchTest)
#include "tst_fetch.moc"
