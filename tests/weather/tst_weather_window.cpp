// The weather frame against our local sources server: startup, "更新", the
// message box, the status line, and the reports of a whole start.

#include "morning/captions.h"
#include "window/donation.h"
#include "morning/last_good.h"
#include "window/main_window.h"
#include "window/message_box.h"
#include "morning/steps.h"
#include "jetwriter/jet4.h"
#include "jetwriter/mdbfile.h"
#include "platform/codepage.h"
#include "platform/textfile.h"
#include "refdb/lookup.h"
#include "report/write.h"
#include "source_server.h"
#include "message_log.h"
#include "sources/fetch.h"
#include "tools/sourceserver/today.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QGroupBox>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

using 测试::消息;
using 测试::消息记录;

using 服务器 = 测试::来源服务器;

namespace {

const QString 天气路径 = QStringLiteral("/jisuapi/weather");
const QString 城市库路径 = QStringLiteral("/dorn/城市代码.mdb");
const QString 名言库路径 = QStringLiteral("/dorn/名言警句.mdb");
const QString 默认密钥 = QStringLiteral("b8f2c61d07a94e3f5c2d8a1b96e0f47c");
const QString 龙岗 = QStringLiteral("101280606");

QString 查询(const QString &编码, const QString &密钥 = 默认密钥)
{
    return QStringLiteral("city=&cityid=&citycode=") + 编码 + QStringLiteral("&appkey=") + 密钥;
}

QString 演示答案文件(const QString &编码)
{
    return 测试::源文件(QStringLiteral("data/demo/jisuapi/weather/") + 编码 + QStringLiteral(".json"));
}

// The seventeen captions a demo answer should give, read with a JSON parser
// rather than our scan: weather, wind, temperatures, then the five indices.
QStringList 演示标题(const QString &编码)
{
    const QJsonObject r = QJsonDocument::fromJson(测试::读取(演示答案文件(编码))).object()[u"result"].toObject();
    const QJsonArray index = r[u"index"].toArray();
    const QString c(QChar(0x2103));
    auto text = [&](const char16_t *key) { return r[QStringView(key)].toString(); };
    QStringList out{text(u"weather"),
                    text(u"winddirect"),
                    text(u"windspeed"),
                    text(u"windpower"),
                    text(u"temp") + c,
                    text(u"temphigh") + c,
                    text(u"templow") + c,
                    index[0].toObject()[u"ivalue"].toString(),
                    index[0].toObject()[u"detail"].toString()};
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

QLabel *标签(const 主窗口 &w, const QString &名称)
{
    return 测试::控件<QLabel>(w, 名称);
}

QStringList 天气标题(const 主窗口 &w)
{
    QStringList out;
    for (const char *name :
         {"天气", "风向", "风速", "风力", "平均气温", "最高气温", "最低气温", "空调指数1", "空调指数2", "运动指数1",
          "运动指数2", "紫外线指数1", "紫外线指数2", "感冒指数1", "感冒指数2", "穿衣指数1", "穿衣指数2"})
        out << 标签(w, QString::fromUtf8(name))->text();
    return out;
}

// Every weather field of the window's state set to 文字, as the weather of
// 城市 (of no known time); returns the captions that gives.
QStringList 全设为(主窗口 &w, const QString &文字, const QString &城市 = QStringLiteral("龙岗"))
{
    早报状态 s = w.早报();
    for (int i = 0; i < 天气页::项数; ++i)
        天气页::按序字段(s.天气, i) = 文字;
    s.天气城市 = 城市;
    s.天气编码 = 城市 == u"龙岗"   ? QStringLiteral("101280606")
                 : 城市 == u"北京" ? QStringLiteral("101010100")
                                   : QString();
    w.设置早报(s);
    return 天气标题(w);
}

// The status line but the time of the last start or refresh.
QString 状态栏(const 主窗口 &w)
{
    return 测试::去掉更新时间(标签(w, QStringLiteral("状态"))->text());
}

QLineEdit *城市框(const 主窗口 &w)
{
    return 测试::控件<QLineEdit>(w, QStringLiteral("城市s"));
}

QAbstractButton *更新按钮(const 主窗口 &w)
{
    return 测试::控件<QAbstractButton>(w, QStringLiteral("更新"));
}

const 消息 不支持{QStringLiteral("更新失败"), QStringLiteral("当前城市暂不支持查询"), 消息框::图标::严重};

QStringList 状态项(const 主窗口 &w)
{
    return 状态栏(w).split(QStringLiteral("；"), Qt::SkipEmptyParts);
}

void 复制目录(const QString &从, const QString &到)
{
    for (QDirIterator it(从, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        测试::写入(到 + file.mid(从.size()), 测试::读取(file));
    }
}

// A weather service of its own that answers 龙岗's code with 答案 (and every
// other code with 404); weather_host points at it once it runs.
std::unique_ptr<服务器> 龙岗答案服务(const QTemporaryDir &根, const QByteArray &答案)
{
    测试::写入(根.path() + 天气路径 + QLatin1Char('/') + 龙岗 + QStringLiteral(".json"), 答案);
    auto server = std::make_unique<服务器>(根.path());
    if (server->已启动())
        测试::写入设置项(QStringLiteral("weather_host"), server->主机());
    return server;
}

// A sayings database with one saying, so that a whole start is predictable.
void 写名言库(const QString &路径, const QString &名言)
{
    jetwriter::Table t;
    t.shape.name = QStringLiteral("名言表");
    t.shape.columns = {{QStringLiteral("序号"), jetwriter::ColumnType::Long, false},
                       {QStringLiteral("名言"), jetwriter::ColumnType::Text, false}};
    t.rows.push_back({jetwriter::Value(qint32(1)), jetwriter::Value(名言)});
    QFile::remove(路径);
    jetwriter::writeDatabaseFile(路径, jetwriter::buildDatabase(t, QDateTime(QDate(2025, 3, 1), QTime(8, 0))));
}

// What a window shows, by the font it is drawn in: the texts of its labels,
// buttons, frames and text boxes.
void 收集文字(const QWidget &窗口, QHash<QString, QPair<QFont, QString>> &按字体)
{
    const auto add = [&](const QWidget *w, const QString &text) {
        auto &entry = 按字体[w->font().key()];
        entry.first = w->font();
        entry.second += text;
    };
    for (const QLabel *l : 窗口.findChildren<QLabel *>())
        add(l, l->text());
    for (const QAbstractButton *b : 窗口.findChildren<QAbstractButton *>())
        add(b, b->text());
    for (const QGroupBox *g : 窗口.findChildren<QGroupBox *>())
        add(g, g->title());
    for (const QLineEdit *e : 窗口.findChildren<QLineEdit *>())
        add(e, e->text());
}

// Whether the character, drawn alone in the font, puts any ink down.
bool 有墨迹(const QFont &字体, char32_t 字符)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(字体);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUcs4(&字符, 1));
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 200)
                return true;
        }
    }
    return false;
}

} // namespace

