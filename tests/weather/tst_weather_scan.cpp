// The weather answer's scan and the request address, without a window.

#include "platform/failure.h"
#include "sources/weather.h"
#include "testenv.h"

namespace {

// What one answer holds.
struct 值组
{
    QString 天气 = QStringLiteral("多云");
    QString 风向 = QStringLiteral("东南风");
    QString 风速 = QStringLiteral("3.2");
    QString 风力 = QStringLiteral("2级");
    QString 平均 = QStringLiteral("24");
    QString 最高 = QStringLiteral("27");
    QString 最低 = QStringLiteral("19");
    QString 首项名 = QStringLiteral("空调指数");
    QStringList 级{QStringLiteral("较少开启"), QStringLiteral("较适宜"), QStringLiteral("弱"), QStringLiteral("少发"),
                   QStringLiteral("较舒适")};
    QStringList 详{QStringLiteral("不必开空调。"), QStringLiteral("适合慢跑。"), QStringLiteral("可涂防晒霜。"),
                   QStringLiteral("感冒机率低。"), QStringLiteral("建议穿薄外套。")};

    // In scan order: weather, wind, temperatures, then the five indices.
    QStringList 值() const
    {
        return {天气,  风向,  风速,  风力,  平均,  最高,  最低,  级[0], 详[0],
                级[1], 详[1], 级[2], 详[2], 级[3], 详[3], 级[4], 详[4]};
    }
};

QString 条目(const QString &名, const QString &级, const QString &详)
{
    return QStringLiteral("{\"iname\":\"%1\",\"ivalue\":\"%2\",\"detail\":\"%3\"}").arg(名, 级, 详);
}

const QString 默认头 = QStringLiteral("{\"status\":0,\"msg\":\"ok\",\"result\":{\"city\":\"龙岗\",");

// The result's values from weather to updatetime, after 头; 去掉 drops one
// key (its value stays).
QString 前段(const 值组 &v, const QString &去掉, const QString &头)
{
    auto 键 = [&](const char *k) {
        return 去掉 == QLatin1String(k) ? QString() : QStringLiteral("\"%1\":").arg(QLatin1String(k));
    };
    QString t = 头;
    t += 键("weather") + QStringLiteral("\"%1\",").arg(v.天气);
    t += 键("temp") + QStringLiteral("\"%1\",").arg(v.平均);
    t += 键("temphigh") + QStringLiteral("\"%1\",").arg(v.最高);
    t += 键("templow") + QStringLiteral("\"%1\",").arg(v.最低);
    t += 键("img") + QStringLiteral("\"1\",\"humidity\":\"68\",");
    t += 键("windspeed") + QStringLiteral("\"%1\",").arg(v.风速);
    t += 键("winddirect") + QStringLiteral("\"%1\",").arg(v.风向);
    t += 键("windpower") + QStringLiteral("\"%1\",").arg(v.风力);
    t += 键("updatetime") + QStringLiteral("\"2025-03-14 07:45:00\"");
    return t;
}

QString 指数段(const 值组 &v)
{
    return QStringLiteral("\"index\":[") + 条目(v.首项名, v.级[0], v.详[0]) + QLatin1Char(',')
           + 条目(QStringLiteral("运动指数"), v.级[1], v.详[1]) + QLatin1Char(',')
           + 条目(QStringLiteral("紫外线指数"), v.级[2], v.详[2]) + QLatin1Char(',')
           + 条目(QStringLiteral("感冒指数"), v.级[3], v.详[3]) + QLatin1Char(',')
           + 条目(QStringLiteral("洗车指数"), QStringLiteral("适宜"), QStringLiteral("无雨。")) + QLatin1Char(',')
           + 条目(QStringLiteral("穿衣指数"), v.级[4], v.详[4]) + QLatin1Char(']');
}

// A compact answer in the service's layout. 去掉 drops one key (its value
// stays), or the whole air quality part for "aqi".
QString 应答(const 值组 &v, const QString &去掉 = QString(), const QString &头 = 默认头)
{
    const QString t = 前段(v, 去掉, 头) + QLatin1Char(',') + 指数段(v);
    if (去掉 == QLatin1String("aqi")) // no air quality at all, also not inside
        return t + QStringLiteral("}}");
    return t + QStringLiteral(",\"aqi\":{\"aqi\":\"52\",\"quality\":\"良\"}}}");
}

// The same values in the other order the service writes: the air quality
// before the index, then the forecasts, complete as a real answer.
QString 空气在前应答(const 值组 &v)
{
    return 前段(v, QString(), 默认头)
           + QStringLiteral(",\"aqi\":{\"so2\":\"8\",\"no2\":\"21\",\"co\":\"0.5\",\"o3\":\"64\",\"pm10\":\"40\","
                            "\"pm2_5\":\"25\",\"aqi\":\"48\",\"primarypollutant\":\"PM2.5\",\"quality\":\"优\","
                            "\"timepoint\":\"2025-03-14 07:00:00\",\"aqiinfo\":{\"level\":\"一级\","
                            "\"affect\":\"空气质量令人满意，基本无空气污染。\",\"measure\":\"各类人群可正常活动。\"}},")
           + 指数段(v)
           + QStringLiteral(",\"daily\":[{\"date\":\"2025-03-14\",\"week\":\"星期五\",\"sunrise\":\"06:35\","
                            "\"sunset\":\"18:29\",\"night\":{\"weather\":\"阴\",\"templow\":\"18\",\"img\":\"2\","
                            "\"winddirect\":\"东风\",\"windpower\":\"1级\"},\"day\":{\"weather\":\"多云\","
                            "\"temphigh\":\"27\",\"img\":\"1\",\"winddirect\":\"东南风\",\"windpower\":\"2级\"}},"
                            "{\"date\":\"2025-03-15\",\"week\":\"星期六\",\"sunrise\":\"06:34\",\"sunset\":\"18:30\","
                            "\"night\":{\"weather\":\"小雨\",\"templow\":\"17\",\"img\":\"7\",\"winddirect\":\"南风\","
                            "\"windpower\":\"2级\"},\"day\":{\"weather\":\"阵雨\",\"temphigh\":\"25\",\"img\":\"3\","
                            "\"winddirect\":\"南风\",\"windpower\":\"3级\"}}],"
                            "\"hourly\":[{\"time\":\"08:00\",\"weather\":\"多云\",\"temp\":\"22\",\"img\":\"1\"},"
                            "{\"time\":\"09:00\",\"weather\":\"多云\",\"temp\":\"23\",\"img\":\"1\"}]}}");
}

// 页面 with its first 原文 replaced by 新文.
QString 换首个(QString 页面, const QString &原文, const QString &新文)
{
    return 页面.replace(页面.indexOf(原文), 原文.size(), 新文);
}

} // namespace

