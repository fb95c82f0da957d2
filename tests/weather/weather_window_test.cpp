// The weather frame against our local sources server: startup, "更新", the
// message box, the status line, and the reports of a whole start.

#include "app/main_window.h"
#include "app/steps.h"
#include "jetwriter/jet4.h"
#include "jetwriter/mdbfile.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "refdb/lookup.h"
#include "report/write.h"
#include "source_server.h"
#include "sources/fetch.h"
#include "testenv.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

using 服务器 = 测试::来源服务器;

namespace {

// Paths on the sources server: the weather request and the two databases. Tests count requests per
// path with 次数, so these must match what the window asks for exactly.
const QString 天气路径 = QStringLiteral("/jisuapi/weather");
const QString 城市库路径 = QStringLiteral("/dorn/城市代码.mdb");
const QString 名言库路径 = QStringLiteral("/dorn/名言警句.mdb");
const QString 默认密钥 = QStringLiteral("b8f2c61d07a94e3f5c2d8a1b96e0f47c");
// The city code for 龙岗, the city every start here begins with. Its demo answer is the baseline
// that most checks compare the captions against.
const QString 龙岗 = QStringLiteral("101280606");

// Builds the exact query the server should have seen last. city and cityid are always sent empty,
// and only citycode and appkey carry values, so 查询(龙岗) gives
// "city=&cityid=&citycode=101280606&appkey=" followed by the key.
QString 查询(const QString &编码, const QString &密钥 = 默认密钥)
{
    return QStringLiteral("city=&cityid=&citycode=") + 编码 + QStringLiteral("&appkey=") + 密钥;
}

// Each city code has its own demo answer file, named after the code, under
// data/demo/jisuapi/weather.
QString 演示答案文件(const QString &编码)
{
    return 测试::源文件(QStringLiteral("data/demo/jisuapi/weather/") + 编码 + QStringLiteral(".json"));
}

// The seventeen captions a demo answer should give, read with a JSON parser
// rather than our scan: weather, wind, temperatures, then the five indices.
QStringList 演示标题(const QString &编码)
{
    // Only the "result" object is read. A missing key yields an empty object here, so every
    // caption would come out empty rather than fail in this helper.
    const QJsonObject r = QJsonDocument::fromJson(测试::读取(演示答案文件(编码))).object()[u"result"].toObject();
    const QJsonArray index = r[u"index"].toArray();
    // U+2103 is the degree Celsius sign. It is appended to the three temperatures, as the window
    // shows them.
    const QString c(QChar(0x2103));
    auto text = [&](const char16_t *key) { return r[QStringView(key)].toString(); };
    // The first index entry fills captions 8 and 9 by position, whatever its iname, matching 空调指数1
    // and 空调指数2 in 天气标签. The other four indices are found by name below.
    QStringList out{text(u"weather"), text(u"winddirect"), text(u"windspeed"), text(u"windpower"),
                    text(u"temp") + c, text(u"temphigh") + c, text(u"templow") + c,
                    index[0].toObject()[u"ivalue"].toString(), index[0].toObject()[u"detail"].toString()};
    // The remaining indices are matched by iname in this fixed order, which is the label order of
    // 天气标签. A name absent from the answer adds nothing, so the list would be shorter than
    // seventeen and the comparison would fail.
    for (const char16_t *name : {u"运动指数", u"紫外线指数", u"感冒指数", u"穿衣指数"}) {
        for (const auto &entry : index) {
            if (entry.toObject()[u"iname"].toString() == QStringView(name)) {
                out << entry.toObject()[u"ivalue"].toString() << entry.toObject()[u"detail"].toString();
                break;
            }
        }
    }
    return out;
}

// The seventeen weather labels, in the order 演示标题 builds its captions. The two lists are compared
// element by element, so the two orders must stay in step.
QList<QLabel *> 天气标签(const 主窗口 &w)
{
    return {w.天气, w.风向, w.风速, w.风力, w.平均气温, w.最高气温, w.最低气温,
            w.空调指数1, w.空调指数2, w.运动指数1, w.运动指数2, w.紫外线指数1, w.紫外线指数2,
            w.感冒指数1, w.感冒指数2, w.穿衣指数1, w.穿衣指数2};
}

QStringList 天气标题(const 主窗口 &w)
{
    QStringList out;
    for (const QLabel *label : 天气标签(w))
        out << label->text();
    return out;
}

// Fills every weather label with one marker text, so a test can tell which labels a failed update
// overwrote and which it left alone.
void 全设为(主窗口 &w, const QString &文字)
{
    for (QLabel *label : 天气标签(w))
        label->setText(文字);
}

// One recorded message box. The defaulted == lets QCOMPARE compare whole lists of them, and the
// QTest::toString specialisation below prints them on a mismatch.
struct 消息
{
    QString 标题;
    QString 文本;
    平台::图标 类;
    bool operator==(const 消息 &) const = default;
};

// The one box an update gives when the city has no code or the answer cannot be scanned; several
// tests expect exactly this list.
const 消息 不支持{QStringLiteral("更新失败"), QStringLiteral("当前城市暂不支持查询"), 平台::图标::严重};

// Records message boxes instead of showing them: no modal loop in a test.
class 消息记录
{
public:
    // The handler is installed in the constructor and the previous one is restored in the
    // destructor, so recording lasts as long as the object. The lambda captures this, so the
    // object must outlive any box shown while the handler is installed.
    消息记录()
    {
        m_old = 平台::设置消息处理器(
            [this](const QString &t, const QString &x, 平台::图标 i) { 列表.append({t, x, i}); });
    }
    ~消息记录() { 平台::设置消息处理器(m_old); }
    QList<消息> 列表;

private:
    平台::消息处理器 m_old;
};

// Status items are joined with a full-width semicolon. SkipEmptyParts makes an empty status line
// give an empty list rather than one empty item.
QStringList 状态项(const 主窗口 &w)
{
    return w.状态->text().split(QStringLiteral("；"), Qt::SkipEmptyParts);
}

// Copies every file below 从 to the same relative path below 到, so 从/dorn/a.mdb becomes
// 到/dorn/a.mdb. mid(从.size()) keeps the leading separator of the relative part.
void 复制目录(const QString &从, const QString &到)
{
    for (QDirIterator it(从, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        测试::写入(到 + file.mid(从.size()), 测试::读取(file));
    }
}

// A sayings database with one saying, so that a whole start is predictable.
void 写名言库(const QString &路径, const QString &名言)
{
    // One table, 名言表, with a Long 序号 column, a Text 名言 column and a single row numbered 1, so the
    // window can only ever pick this saying.
    jetwriter::Table t;
    t.shape.name = QStringLiteral("名言表");
    t.shape.columns = {{QStringLiteral("序号"), jetwriter::ColumnType::Long, false},
                      {QStringLiteral("名言"), jetwriter::ColumnType::Text, false}};
    t.rows.push_back({jetwriter::Value(qint32(1)), jetwriter::Value(名言)});
    QFile::remove(路径);
    // The fixed date and time passed to buildDatabase keep the written file independent of the
    // clock.
    jetwriter::writeDatabaseFile(路径, jetwriter::buildDatabase(t, QDateTime(QDate(2025, 3, 1), QTime(8, 0))));
}

} // namespace

QT_BEGIN_NAMESPACE
namespace QTest {
// Lets QTest print a 消息 when a QCOMPARE of 消息 lists fails: title, text and the icon as its number.
// qstrdup is used because QTest deletes the returned string.
template<>
char *toString(const 消息 &m)
{
    return qstrdup(qPrintable(m.标题 + QStringLiteral(" / ") + m.文本 + QStringLiteral(" / ")
                              + QString::number(int(m.类))));
}
} // namespace QTest
QT_END_NAMESPACE

class WeatherWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void startupFillsTheWeather();
    void updateRefreshes_data();
    void updateRefreshes();
    void cityWithoutCode_data();
    void cityWithoutCode();
    void answerThatDoesNotScan_data();
    void answerThatDoesNotScan();
    void failedRequestChangesNothing_data();
    void failedRequestChangesNothing();
    void appkeySentButNeverShown();
    void databaseUnavailable();
    void weatherHostSetting_data();
    void weatherHostSetting();
    void serverPicksAnswerByCityCode_data();
    void serverPicksAnswerByCityCode();