QT_BEGIN_NAMESPACE
namespace QTest {
template<>
char *toString(const 消息 &m)
{
    return qstrdup(
        qPrintable(m.标题 + QStringLiteral(" / ") + m.文本 + QStringLiteral(" / ") + QString::number(int(m.类))));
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
    void cityOfTheTableIsSaved_data();
    void cityOfTheTableIsSaved();
    void answerThatDoesNotScan_data();
    void answerThatDoesNotScan();
    void answerByStructureOrFailedRequest_data();
    void answerByStructureOrFailedRequest();
    void answerWithAqiBeforeIndex();
    void failedRequestKeepsOnlyTheSameCity_data();
    void failedRequestKeepsOnlyTheSameCity();
    void appkeySentButNeverShown();
    void databaseUnavailable();
    void weatherHostSetting_data();
    void weatherHostSetting();
    void serverPicksAnswerByCityCode_data();
    void serverPicksAnswerByCityCode();

    void endToEnd();

    void everyCharacterShownHasInk();

private:
    std::unique_ptr<服务器> m_server;
};

void WeatherWindowTest::initTestCase()
{
    m_server = std::make_unique<服务器>();
    QVERIFY2(m_server->已启动(), qPrintable(m_server->错误()));
}

void WeatherWindowTest::init()
{
    测试::清空数据文件夹();
    m_server->重置();
    m_server->写入设置();
    测试::写入设置项(QStringLiteral("report_viewer"), QStringLiteral("true"));
}

void WeatherWindowTest::startupFillsTheWeather()
{
    消息记录 boxes;
    主窗口 w(boxes.外界());
    w.Form_Load();
    QCOMPARE(城市框(w)->text(), QStringLiteral("龙岗"));
    QCOMPARE(天气标题(w), 演示标题(龙岗));
    QCOMPARE(m_server->次数(天气路径), 1);
    QCOMPARE(m_server->最后查询(天气路径), 查询(龙岗));
    QCOMPARE(状态栏(w), QString());
    QCOMPARE(boxes.列表.size(), 0);
}

void WeatherWindowTest::updateRefreshes_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("code");