Q_DECLARE_METATYPE(值组)

class WeatherScanTest : public QObject
{
    Q_OBJECT
private slots:
    void scan_data();
    void scan();
    void fieldsByName();
    void bothOrders_data();
    void bothOrders();

    void address_data();
    void address();
    void badHost_data();
    void badHost();
};

void WeatherScanTest::scan_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("values"); // cut before the end, in scan order
    QTest::addColumn<bool>("fails");

    const 值组 full;
    QTest::newRow("complete answer: all seventeen") << 应答(full) << full.值() << false;

    值组 empty;
    empty.天气 = empty.风向 = empty.风速 = empty.风力 = empty.平均 = empty.最高 = empty.最低 = QString();
    empty.级 = empty.详 = QStringList(5, QString());
    QTest::newRow("empty values") << 应答(empty) << empty.值() << false;

    值组 levels;
    levels.级 = {QStringLiteral("弱"), QStringLiteral("适宜"), QStringLiteral("较适宜"), QStringLiteral("较少开启"),
                 QStringLiteral("极不宜户外")};
    QTest::newRow("levels of one to five characters") << 应答(levels) << levels.值() << false;
    QStringList swapped = levels.级;
    std::reverse(swapped.begin(), swapped.end());
    levels.级 = swapped;
    QTest::newRow("levels of five to one characters") << 应答(levels) << levels.值() << false;

    值组 other;
    other.首项名 = QStringLiteral("舒适度指数");
    QTest::newRow("first entry is the air-conditioning index whatever its name") << 应答(other) << other.值() << false;

    QTest::newRow("empty page") << QString() << QStringList() << true;
    QTest::newRow("everything but aqi: the last detail fails")
        << 应答(full, QStringLiteral("aqi")) << full.值().mid(0, 16) << true;
    QTest::newRow("no img: stops after the high temperature")
        << 应答(full, QStringLiteral("img")) << full.值().mid(0, 6) << true;

    // No "weather": the first cut runs from position 11 to two before "temp".
    QStringList noWeather = full.值();
    noWeather[0] = QStringLiteral("{\"city\":\"龙岗\",\"多云");
    QTest::newRow("weather key absent") << 应答(full, QStringLiteral("weather"),
                                                QStringLiteral("{\"result\":{\"city\":\"龙岗\","))
                                        << noWeather << false;

    QTest::newRow("values far beyond position 32767")
        << 应答(full, QString(),
                QStringLiteral("{\"pad\":\"") + QString(40000, QLatin1Char('x')) + QStringLiteral("\",\"result\":{"))
        << full.值() << false;

    // The air quality before the index: the last cut finds no end, the values
    // come from the answer's structure.
    QTest::newRow("aqi before index: all seventeen") << 空气在前应答(full) << full.值() << false;
    const QString reordered = 空气在前应答(full);
    QTest::newRow("aqi before index, cut short after the index: not JSON")
        << reordered.left(reordered.indexOf(QStringLiteral(",\"daily\""))) << full.值().mid(0, 16) << true;
    QTest::newRow("aqi before index, last detail not a string")
        << 换首个(reordered, QLatin1Char('"') + full.详[4] + QLatin1Char('"'), QStringLiteral("null"))
        << full.值().mid(0, 16) << true;
    QTest::newRow("aqi before index, weather a number: the first cut fails")
        << 换首个(reordered, QLatin1Char('"') + full.天气 + QLatin1Char('"'), QStringLiteral("1")) << QStringList()
        << true;

    // A detail is cut from the "detail" of its own entry, never an earlier one.
    值组 same = full;
    same.详 = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁"),
               QStringLiteral("戊")};
    QTest::newRow("each detail from its own entry") << 应答(same) << same.值() << false;
}