    void endToEnd();

private:
    // One server for the whole test case. It is started once in initTestCase and reset before
    // every test function and data row.
    std::unique_ptr<服务器> m_server;
};

void WeatherWindowTest::initTestCase()
{
    m_server = std::make_unique<服务器>();
    // A failure in initTestCase stops QtTest from running any test function, so nothing runs
    // without the server.
    QVERIFY2(m_server->已启动(), qPrintable(m_server->错误()));
}

void WeatherWindowTest::init()
{
    // The data folder is emptied so that databases and the city file are fetched and written
    // afresh. The server is reset so per-test request counts start from zero, and the settings are
    // pointed back at it.
    测试::清空数据文件夹();
    m_server->重置();
    m_server->写入设置();
    测试::写入设置项(QStringLiteral("report_viewer"), QStringLiteral("true"));
}

void WeatherWindowTest::startupFillsTheWeather()
{
    消息记录 boxes;
    主窗口 w;
    // The start reads the city, which is 龙岗 on an empty data folder, asks for its weather once and
    // fills all seventeen captions without a box or a status item.
    w.Form_Load();
    QCOMPARE(w.城市s->text(), QStringLiteral("龙岗"));
    QCOMPARE(天气标题(w), 演示标题(龙岗));
    QCOMPARE(m_server->次数(天气路径), 1);
    QCOMPARE(m_server->最后查询(天气路径), 查询(龙岗));
    QCOMPARE(w.状态->text(), QString());
    QCOMPARE(boxes.列表.size(), 0);
}

