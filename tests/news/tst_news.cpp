#include "window/main_window.h"
#include "window/message_box.h"
#include "morning/steps.h"
#include "platform/codepage.h"
#include "report/write.h"
#include "message_log.h"
#include "source_server.h"
#include "testenv.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>

#include <memory>

using 服务器 = 测试::来源服务器;

namespace {

const QString 新闻路径 = QStringLiteral("/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html");

// The first ten values of a key in the page of the usual shape the server
// serves, read without our scans.
QStringList 演示值(const char *key)
{
    const QString page = QString::fromUtf8(测试::读取(测试::源文件(QString::fromLatin1(测试::常见新闻页))));
    const QRegularExpression re(QStringLiteral("\"%1\":\"([^\"]*)\"").arg(QLatin1String(key)));
    QStringList values;
    for (auto it = re.globalMatch(page); it.hasNext() && values.size() < 10;)
        values << it.next().captured(1);
    return values;
}

QLabel *新闻标签(const 主窗口 &w, int 编号)
{
    return 测试::控件<QLabel>(w, QStringLiteral("新闻%1").arg(编号));
}

// The status line but the time of the last start or refresh.
QString 状态栏(const 主窗口 &w)
{
    return 测试::去掉更新时间(测试::控件<QLabel>(w, QStringLiteral("状态"))->text());
}

QAbstractButton *按钮(const 主窗口 &w, const char *名称)
{
    return 测试::控件<QAbstractButton>(w, QString::fromUtf8(名称));
}

QStringList 标题(const 主窗口 &w)
{
    QStringList out;
    for (int i = 1; i <= 10; ++i)
        out << 新闻标签(w, i)->text();
    return out;
}

QStringList 链接(const 主窗口 &w)
{
    QStringList out;
    for (int i = 0; i < 10; ++i)
        out << w.早报().新闻链接(i);
    return out;
}

// A window whose links are these (entry N - 1 for headline N).
void 设链接(主窗口 &w, const QStringList &链接)
{
    早报状态 s = w.早报();
    for (int i = 0; i < 10; ++i)
        s.新闻[size_t(i)].链接 = 链接.value(i);
    w.设置早报(s);
}

// As the program prepares its start: the settings read once, the news page
// asked for on a worker meanwhile.
主窗口::启动预备 预备()
{
    主窗口::启动预备 start{平台::设置::读取(), {}};
    start.新闻 = std::make_shared<页面获取::先行请求>(获取新闻::新闻请求(start.设定),
                                                      页面获取::选项{start.设定.timeout_s, start.设定.ca_file});
    QThreadPool::globalInstance()->start([news = start.新闻] { news->运行(); });
    return start;
}

QStringList 早报行()
{
    return 平台::代码页::系统().解码(测试::读取(生成早报::早报路径())).split(QStringLiteral("\r\n"));
}

} // namespace

class NewsTest : public QObject
{
    Q_OBJECT
public slots:
    // Stands in for the browser: every link the program hands on lands here.
    void recordOpenedUrl(const QUrl &url) { m_opened << url; }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void startupReadsOnePageForBoth_data();
    void startupReadsOnePageForBoth();
    void closeWhileWaitingForThePageAskedAhead();
    void requestFailures_data();
    void requestFailures();
    void pageWithErrorStatusIsNoNews();
    void incompletePage();
    void noNewsHost();

    void clickOpensItsLink_data();
    void clickOpensItsLink();
    void unsafeLinksOpenNothing_data();
    void unsafeLinksOpenNothing();
    void doubleClickOpensOnce();
    void headlineLooksLikeALinkOnlyWithOne_data();
    void headlineLooksLikeALinkOnlyWithOne();
    void openerThatFailsIsSaid();

    void endToEnd();

private:
    std::unique_ptr<服务器> m_server;
    QList<QUrl> m_opened;
    QStringList m_boxes; // message boxes, recorded instead of shown
    // A start also runs the weather step, which may show a box; none may
    // block: each window of these tests records its boxes here.
    主窗口::外界 窗外()
    {
        主窗口::外界 world;
        world.消息框 = [this](const QString &, const QString &text, 消息框::图标) { m_boxes << text; };
        return world;
    }
    const QStringList m_schemes{QStringLiteral("http"),       QStringLiteral("https"), QStringLiteral("file"),
                                QStringLiteral("javascript"), QStringLiteral("ftp"),   QStringLiteral("mailto")};
};