void WeatherScanTest::scan()
{
    QFETCH(QString, page);
    QFETCH(QStringList, values);
    QFETCH(bool, fails);

    const 天气页::扫描结果 r = 天气页::扫描(page);
    QCOMPARE(r.已取项数, values.size());
    QCOMPARE(!r.完整(), fails);
    QCOMPARE(r.失败.has_value(), fails);
    // The first values are there, those after a failed cut are absent.
    QStringList got;
    for (int i = 0; i < 天气页::项数; ++i) {
        const auto &field = 天气页::按序字段(r.字段, i);
        QCOMPARE(field.has_value(), i < values.size());
        if (field)
            got << *field;
    }
    QCOMPARE(got, values);
}

void WeatherScanTest::fieldsByName()
{
    const 值组 v;
    const 天气页::扫描结果 r = 天气页::扫描(应答(v));
    QVERIFY(r.完整());
    const 天气页::天气字段 &f = r.字段;
    QCOMPARE(f.weather, v.天气);
    QCOMPARE(f.winddirect, v.风向);
    QCOMPARE(f.windspeed, v.风速);
    QCOMPARE(f.windpower, v.风力);
    QCOMPARE(f.temp, v.平均);
    QCOMPARE(f.temphigh, v.最高);
    QCOMPARE(f.templow, v.最低);
    const std::array<const 天气页::指数 *, 5> indices = {&f.空调指数, &f.运动指数, &f.紫外线指数, &f.感冒指数,
                                                         &f.穿衣指数};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(indices[size_t(i)]->ivalue, v.级[i]);
        QCOMPARE(indices[size_t(i)]->detail, v.详[i]);
    }
    // the answer's own time
    QCOMPARE(f.updatetime, QStringLiteral("2025-03-14 07:45:00"));
    QCOMPARE(天气页::扫描(QStringLiteral("{\"weather\":\"晴\"}")).字段.updatetime, std::nullopt);
}