void WeatherWindowTest::updateRefreshes_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("code");

    // Even the city already shown makes a second request, since each click of 更新 asks again.
    QTest::newRow("same city again") << "龙岗" << "101280606";
    QTest::newRow("another demo city") << "北京" << "101010100";
    QTest::newRow("a third demo city") << "杭州" << "101210101";
}

void WeatherWindowTest::updateRefreshes()
{
    QFETCH(QString, city);
    QFETCH(QString, code);

    消息记录 boxes;
    主窗口 w;
    w.Form_Load();
    const QString saying = w.每日一言->text();
    const QString headline = w.新闻1->text();
    // Marker text, so the comparison below proves every caption was rewritten by the update rather
    // than left over from the start.
    全设为(w, QStringLiteral("旧"));
    w.城市s->setText(city);
    QTest::mouseClick(w.更新, Qt::LeftButton);

    // The button saves the typed name plus CRLF to the city file, encoded in the system code page.
    QCOMPARE(测试::读取(生成城市::城市文件路径()), 平台::代码页::系统().编码(city + QStringLiteral("\r\n")).字节);
    QCOMPARE(m_server->次数(天气路径), 2);
    QCOMPARE(m_server->最后查询(天气路径), 查询(code));
    QCOMPARE(天气标题(w), 演示标题(code));
    QCOMPARE(w.每日一言->text(), saying); // nothing else is fetched again
    QCOMPARE(w.新闻1->text(), headline);
    QCOMPARE(w.状态->text(), QString());
    QCOMPARE(boxes.列表.size(), 0);
}

void WeatherWindowTest::cityWithoutCode_data()
{
    QTest::addColumn<QString>("city");

    // Each row gives a name with no code. The trailing-blank row shows the name is not trimmed
    // before lookup, so "龙岗 " finds nothing.
    QTest::newRow("not in the table") << "火星城";
    QTest::newRow("empty text") << "";
    QTest::newRow("trailing blank") << "龙岗 ";
}

void WeatherWindowTest::cityWithoutCode()
{
    QFETCH(QString, city);

    消息记录 boxes;
    主窗口 w;
    w.Form_Load();
    w.城市s->setText(city);
    QTest::mouseClick(w.更新, Qt::LeftButton);

    // Exactly one box: an unknown city is caught before any weather request goes out.
    QCOMPARE(boxes.列表, QList<消息>{不支持});
    QCOMPARE(m_server->次数(天气路径), 1); // the start's request only
    QCOMPARE(天气标题(w), 演示标题(龙岗)); // 天气 is not emptied either
    QCOMPARE(w.状态->text(), QString());
}