    QTest::newRow("same city again") << "龙岗"
                                     << "101280606";
    QTest::newRow("another demo city") << "北京"
                                       << "101010100";
    QTest::newRow("a third demo city") << "杭州"
                                       << "101210101";
    // Looked up without what a name often carries; saved as typed.
    QTest::newRow("trailing 市") << "北京市"
                                 << "101010100";
    QTest::newRow("blanks around") << " 杭州 "
                                   << "101210101";
}

void WeatherWindowTest::updateRefreshes()
{
    QFETCH(QString, city);
    QFETCH(QString, code);

    消息记录 boxes;
    主窗口 w(boxes.外界());
    w.Form_Load();
    const QString saying = 标签(w, "每日一言")->text();
    const QString headline = 标签(w, "新闻1")->text();
    全设为(w, QStringLiteral("旧"));
    城市框(w)->setText(city);
    QTest::mouseClick(更新按钮(w), Qt::LeftButton);

    QCOMPARE(测试::读取(生成城市::城市文件路径()), 平台::代码页::系统().编码(city + QStringLiteral("\r\n")).字节);
    QCOMPARE(m_server->次数(天气路径), 2);
    QCOMPARE(m_server->最后查询(天气路径), 查询(code));
    QCOMPARE(天气标题(w), 演示标题(code));
    QCOMPARE(标签(w, "每日一言")->text(), saying); // nothing else is fetched again
    QCOMPARE(标签(w, "新闻1")->text(), headline);
    QCOMPARE(状态栏(w), QString());
    QCOMPARE(boxes.列表.size(), 0);
}

void WeatherWindowTest::cityWithoutCode_data()
{
    QTest::addColumn<QString>("city");

    QTest::newRow("not in the table") << "火星城";
    QTest::newRow("empty text") << "";
    QTest::newRow("blank inside") << "龙 岗";
}

void WeatherWindowTest::cityWithoutCode()
{
    QFETCH(QString, city);

    消息记录 boxes;
    主窗口 w(boxes.外界());
    w.Form_Load();
    const QByteArray cityFile = 测试::读取(生成城市::城市文件路径());
    城市框(w)->setText(city);
    QTest::mouseClick(更新按钮(w), Qt::LeftButton);

    QCOMPARE(boxes.列表, QList<消息>{不支持});
    QCOMPARE(m_server->次数(天气路径), 1); // the start's request only
    // 龙岗's weather is not shown under the new name, nor written in a report.
    QCOMPARE(天气标题(w), QStringList(17, QString()));
    // Not saved: the next start asks for 龙岗 again.
    QCOMPARE(状态栏(w), QStringLiteral("“%1”不在城市表中，未保存").arg(city));
    QCOMPARE(测试::读取(生成城市::城市文件路径()), cityFile);
    const QStringList report =
        生成早报::早报行(w.早报(), 生成早报::种类::普通, 生成早报::日期文字(平台::系统时间().date()), 平台::系统时间());
    QCOMPARE(report[1], city + QStringLiteral("天气: "));
    for (const QString &caption : 演示标题(龙岗)) {
        for (const QString &line : report.mid(1, 5))
            QVERIFY2(!line.contains(caption), qPrintable(line));
    }
}

