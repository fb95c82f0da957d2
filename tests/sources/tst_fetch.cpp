#include "platform/failure.h"
#include "source_server.h"
#include "sources/fetch.h"
#include "testenv.h"

#include <QTcpServer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

using 服务器 = 测试::来源服务器;

namespace {

const QByteArray 页 = QByteArray("callback({\"title\":\"正文\"})\n").repeated(200);
const QByteArray 数据库 = QByteArray("Standard Jet DB\0\x01\x02", 18).repeated(50);
const QString 数据库路径 = QStringLiteral("/dorn/名言警句.mdb");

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
    void waitsPaintingAndTellsTheHook();

private:
    页面获取::应答 get(const QString &pathAndQuery, const 页面获取::选项 &options,
                      const 页面获取::等待钩子 &hook = {});
    页面获取::选项 trusting(int timeout = 60) const { return {timeout, 服务器::CA文件()}; }

    QTemporaryDir m_root;
    std::unique_ptr<服务器> m_server;
};

void FetchTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    测试::写入(m_root.filePath(QStringLiteral("page.html")), 页);
    测试::写入(m_root.path() + 数据库路径, 数据库);
    m_server = std::make_unique<服务器>(m_root.path());
    QVERIFY2(m_server->已启动(), qPrintable(m_server->错误()));
}

void FetchTest::init()
{
    m_server->重置();
}

页面获取::应答 FetchTest::get(const QString &pathAndQuery, const 页面获取::选项 &options,
                              const 页面获取::等待钩子 &hook)
{
    页面获取::客户端 client;
    client.设定(options);
    client.设置等待钩子(hook);
    return client.获取({QUrl(m_server->地址(pathAndQuery)), QStringLiteral("测试请求")});
}

void FetchTest::answers_data()
{
    QTest::addColumn<QString>("path");   // decoded
    QTest::addColumn<QString>("sent");   // as requested
    QTest::addColumn<int>("setStatus");  // 0: serve normally
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("200 with the whole body") << "/page.html" << "/page.html" << 0 << 200 << 页;
    QTest::newRow("404 still gives its body") << "/page.html" << "/page.html" << 404 << 404 << 页;
    QTest::newRow("500 still gives its body") << "/page.html" << "/page.html" << 500 << 500 << 页;
    QTest::newRow("missing file") << "/nothing.html" << "/nothing.html" << 0 << 404 << QByteArray("not found\n");
    QTest::newRow("percent-encoded UTF-8 path, binary body")
        << 数据库路径 << "/dorn/%E5%90%8D%E8%A8%80%E8%AD%A6%E5%8F%A5.mdb" << 0 << 200 << 数据库;
}

void FetchTest::answers()
{
    QFETCH(QString, path);
    QFETCH(QString, sent);
    QFETCH(int, setStatus);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    if (setStatus)
        m_server->设置行为(path, 服务器::行为::状态码, setStatus);
    const auto answer = get(sent, trusting());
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

    QTest::newRow("stalled answer: time limit") << "stall" << "测试请求失败：连接超时";
    QTest::newRow("body cut short") << "close" << "测试请求失败：连接中断";
    QTest::newRow("certificate for another name") << "other-cert" << "测试请求失败：证书校验失败";
    QTest::newRow("CA not trusted") << "no-ca" << "测试请求失败：证书校验失败";
    QTest::newRow("nothing listening") << "closed-port" << "测试请求失败：连接被拒绝";
}

void FetchTest::failures()
{
    QFETCH(QString, mode);
    QFETCH(QString, message);

    const QString path = QStringLiteral("/page.html");
    const QString query = QStringLiteral("?citycode=1&appkey=secret0key");
    auto options = trusting(1);
    QString url = m_server->地址(path + query);
    if (mode == QLatin1String("stall"))
        m_server->设置行为(path, 服务器::行为::停顿);
    else if (mode == QLatin1String("close"))
        m_server->设置行为(path, 服务器::行为::中途断开);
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

    std::optional<QString> failed;
    QList<bool> told;
    try {
        页面获取::客户端 client;
        client.设定(options);
        client.设置等待钩子([&told](bool waiting) { told << waiting; });
        client.获取({QUrl(url), QStringLiteral("测试请求")});
    } catch (const morvane::Failure &f) {
        failed = f.message();
    }
    QVERIFY(failed);
    QCOMPARE(*failed, message);
    QVERIFY(!failed->contains(QLatin1String("secret0key")));
    QCOMPARE(told, (QList<bool>{true, false})); // the wait is over, also after a failure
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

MORVANE_TEST_MAIN(FetchTest)
#include "tst_fetch.moc"