void NewsTest::initTestCase()
{
    m_server = std::make_unique<服务器>(测试::常见形状演示目录());
    QVERIFY2(m_server->已启动(), qPrintable(m_server->错误()));
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "recordOpenedUrl");
}

void NewsTest::cleanupTestCase()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void NewsTest::init()
{
    测试::清空数据文件夹();
    m_server->重置();
    m_server->写入设置();
    测试::写入设置项(QStringLiteral("report_viewer"), QStringLiteral("true"));
    m_opened.clear();
    m_boxes.clear();
}

void NewsTest::startupReadsOnePageForBoth_data()
{
    QTest::addColumn<bool>("ahead");

    QTest::newRow("page asked for by the start") << false;
    QTest::newRow("page asked for ahead, on a worker") << true;
}

void NewsTest::startupReadsOnePageForBoth()
{
    QFETCH(bool, ahead);

    主窗口 w(窗外());
    w.Form_Load(std::nullopt, ahead ? std::optional(预备()) : std::nullopt);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QVERIFY(w.isVisible()); // shown by the title step, before the window's own show
    QCOMPARE(标题(w), 演示值("title"));
    QCOMPARE(链接(w), 演示值("url"));
    QCOMPARE(m_server->次数(新闻路径), 1);
    QCOMPARE(状态栏(w), QString());
}

void NewsTest::closeWhileWaitingForThePageAskedAhead()
{
    m_server->设置行为(新闻路径, 服务器::行为::停顿);
    主窗口 w(窗外());
    QTimer::singleShot(300, &w, [&w] { w.close(); });
    QElapsedTimer clock;
    clock.start();
    w.Form_Load(std::nullopt, 预备());
    // The worker's request ends with the start, not at its time limit.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(w.已退出());
    QVERIFY(!w.isVisible());
    QCOMPARE(标题(w), QStringList(10, QString()));
    QCOMPARE(m_boxes, QStringList());
}

void NewsTest::requestFailures_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("ahead");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("message");

    for (const bool ahead : {false, true}) {
        const char *how = ahead ? ", asked ahead" : "";
        QTest::addRow("stalled page: time limit%s", how) << "stall" << ahead << 1 << "新闻请求失败：连接超时";
        QTest::addRow("certificate for another name%s", how)
            << "other-cert" << ahead << 0 << "新闻请求失败：证书校验失败";
        QTest::addRow("body cut short%s", how) << "close" << ahead << 1 << "新闻请求失败：连接中断";
        QTest::addRow("news host no host%s", how) << "bad-host" << ahead << 0 << "新闻来源设置无效";
    }
}

void NewsTest::requestFailures()
{
    QFETCH(QString, mode);
    QFETCH(bool, ahead);
    QFETCH(int, requests);
    QFETCH(QString, message);

    测试::写入设置项(QStringLiteral("timeout_s"), 1);
    if (mode == QLatin1String("stall"))
        m_server->设置行为(新闻路径, 服务器::行为::停顿);
    else if (mode == QLatin1String("close"))
        m_server->设置行为(新闻路径, 服务器::行为::中途断开);
    else if (mode == QLatin1String("bad-host"))
        测试::写入设置项(QStringLiteral("news_host"), QStringLiteral("exa mple.com:x"));
    else
        m_server->设置证书(服务器::证书::不匹配);

    主窗口 w(窗外());
    if (ahead && mode == QLatin1String("bad-host")) // no request is issued ahead
        w.Form_Load(std::nullopt, 主窗口::启动预备{平台::设置::读取(), {}});
    else
        w.Form_Load(std::nullopt, ahead ? std::optional(预备()) : std::nullopt);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    w.show();
    QVERIFY(w.isVisible());
    // said once, first: the title step does not ask again (later steps may add their own)
    QCOMPARE(状态栏(w).split(QStringLiteral("；")).first(), message);
    QCOMPARE(状态栏(w).count(message), 1);
    QCOMPARE(m_server->次数(新闻路径), requests);
    QCOMPARE(标题(w), QStringList(10, QString()));
    QCOMPARE(链接(w), QStringList(10, QString()));
}