void WeatherWindowTest::answerThatDoesNotScan_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QByteArray>("answer"); // served for 龙岗
    QTest::addColumn<int>("cut");           // captions set from the demo answer before the failure

    // The demo answer is read once, so the last row can serve a truncated copy of it.
    const QByteArray demo = 测试::读取(演示答案文件(龙岗));
    QTest::newRow("no answer for the city: 404, empty body") << "深圳" << QByteArray() << 0;
    QTest::newRow("empty answer") << "龙岗" << QByteArray() << 0;
    QTest::newRow("error page") << "龙岗" << QByteArray("<html><body>502 Bad Gateway</body></html>") << 0;
    // Keeps the demo answer up to its aqi key and appends two closing braces. The window should
    // set 16 of the 17 captions from it before giving up, so only the last caption stays 旧.
    QTest::newRow("everything but aqi") << "龙岗" << demo.left(demo.indexOf(",\"aqi\"")) + "}}" << 16;
}

void WeatherWindowTest::answerThatDoesNotScan()
{
    QFETCH(QString, city);
    QFETCH(QByteArray, answer);
    QFETCH(int, cut);

    // A server of its own, rooted in a temporary folder that holds only 龙岗's file with this row's
    // answer. It is named in weather_host, so the window asks it instead of m_server.
    QTemporaryDir root;
    测试::写入(root.path() + 天气路径 + QLatin1Char('/') + 龙岗 + QStringLiteral(".json"), answer);
    服务器 weather(root.path());
    QVERIFY2(weather.已启动(), qPrintable(weather.错误()));
    测试::写入设置项(QStringLiteral("weather_host"), weather.主机());

    消息记录 boxes;
    主窗口 w;
    // There is no Form_Load here, so the captions start as markers and the button's request is the
    // only one counted.
    全设为(w, QStringLiteral("旧"));
    w.城市s->setText(city);
    QTest::mouseClick(w.更新, Qt::LeftButton);

    QCOMPARE(boxes.列表, QList<消息>{不支持});
    QCOMPARE(weather.次数(天气路径), 1);
    // With cut 16 this expects the first 16 demo captions followed by one 旧. With cut 0 it expects
    // seventeen 旧. In every row the weather caption at index 0 is then expected empty.
    QStringList expected = 演示标题(龙岗).mid(0, cut) + QStringList(17 - cut, QStringLiteral("旧"));
    expected[0] = QString(); // emptied after the box, although it may have been set
    QCOMPARE(天气标题(w), expected);
    QCOMPARE(w.状态->text(), QString());
}

void WeatherWindowTest::failedRequestChangesNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("message");

    QTest::newRow("no answer in time") << "stall" << "天气请求失败：连接超时";
    QTest::newRow("answer cut short") << "close" << "天气请求失败：连接中断";
    QTest::newRow("certificate for another name") << "other-cert" << "天气请求失败：证书校验失败";
}

void WeatherWindowTest::failedRequestChangesNothing()
{
    QFETCH(QString, mode);
    QFETCH(QString, message);

    消息记录 boxes;
    主窗口 w;
    w.Form_Load();
    // Written after Form_Load, so the start's request runs with the normal timeout and only the
    // button's request fails within about a second in the stall row.
    测试::写入设置项(QStringLiteral("timeout_s"), 1);
    if (mode == QLatin1String("stall"))
        m_server->设置行为(天气路径, 服务器::行为::停顿);
    else if (mode == QLatin1String("close"))
        m_server->设置行为(天气路径, 服务器::行为::中途断开);
    else
        m_server->设置证书(服务器::证书::不匹配);

    w.城市s->setText(QStringLiteral("北京"));
    QTest::mouseClick(w.更新, Qt::LeftButton);

    // The city was saved before the request went out.
    QCOMPARE(测试::读取(生成城市::城市文件路径()), 平台::代码页::系统().编码(u"北京\r\n").字节);
    QCOMPARE(w.状态->text(), message);
    // A failed request leaves the start's 龙岗 captions in place and reports on the status line,
    // with no box.
    QCOMPARE(天气标题(w), 演示标题(龙岗));
    QCOMPARE(boxes.列表.size(), 0);
}