// A city of the table is saved by "更新", whether the service has weather
// for it or not (then the status line says so: no answer is a failed
// request, not the city's fault).
void WeatherWindowTest::cityOfTheTableIsSaved_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<bool>("weather");

    QTest::newRow("with weather") << "北京" << true;
    QTest::newRow("blanks around the name") << " 北京 " << true;
    QTest::newRow("no answer for its code") << "朝阳" << false;
}

void WeatherWindowTest::cityOfTheTableIsSaved()
{
    QFETCH(QString, city);
    QFETCH(bool, weather);

    消息记录 boxes;
    主窗口 w(boxes.外界());
    w.Form_Load();
    城市框(w)->setText(city);
    QTest::mouseClick(更新按钮(w), Qt::LeftButton);

    QCOMPARE(测试::读取(生成城市::城市文件路径()), 平台::代码页::系统().编码(city + QStringLiteral("\r\n")).字节);
    QCOMPARE(m_server->次数(天气路径), 2);
    QCOMPARE(boxes.列表, QList<消息>());
    QCOMPARE(天气标题(w)[0].isEmpty(), !weather);
    QCOMPARE(状态栏(w),
             weather ? QString() : QStringLiteral("天气请求失败：服务没有“%1”的天气（回答 404）").arg(city.trimmed()));
}

void WeatherWindowTest::answerThatDoesNotScan_data()
{
    QTest::addColumn<QString>("held"); // whose weather the captions show before
    QTest::addColumn<QString>("city");
    QTest::addColumn<QByteArray>("answer"); // served for 龙岗
    QTest::addColumn<int>("cut");           // captions set from the demo answer before the failure

    const QByteArray demo = 测试::读取(演示答案文件(龙岗));
    QTest::newRow("empty answer") << "龙岗"
                                  << "龙岗" << QByteArray() << 0;
    QTest::newRow("error page") << "龙岗"
                                << "龙岗" << QByteArray("<html><body>502 Bad Gateway</body></html>") << 0;
    QTest::newRow("everything but aqi, cut off there") << "龙岗"
                                                       << "龙岗" << demo.left(demo.indexOf(",\"aqi\"")) << 16;
    // another city's values go, whatever the answer brings
    QTest::newRow("everything but aqi, cut off, after another city")
        << "北京"
        << "龙岗" << demo.left(demo.indexOf(",\"aqi\"")) << 16;
}

void WeatherWindowTest::answerThatDoesNotScan()
{
    QFETCH(QString, held);
    QFETCH(QString, city);
    QFETCH(QByteArray, answer);
    QFETCH(int, cut);

    QTemporaryDir root;
    const auto weather = 龙岗答案服务(root, answer);
    QVERIFY2(weather->已启动(), qPrintable(weather->错误()));

    消息记录 boxes;
    主窗口 w(boxes.外界());
    const QStringList old = 全设为(w, QStringLiteral("旧"), held);
    城市框(w)->setText(city);
    QTest::mouseClick(更新按钮(w), Qt::LeftButton);

    QCOMPARE(boxes.列表, QList<消息>{不支持});
    QCOMPARE(weather->次数(天气路径), 1);
    QStringList expected = 演示标题(龙岗).mid(0, cut) + (held == city ? old : QStringList(17, QString())).mid(cut);
    expected[0] = QString(); // emptied after the box, although it may have been set
    QCOMPARE(天气标题(w), expected);
    QCOMPARE(状态栏(w), QString()); // the old values have no time to say
}