void NewsTest::pageWithErrorStatusIsNoNews()
{
    // An error page is no news, whatever it carries: the request failed.
    m_server->设置行为(新闻路径, 服务器::行为::状态码, 404);
    主窗口 w(窗外());
    w.Form_Load();
    QCOMPARE(标题(w), QStringList(10, QString()));
    QCOMPARE(链接(w), QStringList(10, QString()));
    QCOMPARE(状态栏(w).split(QStringLiteral("；")).first(), QStringLiteral("新闻请求失败：服务器回答 404"));
}

void NewsTest::incompletePage()
{
    QTemporaryDir root;
    // Cut off, so no JSON: the scans read it, and stop at the headline
    // without a priority after it.
    测试::写入(root.path() + 新闻路径,
               QByteArrayLiteral("list([{\"title\":\"甲新闻\",\"priority\":9,\"url\":\"https://n.example/1.html\"},"
                                 "{\"title\":\"乙新闻\",\"priority\":8,\"url\":\"https://n.example/2.html\"},"
                                 "{\"title\":\"丙新闻\",\"url\":\"https://n.example/3.html\"}"));
    服务器 server(root.path());
    QVERIFY2(server.已启动(), qPrintable(server.错误()));
    server.写入设置();

    主窗口 w(窗外());
    w.Form_Load();
    QVERIFY(w.isVisible());
    QStringList titles(10, QString());
    titles[0] = QStringLiteral("甲新闻");
    titles[1] = QStringLiteral("乙新闻");
    QCOMPARE(标题(w), titles);
    // Each link with its own headline: none for a headline not shown.
    QStringList links(10, QString());
    for (int i = 0; i < 2; ++i)
        links[i] = QStringLiteral("https://n.example/%1.html").arg(i + 1);
    QCOMPARE(链接(w), links);
    QCOMPARE(状态栏(w).split(QStringLiteral("；")).first(), QStringLiteral("新闻页面不完整，只显示前 2 条"));
}

void NewsTest::noNewsHost()
{
    测试::清空数据文件夹();
    测试::写入设置项(QStringLiteral("report_viewer"), QStringLiteral("true"));

    主窗口 w(窗外());
    w.Form_Load();
    w.show();
    QVERIFY(w.isVisible());
    QCOMPARE(状态栏(w).split(QStringLiteral("；")).first(), 测试::未设置来源(QStringLiteral("新闻")));
    QCOMPARE(m_server->次数(新闻路径), 0);

    QTest::mouseClick(按钮(w, "Command1"), Qt::LeftButton);
    const QStringList lines = 早报行();
    QVERIFY(lines.contains(QStringLiteral("1:")));
    QVERIFY(lines.contains(QStringLiteral("10:")));
    QTest::mouseClick(按钮(w, "生成"), Qt::LeftButton);
    QVERIFY(早报行().contains(QStringLiteral("1<a href=\"\"></a>")));
}

void NewsTest::clickOpensItsLink_data()
{
    QTest::addColumn<int>("label"); // 1 to 10
    QTest::addColumn<QString>("link");

    QTest::newRow("新闻1 opens entry 0") << 1 << "https://n.example/0.html";
    QTest::newRow("新闻3 opens entry 2") << 3 << "https://n.example/2.html";
    QTest::newRow("新闻10 opens entry 9") << 10 << "https://n.example/9.html";
    QTest::newRow("plain http") << 4 << "http://n.example/a.html";
    QTest::newRow("upper-case scheme") << 5 << "HTTPS://n.example/a.html";
}

void NewsTest::clickOpensItsLink()
{
    QFETCH(int, label);
    QFETCH(QString, link);

    主窗口 w(窗外());
    QStringList links;
    for (int i = 0; i < 10; ++i)
        links << QStringLiteral("https://n.example/%1.html").arg(i);
    links[label - 1] = link;
    设链接(w, links);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QTest::mouseClick(新闻标签(w, label), Qt::LeftButton);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(link)});
}

void NewsTest::unsafeLinksOpenNothing_data()
{
    QTest::addColumn<QString>("link");

    QTest::newRow("empty entry") << "";
    QTest::newRow("javascript") << "javascript:alert(1)";
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("relative") << "news/1.html";
    QTest::newRow("ftp") << "ftp://n.example/1.html";
    QTest::newRow("mailto") << "mailto:a@n.example";
    QTest::newRow("https without host") << "https:///1.html";
}