void WeatherScanTest::bothOrders_data()
{
    QTest::addColumn<值组>("values");

    QTest::newRow("usual values") << 值组();
    值组 empty;
    empty.天气 = empty.风向 = empty.风速 = empty.风力 = empty.平均 = empty.最高 = empty.最低 = QString();
    empty.级 = empty.详 = QStringList(5, QString());
    QTest::newRow("empty values") << empty;
    值组 other;
    other.首项名 = QStringLiteral("舒适度指数");
    QTest::newRow("first entry named otherwise") << other;
    // The text between the quotes, as the cuts give it, not what the escapes
    // stand for.
    值组 escaped;
    escaped.天气 = QStringLiteral(R"(\u591a\u4e91)");
    escaped.风向 = QStringLiteral(R"(东\/南)");
    escaped.详[1] = QStringLiteral(R"(他说\"适合慢跑\"。)");
    escaped.详[4] = QStringLiteral(R"(反斜线\\结尾\\)");
    QTest::newRow("escapes as written") << escaped;
}

void WeatherScanTest::bothOrders()
{
    QFETCH(值组, values);

    const 天气页::扫描结果 usual = 天气页::扫描(应答(values));
    const 天气页::扫描结果 reordered = 天气页::扫描(空气在前应答(values));
    QVERIFY(usual.完整());
    QVERIFY(reordered.完整());
    QCOMPARE(reordered.已取项数, 天气页::项数);
    QCOMPARE(reordered.字段, usual.字段);
    QStringList got;
    for (int i = 0; i < 天气页::项数; ++i)
        got << 天气页::按序字段(reordered.字段, i).value_or(QStringLiteral("(absent)"));
    QCOMPARE(got, values.值());
    QCOMPARE(reordered.字段.updatetime, QStringLiteral("2025-03-14 07:45:00"));
    QCOMPARE(天气页::按结构读取(空气在前应答(values)), reordered.字段);
}

void WeatherScanTest::address_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("query"); // as sent

    QTest::newRow("digits as they are")
        << "101280606"
        << "b8f2c61d07a94e3f5c2d8a1b96e0f47c"
        << QByteArray("city=&cityid=&citycode=101280606&appkey=b8f2c61d07a94e3f5c2d8a1b96e0f47c");
    QTest::newRow("empty code") << ""
                                << "k1" << QByteArray("city=&cityid=&citycode=&appkey=k1");
    QTest::newRow("code cannot add a parameter")
        << "101&appkey=x#y"
        << "k1" << QByteArray("city=&cityid=&citycode=101%26appkey%3Dx%23y&appkey=k1");
    QTest::newRow("code with blanks and non-ASCII")
        << " 龙岗/1"
        << "k1" << QByteArray("city=&cityid=&citycode=%20%E9%BE%99%E5%B2%97%2F1&appkey=k1");
    QTest::newRow("key cannot add a parameter")
        << "101"
        << "k&citycode=9" << QByteArray("city=&cityid=&citycode=101&appkey=k%26citycode%3D9");
}

void WeatherScanTest::address()
{
    QFETCH(QString, code);
    QFETCH(QString, key);
    QFETCH(QByteArray, query);

    const QUrl url = 天气页::天气地址(天气页::服务地址(QStringLiteral("127.0.0.1:8443")), code, key);
    QCOMPARE(url.toEncoded(), QByteArray("https://127.0.0.1:8443/jisuapi/weather?") + query);
}

void WeatherScanTest::badHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("url"); // empty: a failure

    QTest::newRow("host and port") << "127.0.0.1:8443"
                                   << "https://127.0.0.1:8443/jisuapi/weather";
    QTest::newRow("name") << "weather.example.com"
                          << "https://weather.example.com/jisuapi/weather";
    QTest::newRow("path in the setting") << "weather.example.com/other"
                                         << "";
    QTest::newRow("query in the setting") << "weather.example.com?x=1"
                                          << "";
    QTest::newRow("user in the setting") << "me@weather.example.com"
                                         << "";
    QTest::newRow("scheme in the setting") << "http://weather.example.com"
                                           << "";
    QTest::newRow("port only") << ":8443"
                               << "";
}

void WeatherScanTest::badHost()
{
    QFETCH(QString, host);
    QFETCH(QString, url);
    if (url.isEmpty())
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, 天气页::服务地址(host));
    else
        QCOMPARE(天气页::服务地址(host).toString(), url);
}

MORVANE_TEST_GUILESS_MAIN(WeatherScanTest)
#include "tst_weather_scan.moc"