// A well-formed answer is read by its structure, so the demo answer closed
// before its air quality is the whole weather; an error page or no answer
// for the city is a failed request (no box): the same city's values stay.
void WeatherWindowTest::answerByStructureOrFailedRequest_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QByteArray>("answer"); // served for 龙岗; empty: none (404)
    QTest::addColumn<QString>("shown");     // demo, old, none
    QTest::addColumn<QString>("status");

    const QByteArray demo = 测试::读取(演示答案文件(龙岗));
    const QByteArray noAqi = demo.left(demo.indexOf(",\"aqi\"")) + "}}";
    QTest::newRow("everything but aqi") << "龙岗"
                                        << "龙岗" << noAqi << "demo" << QString();
    QTest::newRow("everything but aqi after another city") << "北京"
                                                           << "龙岗" << noAqi << "demo" << QString();
    QTest::newRow("no answer for the city: 404") << "深圳"
                                                 << "深圳" << QByteArray() << "old"
                                                 << "天气请求失败：服务没有“深圳”的天气（回答 404）";
    QTest::newRow("404 after another city") << "龙岗"
                                            << "深圳" << QByteArray() << "none"
                                            << "天气请求失败：服务没有“深圳”的天气（回答 404）";
}

void WeatherWindowTest::answerByStructureOrFailedRequest()
{
    QFETCH(QString, held);
    QFETCH(QString, city);
    QFETCH(QByteArray, answer);
    QFETCH(QString, shown);
    QFETCH(QString, status);

    QTemporaryDir root;
    const auto weather = 龙岗答案服务(root, answer);
    QVERIFY2(weather->已启动(), qPrintable(weather->错误()));

    消息记录 boxes;
    主窗口 w(boxes.外界());
    const QStringList old = 全设为(w, QStringLiteral("旧"), held);
    城市框(w)->setText(city);
    QTest::mouseClick(更新按钮(w), Qt::LeftButton);

    QCOMPARE(boxes.列表, QList<消息>());
    QCOMPARE(天气标题(w), shown == u"demo" ? 演示标题(龙岗) : shown == u"old" ? old : QStringList(17, QString()));
    QCOMPARE(状态栏(w), status); // the old values have no time to say with it
}

void WeatherWindowTest::answerWithAqiBeforeIndex()
{
    // The demo answer for 龙岗 with its air quality moved before the index, as
    // the service also writes it: the same answer gives the same captions.
    const QByteArray demo = 测试::读取(演示答案文件(龙岗));
    const qsizetype aqi = demo.indexOf(",\"aqi\"");
    const qsizetype daily = demo.indexOf(",\"daily\"");
    QVERIFY(demo.indexOf(",\"index\"") < aqi && aqi < daily);
    QByteArray reordered = demo;
    reordered.remove(aqi, daily - aqi);
    reordered.insert(reordered.indexOf(",\"index\""), demo.mid(aqi, daily - aqi));
    QVERIFY(reordered != demo);
    QVERIFY(QJsonDocument::fromJson(reordered) == QJsonDocument::fromJson(demo));

    QTemporaryDir root;
    const auto weather = 龙岗答案服务(root, reordered);
    QVERIFY2(weather->已启动(), qPrintable(weather->错误()));

    消息记录 boxes;
    主窗口 w(boxes.外界());
    全设为(w, QStringLiteral("旧"));
    城市框(w)->setText(QStringLiteral("龙岗"));
    QTest::mouseClick(更新按钮(w), Qt::LeftButton);

    QCOMPARE(weather->次数(天气路径), 1);
    QCOMPARE(boxes.列表.size(), 0);
    QCOMPARE(天气标题(w), 演示标题(龙岗));
    // (the demo server gives an answer today's date)
    QCOMPARE(w.早报().天气.updatetime, QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 07:45:00"));
    QCOMPARE(w.早报().天气来历.类, 数据来历::类别::新鲜);
    QCOMPARE(状态栏(w), QString());
}

void WeatherWindowTest::failedRequestKeepsOnlyTheSameCity_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("city");

    for (const char *city : {"龙岗", "北京"}) {
        QTest::addRow("no answer in time, %s", city) << "stall"
                                                     << "天气请求失败：连接超时" << city;
        QTest::addRow("answer cut short, %s", city) << "close"
                                                    << "天气请求失败：连接中断" << city;
        QTest::addRow("certificate for another name, %s", city) << "other-cert"
                                                                << "天气请求失败：证书校验失败" << city;
    }
}