void WeatherWindowTest::appkeySentButNeverShown()
{
    // A key different from 默认密钥, so the query check proves the weather_appkey setting is the one
    // sent.
    const QString key = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    测试::写入设置项(QStringLiteral("weather_appkey"), key);
    消息记录 boxes;
    主窗口 w;
    w.Form_Load();
    QCOMPARE(m_server->最后查询(天气路径), 查询(龙岗, key));
    QCOMPARE(天气标题(w), 演示标题(龙岗));

    // Failures of every kind around the request: none shows the key.
    测试::写入设置项(QStringLiteral("timeout_s"), 1);
    m_server->设置行为(天气路径, 服务器::行为::停顿);
    QTest::mouseClick(w.更新, Qt::LeftButton);
    QVERIFY(!w.状态->text().isEmpty());
    QVERIFY(!w.状态->text().contains(key));
    QVERIFY(!w.状态->toolTip().contains(key));

    // Second failure: the weather path answers 500, and the city database is gone from both the
    // data folder and the server. The lookup fails and the request goes out with an empty code.
    m_server->设置行为(天气路径, 服务器::行为::状态码, 500);
    m_server->设置行为(城市库路径, 服务器::行为::状态码, 404);
    QFile::remove(连接数据库::城市代码库路径());
    QTest::mouseClick(w.更新, Qt::LeftButton);
    QCOMPARE(m_server->最后查询(天气路径), 查询(QString(), key));
    QVERIFY(!w.状态->text().isEmpty());
    QVERIFY(!w.状态->text().contains(key));
    // However many boxes appeared, none may mention the key in its title or text.
    for (const 消息 &m : boxes.列表)
        QVERIFY(!m.文本.contains(key) && !m.标题.contains(key));
}

void WeatherWindowTest::databaseUnavailable()
{
    // The city code database cannot be had: the request goes out with an
    // empty code, and the status line says why.
    m_server->设置行为(城市库路径, 服务器::行为::状态码, 404);
    消息记录 boxes;
    主窗口 w;
    w.Form_Load();
    // The status line may hold other items too; only this one is required.
    QVERIFY2(状态项(w).contains(QStringLiteral("数据库下载失败：服务器回答 404")), qPrintable(w.状态->text()));
    QCOMPARE(m_server->次数(天气路径), 1);
    QCOMPARE(m_server->最后查询(天气路径), 查询(QString()));
    QCOMPARE(boxes.列表, QList<消息>{不支持}); // no answer for an empty code
    // The weather caption is emptied after the box, as in answerThatDoesNotScan.
    QCOMPARE(w.天气->text(), QString());
}

void WeatherWindowTest::weatherHostSetting_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("message");

    // An empty setting reports 未设置天气来源. A host with a path or a user part is refused as invalid.
    QTest::newRow("not set") << "" << "未设置天气来源";
    QTest::newRow("path in the setting") << "127.0.0.1:1/jisuapi" << "天气来源设置无效";
    QTest::newRow("user in the setting") << "me@127.0.0.1:1" << "天气来源设置无效";
}

void WeatherWindowTest::weatherHostSetting()
{
    QFETCH(QString, host);
    QFETCH(QString, message);

    测试::写入设置项(QStringLiteral("weather_host"), host);
    消息记录 boxes;
    主窗口 w;
    w.Form_Load();
    // The bad host is the only status item, and no request of any kind is made for the weather.
    QCOMPARE(状态项(w), QStringList{message});
    QCOMPARE(m_server->次数(天气路径), 0);
    QCOMPARE(m_server->次数(城市库路径), 0); // no lookup either
    // All seventeen captions stay empty when no request was made.
    QCOMPARE(天气标题(w), QStringList(17, QString()));
    QCOMPARE(boxes.列表.size(), 0);
    QVERIFY(!w.每日一言->text().isEmpty()); // the next step still ran
}