void NewsTest::unsafeLinksOpenNothing()
{
    QFETCH(QString, link);

    主窗口 w(窗外());
    设链接(w, {link});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QTest::mouseClick(新闻标签(w, 1), Qt::LeftButton);
    QCOMPARE(m_opened, QList<QUrl>());
    QCOMPARE(状态栏(w), QString());
}

void NewsTest::doubleClickOpensOnce()
{
    主窗口 w(窗外());
    设链接(w, {QStringLiteral("https://n.example/0.html")});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // Through the window system: press, release, press (a double click), release.
    QLabel *first = 新闻标签(w, 1);
    const QPoint at = first->mapTo(&w, first->rect().center());
    QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, at);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://n.example/0.html"))});
}

// Underlined with a hand where a click opens the link; any other headline
// (a video without a link, a link that is not opened) is drawn as text.
void NewsTest::headlineLooksLikeALinkOnlyWithOne_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("looksLikeALink");

    QTest::newRow("https") << "https://n.example/0.html" << true;
    QTest::newRow("http") << "http://n.example/0.html" << true;
    QTest::newRow("video without a link") << "" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("relative") << "news/1.html" << false;
    QTest::newRow("https without host") << "https:///1.html" << false;
}

void NewsTest::headlineLooksLikeALinkOnlyWithOne()
{
    QFETCH(QString, link);
    QFETCH(bool, looksLikeALink);

    主窗口 w(窗外());
    早报状态 s;
    s.新闻[0] = {QStringLiteral("头条"), link};
    s.新闻[1] = {QStringLiteral("次条"), QStringLiteral("https://n.example/1.html")};
    w.设置早报(s);
    QLabel *first = 新闻标签(w, 1);
    QCOMPARE(first->font().underline(), looksLikeALink);
    QCOMPARE(first->cursor().shape(), looksLikeALink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QCOMPARE(first->font().pointSize(), 9);
    // the other headline as designed
    QVERIFY(新闻标签(w, 2)->font().underline());
    QCOMPARE(新闻标签(w, 2)->cursor().shape(), Qt::PointingHandCursor);
    // the links change: so does the look
    s.新闻[0].链接 = looksLikeALink ? QString() : QStringLiteral("https://n.example/0.html");
    w.设置早报(s);
    QCOMPARE(first->font().underline(), !looksLikeALink);
}

// A link the desktop does not open (no browser) is said in the status line,
// in red, until the next action.
void NewsTest::openerThatFailsIsSaid()
{
    主窗口 w(窗外());
    设链接(w, {QStringLiteral("https://n.example/0.html"), QStringLiteral("http://n.example/1.html")});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // a handler that cannot be called: the desktop says it opened nothing
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "noSuchSlot");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("noSuchSlot")));
    QTest::mouseClick(新闻标签(w, 1), Qt::LeftButton);
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "recordOpenedUrl");
    const QString failed = QStringLiteral("无法打开新闻链接：系统未能启动浏览器");
    QCOMPARE(状态栏(w), failed);
    QVERIFY(w.早报().状态消息.isEmpty()); // the click's own, not the sources'
    QTest::mouseClick(新闻标签(w, 1), Qt::LeftButton);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://n.example/0.html"))});
    QCOMPARE(状态栏(w), QString());
}

void NewsTest::endToEnd()
{
    const QStringList titles = 演示值("title");
    const QStringList links = 演示值("url");
    QCOMPARE(titles.size(), 10);

    主窗口 w(窗外());
    w.Form_Load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(标题(w), titles);

    QTest::mouseClick(新闻标签(w, 2), Qt::LeftButton);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(links[1])});

    QTest::mouseClick(按钮(w, "Command1"), Qt::LeftButton);
    QStringList lines = 早报行();
    for (int i = 0; i < 10; ++i)
        QVERIFY2(lines.contains(QString::number(i + 1) + QLatin1Char(':') + titles[i]), qPrintable(titles[i]));

    QTest::mouseClick(按钮(w, "生成"), Qt::LeftButton);
    lines = 早报行();
    for (int i = 0; i < 10; ++i) {
        const QString anchor = QStringLiteral("%1<a href=\"%2\">%3</a>").arg(i + 1).arg(links[i], titles[i]);
        QVERIFY2(lines.contains(anchor), qPrintable(anchor));
    }
    QCOMPARE(状态栏(w), QStringLiteral("早报已复制，可直接粘贴"));
}

MORVANE_TEST_MAIN(NewsTest)
#include "tst_news.moc"