// A failed request for the city of the start keeps its weather, said with
// its time; for another city (nothing kept for it) the captions are empty.
void WeatherWindowTest::failedRequestKeepsOnlyTheSameCity()
{
    QFETCH(QString, mode);
    QFETCH(QString, message);
    QFETCH(QString, city);

    消息记录 boxes;
    主窗口 w(boxes.外界());
    w.Form_Load();
    测试::写入设置项(QStringLiteral("timeout_s"), 1);
    if (mode == QLatin1String("stall"))
        m_server->设置行为(天气路径, 服务器::行为::停顿);
    else if (mode == QLatin1String("close"))
        m_server->设置行为(天气路径, 服务器::行为::中途断开);
    else
        m_server->设置证书(服务器::证书::不匹配);

    const 数据来历 fetched = w.早报().天气来历;
    城市框(w)->setText(city);
    QTest::mouseClick(更新按钮(w), Qt::LeftButton);

    // The city was saved before the request went out.
    QCOMPARE(测试::读取(生成城市::城市文件路径()), 平台::代码页::系统().编码(city + QStringLiteral("\r\n")).字节);
    if (city == u"龙岗") {
        QCOMPARE(天气标题(w), 演示标题(龙岗));
        QCOMPARE(w.早报().天气来历, (数据来历{数据来历::类别::旧存, fetched.时间}));
        QCOMPARE(状态栏(w), message + QStringLiteral("；") + 获取天气::截至说明(w.早报(), 平台::系统时间()));
        QVERIFY2(状态栏(w).contains(QStringLiteral("数据截至")), qPrintable(状态栏(w)));
    } else {
        QCOMPARE(天气标题(w), QStringList(17, QString()));
        QCOMPARE(w.早报().天气来历, 数据来历{});
        QCOMPARE(状态栏(w), message);
    }
    QCOMPARE(boxes.列表.size(), 0);
}

void WeatherWindowTest::appkeySentButNeverShown()
{
    const QString key = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    测试::写入设置项(QStringLiteral("weather_appkey"), key);
    消息记录 boxes;
    主窗口 w(boxes.外界());
    w.Form_Load();
    QCOMPARE(m_server->最后查询(天气路径), 查询(龙岗, key));
    QCOMPARE(天气标题(w), 演示标题(龙岗));

    // Failures of every kind around the request: none shows the key.
    测试::写入设置项(QStringLiteral("timeout_s"), 1);
    m_server->设置行为(天气路径, 服务器::行为::停顿);
    QTest::mouseClick(更新按钮(w), Qt::LeftButton);
    QVERIFY(!状态栏(w).isEmpty());
    QVERIFY(!状态栏(w).contains(key));
    QVERIFY(!标签(w, "状态")->toolTip().contains(key));

    m_server->设置行为(天气路径, 服务器::行为::状态码, 500);
    m_server->设置行为(城市库路径, 服务器::行为::状态码, 404);
    QFile::remove(连接数据库::城市代码库路径());
    QTest::mouseClick(更新按钮(w), Qt::LeftButton);
    QCOMPARE(m_server->最后查询(天气路径), 查询(QString(), key));
    QVERIFY(!状态栏(w).isEmpty());
    QVERIFY(!状态栏(w).contains(key));
    for (const 消息 &m : boxes.列表)
        QVERIFY(!m.文本.contains(key) && !m.标题.contains(key));
    // nor does the kept data
    QVERIFY(QFile::exists(上次数据::文件路径()));
    QVERIFY(!测试::读取(上次数据::文件路径()).contains(key.toLatin1()));
}