void WeatherWindowTest::serverPicksAnswerByCityCode_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("file"); // whose bytes are the body; empty: no body

    QTest::newRow("citycode picks its file") << 查询(龙岗) << 200 << 演示答案文件(龙岗);
    // %30 decodes to "0", so the code reads 101010100 and that city's file is served.
    QTest::newRow("percent-encoded code") << "citycode=10101%30100" << 200 << 演示答案文件(QStringLiteral("101010100"));
    QTest::newRow("code without a file") << 查询(QStringLiteral("101280601")) << 404 << "";
    QTest::newRow("empty code") << 查询(QString()) << 404 << "";
    QTest::newRow("no query") << "" << 404 << "";
    // Once decoded, the code names a path outside the answer folder. The server must answer 404
    // rather than serve any file.
    QTest::newRow("code naming a path") << "citycode=..%2F..%2Fdorn%2Fx" << 404 << "";
}

void WeatherWindowTest::serverPicksAnswerByCityCode()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, file);

    // The '?' is added only when there is a query, so the "no query" row sends a bare path.
    const QUrl url(m_server->地址(天气路径 + (query.isEmpty() ? QString() : QLatin1Char('?') + query)));
    const auto answer = 页面获取::获取(url, QStringLiteral("测试请求"));
    QCOMPARE(answer.状态码, status);
    QCOMPARE(answer.正文, file.isEmpty() ? QByteArray() : 测试::读取(file));
}

void WeatherWindowTest::endToEnd()
{
    // Our demo sources, with a sayings database of one saying.
    QTemporaryDir root;
    // The built demo sources are copied into a temporary root, so the sayings database can be
    // replaced without touching the build folder.
    复制目录(测试::构建文件(QStringLiteral("demo")), root.path());
    写名言库(root.path() + 名言库路径, QStringLiteral("千里之行，始于足下。"));
    服务器 server(root.path());
    QVERIFY2(server.已启动(), qPrintable(server.错误()));
    // Points the settings at this server rather than at m_server for the rest of the test.
    server.写入设置();

    // A fixed day for the reports. The check below depends on the locale's date format, hence the
    // message naming LC_TIME.
    生成早报::设定今天(QDate(2025, 3, 14));
    QVERIFY2(生成早报::今天() == QStringLiteral("2025/3/14"), "run with LC_TIME=zh_CN.UTF-8, as ctest does");

    消息记录 boxes;
    {
        主窗口 w;
        w.Form_Load();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const auto *label : w.新闻)
            QVERIFY(!label->text().isEmpty());
        QCOMPARE(天气标题(w), 演示标题(龙岗));
        // The saying is shown with a trailing blank.
        QCOMPARE(w.每日一言->text(), QStringLiteral("千里之行，始于足下。 "));
        QCOMPARE(w.状态->text(), QString());

        const 平台::代码页 gb18030("GB18030");
        // Both reports are written in GB18030 to the same 早报路径 and compared byte for byte with
        // fixtures. Each is read right after it is written, because the second overwrites the
        // first.
        生成早报::生成普通早报(gb18030);
        QCOMPARE(测试::读取(生成早报::早报路径()), 测试::读取(QFINDTESTDATA("fixtures/demo_plain.gb18030.txt")));
        生成早报::生成链接早报(gb18030);
        QCOMPARE(测试::读取(生成早报::早报路径()), 测试::读取(QFINDTESTDATA("fixtures/demo_linked.gb18030.txt")));
    }
    // The first start downloaded each database once.
    QCOMPARE(server.次数(城市库路径), 1);
    QCOMPARE(server.次数(名言库路径), 1);

    // A second start finds both databases in the data folder.
    {
        主窗口 w;
        w.Form_Load();
        QCOMPARE(天气标题(w), 演示标题(龙岗));
        QCOMPARE(w.每日一言->text(), QStringLiteral("千里之行，始于足下。 "));
    }
    QCOMPARE(server.次数(城市库路径), 1);
    QCOMPARE(server.次数(名言库路径), 1);
    // Two weather requests in total: the weather is fetched on every start, while the databases
    // are fetched only when absent from the data folder.
    QCOMPARE(server.次数(天气路径), 2);
    QCOMPARE(boxes.列表.size(), 0);
    生成早报::设定今天(QDate());
}

MORVANE_TEST_MAIN(WeatherWindowTest)
#include "weather_window_test.moc"