void WeatherWindowTest::databaseUnavailable()
{
    // The city code database cannot be had: the request goes out with an
    // empty code, and the status line says why.
    m_server->设置行为(城市库路径, 服务器::行为::状态码, 404);
    消息记录 boxes;
    主窗口 w(boxes.外界());
    w.Form_Load();
    QVERIFY2(状态项(w).contains(QStringLiteral("数据库下载失败：服务器回答 404")), qPrintable(状态栏(w)));
    QCOMPARE(m_server->次数(天气路径), 1);
    QCOMPARE(m_server->最后查询(天气路径), 查询(QString()));
    // No answer for an empty code: a failed request, said, with no box.
    QVERIFY2(状态项(w).contains(QStringLiteral("天气请求失败：服务没有“龙岗”的天气（回答 404）")),
             qPrintable(状态栏(w)));
    QCOMPARE(boxes.列表, QList<消息>());
    QCOMPARE(标签(w, "天气")->text(), QString());
}

void WeatherWindowTest::weatherHostSetting_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("message");

    QTest::newRow("not set") << "" << 测试::未设置来源(QStringLiteral("天气"));
    QTest::newRow("path in the setting") << "127.0.0.1:1/jisuapi"
                                         << "天气来源设置无效";
    QTest::newRow("user in the setting") << "me@127.0.0.1:1"
                                         << "天气来源设置无效";
}

void WeatherWindowTest::weatherHostSetting()
{
    QFETCH(QString, host);
    QFETCH(QString, message);

    测试::写入设置项(QStringLiteral("weather_host"), host);
    消息记录 boxes;
    主窗口 w(boxes.外界());
    w.Form_Load();
    QCOMPARE(状态项(w), QStringList{message});
    QCOMPARE(m_server->次数(天气路径), 0);
    // the city table is put in place as at every start, but not looked in
    QCOMPARE(m_server->次数(城市库路径), 1);
    QCOMPARE(天气标题(w), QStringList(17, QString()));
    QCOMPARE(boxes.列表.size(), 0);
    QVERIFY(!标签(w, "每日一言")->text().isEmpty()); // the next step still ran
}

void WeatherWindowTest::serverPicksAnswerByCityCode_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("file"); // whose bytes are the body; empty: no body

    QTest::newRow("citycode picks its file") << 查询(龙岗) << 200 << 演示答案文件(龙岗);
    QTest::newRow("percent-encoded code") << "citycode=10101%30100" << 200 << 演示答案文件(QStringLiteral("101010100"));
    QTest::newRow("code without a file") << 查询(QStringLiteral("101280601")) << 404 << "";
    QTest::newRow("empty code") << 查询(QString()) << 404 << "";
    QTest::newRow("no query") << "" << 404 << "";
    QTest::newRow("code naming a path") << "citycode=..%2F..%2Fdorn%2Fx" << 404 << "";
}

void WeatherWindowTest::serverPicksAnswerByCityCode()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, file);

    const QUrl url(m_server->地址(天气路径 + (query.isEmpty() ? QString() : QLatin1Char('?') + query)));
    页面获取::客户端 client;
    client.设定({60, 服务器::CA文件()});
    const auto answer = client.获取({url, QStringLiteral("测试请求"), 1 << 20});
    QCOMPARE(answer.状态码, status);
    QCOMPARE(answer.正文, file.isEmpty() ? QByteArray() : 演示::今日答案(测试::读取(file)));
}

void WeatherWindowTest::endToEnd()
{
    // Our demo sources with the news page of the usual shape, with a sayings
    // database of one saying.
    QTemporaryDir root;
    复制目录(测试::常见形状演示目录(), root.path());
    写名言库(root.path() + 名言库路径, QStringLiteral("千里之行，始于足下。"));
    服务器 server(root.path());
    QVERIFY2(server.已启动(), qPrintable(server.错误()));
    server.写入设置();

    const QDate day(2025, 3, 14);
    QVERIFY2(生成早报::日期文字(day) == QStringLiteral("2025/3/14"), "run with LC_TIME=zh_CN.UTF-8, as ctest does");

    消息记录 boxes;
    {
        主窗口::外界 world = boxes.外界();
        world.时钟 = [day] { return QDateTime(day, QTime(7, 30)); };
        主窗口 w(world);
        w.Form_Load();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (int i = 1; i <= 10; ++i)
            QVERIFY(!标签(w, QStringLiteral("新闻%1").arg(i))->text().isEmpty());
        QCOMPARE(天气标题(w), 演示标题(龙岗));
        QCOMPARE(标签(w, "每日一言")->text(), QStringLiteral("千里之行，始于足下。 "));
        QCOMPARE(状态栏(w), QString());

        // The buttons write the report of the state the window shows, in the
        // system's code page; in GB18030 it is the fixture, byte for byte.
        const 平台::代码页 gb18030("GB18030");
        const QString today = 生成早报::日期文字(day);
        const QStringList plain = 生成早报::早报行(w.早报(), 生成早报::种类::普通, today, 平台::系统时间());
        QCOMPARE(平台::编码文本行(plain, gb18030).字节, 测试::读取(QFINDTESTDATA("fixtures/demo_plain.gb18030.txt")));
        QTest::mouseClick(测试::控件<QAbstractButton>(w, QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(测试::读取(生成早报::早报路径()), 平台::编码文本行(plain, 平台::代码页::系统()).字节);
        const QStringList linked = 生成早报::早报行(w.早报(), 生成早报::种类::链接, today, 平台::系统时间());
        QCOMPARE(平台::编码文本行(linked, gb18030).字节, 测试::读取(QFINDTESTDATA("fixtures/demo_linked.gb18030.txt")));
        QTest::mouseClick(测试::控件<QAbstractButton>(w, QStringLiteral("生成")), Qt::LeftButton);
        QCOMPARE(测试::读取(生成早报::早报路径()), 平台::编码文本行(linked, 平台::代码页::系统()).字节);
    }
    QCOMPARE(server.次数(城市库路径), 1);
    QCOMPARE(server.次数(名言库路径), 1);

    // A second start finds both databases in the data folder.
    {
        主窗口 w(boxes.外界());
        w.Form_Load();
        QCOMPARE(天气标题(w), 演示标题(龙岗));
        QCOMPARE(标签(w, "每日一言")->text(), QStringLiteral("千里之行，始于足下。 "));
    }
    QCOMPARE(server.次数(城市库路径), 1);
    QCOMPARE(server.次数(名言库路径), 1);
    QCOMPARE(server.次数(天气路径), 2);
    QCOMPARE(boxes.列表.size(), 0);
}

// Every character the window and the donation dialog show with the demo
// sources, each of the sayings too, draws a glyph that can be seen in the
// font it is shown in: a font that has a character but draws nothing for it
// (℃ in WenQuanYi Micro Hei) leaves a blank where the user expects it.
void WeatherWindowTest::everyCharacterShownHasInk()
{
    QHash<QString, QPair<QFont, QString>> byFont;
    消息记录 boxes;
    for (const char *city : {"龙岗", "北京", "杭州"}) {
        主窗口 w(boxes.外界());
        w.Form_Load(QString::fromUtf8(city));
        QCOMPARE(标签(w, "平均气温")->text().right(1), QStringLiteral("\u2103"));
        收集文字(w, byFont);
        auto &saying = byFont[标签(w, "每日一言")->font().key()];
        const QStringList rows =
            QString::fromUtf8(测试::读取(测试::源文件(QStringLiteral("data/名言警句.tsv")))).split(u'\n');
        for (const QString &row : rows)
            saying.second += row.section(u'\t', 1);
    }
    赞赏 dialog;
    收集文字(dialog, byFont);

    QStringList blank;
    int checked = 0;
    for (const auto &[font, text] : std::as_const(byFont)) {
        QSet<char32_t> seen;
        for (const char32_t c : text.toUcs4()) {
            if (QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control || seen.contains(c))
                continue;
            seen.insert(c);
            ++checked;
            if (!有墨迹(font, c))
                blank << QStringLiteral("%1 (U+%2) in %3")
                             .arg(QString::fromUcs4(&c, 1))
                             .arg(uint(c), 4, 16, QLatin1Char('0'))
                             .arg(font.families().join(u','));
        }
    }
    QVERIFY(checked > 100);
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(u'\n')));
}

MORVANE_TEST_MAIN(WeatherWindowTest)
#include "tst_weather_window.moc"
