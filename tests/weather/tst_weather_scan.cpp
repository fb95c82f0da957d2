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

// An answer of the service with 结果 as its result, status 0.
QString 成功(const QString &结果)
{
    return QStringLiteral("{\"status\":0,\"msg\":\"ok\",\"result\":{") + 结果 + QStringLiteral("}}");
}

// The result's values from weather to windpower in the usual order, each as
// given (with its quotes, or a number).
QString 值段(const QString &weather = QStringLiteral("\"晴\""), const QString &temp = QStringLiteral("\"17\""))
{
    return QStringLiteral("\"city\":\"青岛\",\"weather\":%1,\"temp\":%2,\"temphigh\":\"24\",\"templow\":\"14\","
                          "\"img\":\"1\",\"windspeed\":\"4.4\",\"winddirect\":\"南风\",\"windpower\":\"3级\","
                          "\"updatetime\":\"2018-02-22 09:50\"")
        .arg(weather, temp);
}

QStringList 值段值()
{
    return {QStringLiteral("晴"), QStringLiteral("南风"), QStringLiteral("4.4"), QStringLiteral("3级"),
            QStringLiteral("17"), QStringLiteral("24"),   QStringLiteral("14")};
}

// An index list of the given entries.
QString 指数表(const QStringList &条目们)
{
    return QStringLiteral("\"index\":[") + 条目们.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The names 字段名 gives to the values of one index, or of several.
QStringList 指数缺(const QStringList &名)
{
    QStringList out;
    for (const QString &n : 名)
        out << n + QStringLiteral(".ivalue") << n + QStringLiteral(".detail");
    return out;
}

QStringList 全部字段名()
{
    QStringList out{QStringLiteral("weather"),   QStringLiteral("winddirect"), QStringLiteral("windspeed"),
                    QStringLiteral("windpower"), QStringLiteral("temp"),       QStringLiteral("temphigh"),
                    QStringLiteral("templow")};
    return out
           + 指数缺({QStringLiteral("空调指数"), QStringLiteral("运动指数"), QStringLiteral("紫外线指数"),
                     QStringLiteral("感冒指数"), QStringLiteral("穿衣指数")});
}

QString 演示答案(const QString &编码)
{
    return QString::fromUtf8(
        测试::读取(测试::源文件(QStringLiteral("data/demo/jisuapi/weather/") + 编码 + QStringLiteral(".json"))));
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

    void readAnswer_data();
    void readAnswer();
    void demoAnswers_data();
    void demoAnswers();
    void fieldNames();
    void updateTime_data();
    void updateTime();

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

void WeatherScanTest::readAnswer_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("byStructure");
    QTest::addColumn<QString>("status"); // the service's failure; null when none
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QStringList>("values");  // those present, in scan order
    QTest::addColumn<QStringList>("missing"); // by the structure: the absent ones

    const QString none;
    const 值组 full;
    QTest::newRow("usual answer: all seventeen")
        << 应答(full) << true << none << QString() << full.值() << QStringList();
    QTest::newRow("aqi before index: all seventeen")
        << 空气在前应答(full) << true << none << QString() << full.值() << QStringList();
    值组 other;
    other.首项名 = QStringLiteral("舒适度指数");
    QTest::newRow("first entry is the air-conditioning index when none is named so")
        << 应答(other) << true << none << QString() << other.值() << QStringList();

    const QString 空调 = 条目(QStringLiteral("空调指数"), QStringLiteral("较少开启"), QStringLiteral("不必开。"));
    const QString 运动 = 条目(QStringLiteral("运动指数"), QStringLiteral("适宜"), QStringLiteral("适合跑步。"));
    const QString 穿衣 = 条目(QStringLiteral("穿衣指数"), QStringLiteral("较冷"), QStringLiteral("穿毛衣。"));
    const QStringList 空调值{QStringLiteral("较少开启"), QStringLiteral("不必开。")};
    const QStringList 运动值{QStringLiteral("适宜"), QStringLiteral("适合跑步。")};
    const QStringList 穿衣值{QStringLiteral("较冷"), QStringLiteral("穿毛衣。")};
    const QString 空气 = QStringLiteral("\"aqi\":{\"aqi\":\"43\",\"quality\":\"优\"}");

    // Fewer index entries: the values there are kept, the others named.
    QTest::newRow("two index entries")
        << 成功(值段() + QLatin1Char(',') + 指数表({空调, 运动}) + QLatin1Char(',') + 空气) << true << none << QString()
        << 值段值() + 空调值 + 运动值
        << 指数缺({QStringLiteral("紫外线指数"), QStringLiteral("感冒指数"), QStringLiteral("穿衣指数")});
    QTest::newRow("entries in another order, found by name")
        << 成功(值段() + QLatin1Char(',') + 指数表({穿衣, 运动, 空调})) << true << none << QString()
        << 值段值() + 空调值 + 运动值 + 穿衣值 << 指数缺({QStringLiteral("紫外线指数"), QStringLiteral("感冒指数")});
    QTest::newRow("empty index list") << 成功(值段() + QLatin1Char(',') + 指数表({})) << true << none << QString()
                                      << 值段值() << 全部字段名().mid(7);
    QTest::newRow("index entry without its detail")
        << 成功(值段() + QLatin1Char(',')
                + 指数表({空调, QStringLiteral("{\"iname\":\"运动指数\",\"ivalue\":\"适宜\"}")}))
        << true << none << QString() << 值段值() + 空调值 + QStringList{QStringLiteral("适宜")}
        << QStringList{QStringLiteral("运动指数.detail")}
               + 指数缺({QStringLiteral("紫外线指数"), QStringLiteral("感冒指数"), QStringLiteral("穿衣指数")});

    // A key missing at the top, the same key deeper in the forecast: absent,
    // not the forecast's value nor a run of the answer's text.
    const QString daily = QStringLiteral(
        "\"daily\":[{\"date\":\"2018-02-22\",\"night\":{\"weather\":\"小雨\",\"templow\":\"14\",\"img\":\"7\"},"
        "\"day\":{\"weather\":\"多云\",\"temphigh\":\"24\",\"img\":\"1\"}}]");
    QTest::newRow("templow only in the forecast")
        << 成功(QStringLiteral("\"weather\":\"多云\",\"temp\":\"17\",\"temphigh\":\"24\",\"img\":\"1\","
                               "\"windspeed\":\"4.4\",\"winddirect\":\"南风\",\"windpower\":\"3级\",")
                + 指数表({空调, 运动, 穿衣}) + QLatin1Char(',') + daily)
        << true << none << QString()
        << QStringList{QStringLiteral("多云"), QStringLiteral("南风"), QStringLiteral("4.4"),
                       QStringLiteral("3级"),  QStringLiteral("17"),   QStringLiteral("24")}
               + 空调值 + 运动值 + 穿衣值
        << QStringList{QStringLiteral("templow")} + 指数缺({QStringLiteral("紫外线指数"), QStringLiteral("感冒指数")});
    QTest::newRow("no weather at the top, only in the forecast")
        << 成功(QStringLiteral("\"temp\":\"17\",") + daily) << true << none << QString()
        << QStringList{QStringLiteral("17")} << 全部字段名().mid(0, 4) + 全部字段名().mid(5);

    // Values as they stand for.
    QTest::newRow("numbers as their text")
        << 成功(值段(QStringLiteral("\"晴\""), QStringLiteral("17"))
                    .replace(QStringLiteral("\"4.4\""), QStringLiteral("4.4"))
                    .replace(QStringLiteral("\"14\""), QStringLiteral("-3")))
        << true << none << QString()
        << QStringList{QStringLiteral("晴"), QStringLiteral("南风"), QStringLiteral("4.4"), QStringLiteral("3级"),
                       QStringLiteral("17"), QStringLiteral("24"),   QStringLiteral("-3")}
        << 全部字段名().mid(7);
    QTest::newRow("escapes decoded") << 成功(
        值段(QStringLiteral(R"("\u591a\u4e91")")) + QLatin1Char(',')
        + 指数表({条目(QStringLiteral("空调指数"), QStringLiteral(R"(\"少\")"), QStringLiteral(R"(a\/b\\c)"))}))
                                     << true << none << QString()
                                     << QStringList{QStringLiteral("多云")} + 值段值().mid(1)
                                            + QStringList{QStringLiteral("\"少\""), QStringLiteral("a/b\\c")}
                                     << 全部字段名().mid(9);
    QTest::newRow("values of other types are absent")
        << 成功(值段(QStringLiteral("null"), QStringLiteral("true")) + QLatin1Char(',')
                + 指数表({QStringLiteral("{\"iname\":\"空调指数\",\"ivalue\":[\"少\"],\"detail\":{}}")}))
        << true << none << QString() << 值段值().mid(1, 3) + 值段值().mid(5)
        << QStringList{QStringLiteral("weather"), QStringLiteral("temp")} + 全部字段名().mid(7);
    QTest::newRow("index entries not objects") << 成功(值段() + QStringLiteral(",\"index\":[\"空调指数\",1,null]"))
                                               << true << none << QString() << 值段值() << 全部字段名().mid(7);
    QTest::newRow("result not an object") << QStringLiteral("{\"status\":0,\"msg\":\"ok\",\"result\":\"\"}") << true
                                          << none << QString() << QStringList() << 全部字段名();
    QTest::newRow("status absent, result read") << QStringLiteral("{\"result\":{") + 值段() + QStringLiteral("}}")
                                                << true << none << QString() << 值段值() << 全部字段名().mid(7);
    QTest::newRow("status 0 as a string")
        << QStringLiteral("{\"status\":\"0\",\"result\":{") + 值段() + QStringLiteral("}}") << true << none << QString()
        << 值段值() << 全部字段名().mid(7);
    QTest::newRow("an array, not an answer")
        << QStringLiteral("[{\"weather\":\"晴\"}]") << true << none << QString() << QStringList() << 全部字段名();

    // The service's failures, whatever the result holds.
    QTest::newRow("key missing, status a string")
        << QStringLiteral("{\"status\":\"101\",\"msg\":\"APPKEY不存在\",\"result\":\"\"}") << true << "101"
        << QStringLiteral("APPKEY不存在") << QStringList() << QStringList();
    QTest::newRow("no data, status a number, result first")
        << QStringLiteral("{\"result\":\"\",\"status\":205,\"msg\":\"没有信息\"}") << true << "205"
        << QStringLiteral("没有信息") << QStringList() << QStringList();
    QTest::newRow("city not found, a result all the same")
        << QStringLiteral("{\"status\":202,\"msg\":\"城市不存在\",\"result\":{") + 值段() + QStringLiteral("}}") << true
        << "202" << QStringLiteral("城市不存在") << QStringList() << QStringList();
    QTest::newRow("status not a number nor a string, no msg")
        << QStringLiteral("{\"status\":null,\"result\":{") + 值段() + QStringLiteral("}}") << true << "" << QString()
        << QStringList() << QStringList();
    QTest::newRow("msg escaped") << QStringLiteral(R"({"status":104,"msg":"\u8bf7\u6c42\u8d85\u8fc7\u6b21\u6570"})")
                                 << true << "104" << QStringLiteral("请求超过次数") << QStringList() << QStringList();

    // Anything else is cut, as before.
    QTest::newRow("not JSON: the cuts") << 应答(full).chopped(1) << false << none << QString() << full.值()
                                        << QStringList();
    QTest::newRow("not JSON, no aqi: the cuts stop before the last detail")
        << 应答(full, QStringLiteral("aqi")).chopped(1) << false << none << QString() << full.值().mid(0, 16)
        << QStringList();
    QTest::newRow("empty answer") << QString() << false << none << QString() << QStringList() << QStringList();
}

void WeatherScanTest::readAnswer()
{
    QFETCH(QString, page);
    QFETCH(bool, byStructure);
    QFETCH(QString, status);
    QFETCH(QString, msg);
    QFETCH(QStringList, values);
    QFETCH(QStringList, missing);

    const 天气页::应答结果 r = 天气页::读取应答(page);
    QCOMPARE(r.按结构, byStructure);
    QCOMPARE(r.错误.has_value(), !status.isNull());
    if (r.错误) {
        QCOMPARE(r.错误->状态, status);
        QCOMPARE(r.错误->消息, msg);
        QCOMPARE(r.字段, 天气页::天气字段{});
    }
    QStringList got;
    QStringList absent;
    for (int i = 0; i < 天气页::项数; ++i) {
        const auto &field = 天气页::按序字段(r.字段, i);
        if (field)
            got << *field;
        else
            absent << 天气页::字段名(i);
    }
    QCOMPARE(got, values);
    QCOMPARE(r.缺少, missing);
    if (byStructure && !r.错误)
        QCOMPARE(absent, missing);
    if (!byStructure) {
        const 天气页::扫描结果 cut = 天气页::扫描(page);
        QCOMPARE(r.扫描.已取项数, cut.已取项数);
        QCOMPARE(r.扫描.失败, cut.失败);
        QCOMPARE(r.字段, cut.字段);
    }
    QCOMPARE(r.完整(), byStructure ? status.isNull() && missing.isEmpty() : values.size() == 天气页::项数);
}

// The demo answers read by their structure give what the cuts give, byte for
// byte; the one with two index entries keeps its values and names the rest.
void WeatherScanTest::demoAnswers_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("龙岗") << "101280606";
    QTest::newRow("北京") << "101010100";
    QTest::newRow("杭州, aqi before index") << "101210101";
}

void WeatherScanTest::demoAnswers()
{
    QFETCH(QString, code);
    const QString answer = 演示答案(code);
    const 天气页::应答结果 r = 天气页::读取应答(answer);
    QVERIFY(r.按结构);
    QVERIFY(r.完整());
    QCOMPARE(r.缺少, QStringList());
    const 天气页::扫描结果 cut = 天气页::扫描(answer);
    QVERIFY(cut.完整());
    QCOMPARE(r.字段, cut.字段);
    QVERIFY(r.字段.updatetime);
}

void WeatherScanTest::fieldNames()
{
    QStringList names;
    for (int i = 0; i < 天气页::项数; ++i)
        names << 天气页::字段名(i);
    QCOMPARE(names, 全部字段名());
    QVERIFY_THROWS_EXCEPTION(morvane::Failure, 天气页::字段名(天气页::项数));

    // The demo answer with two index entries.
    const 天气页::应答结果 r = 天气页::读取应答(演示答案(QStringLiteral("101120201")));
    QVERIFY(r.按结构);
    QVERIFY(!r.完整());
    QCOMPARE(r.缺少, 指数缺({QStringLiteral("紫外线指数"), QStringLiteral("感冒指数"), QStringLiteral("穿衣指数")}));
    QCOMPARE(r.字段.weather, QStringLiteral("晴"));
    QCOMPARE(r.字段.temphigh, QStringLiteral("13"));
    QCOMPARE(r.字段.templow, QStringLiteral("4"));
    QCOMPARE(r.字段.运动指数.ivalue, QStringLiteral("适宜"));
    QCOMPARE(r.字段.空调指数.detail, QStringLiteral("早晚偏冷，室内可适当开启暖风。"));
    QCOMPARE(r.字段.updatetime, QStringLiteral("2025-03-14 07:40"));
    QCOMPARE(天气页::解析更新时间(*r.字段.updatetime), QDateTime(QDate(2025, 3, 14), QTime(7, 40)));

    // Which failures are about the city.
    const auto 关于城市 = [](const char *code) { return 天气页::服务错误{QString::fromLatin1(code), {}}.关于城市(); };
    for (const char *code : {"201", "202", "203", "210"})
        QVERIFY2(关于城市(code), code);
    for (const char *code : {"101", "102", "104", "", "2020"})
        QVERIFY2(!关于城市(code), code);
}

void WeatherScanTest::updateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("time"); // invalid: not a time

    QTest::newRow("with seconds") << "2025-03-14 07:45:30" << QDateTime(QDate(2025, 3, 14), QTime(7, 45, 30));
    QTest::newRow("without seconds") << "2018-02-22 09:50" << QDateTime(QDate(2018, 2, 22), QTime(9, 50));
    QTest::newRow("midnight") << "2018-02-22 00:00" << QDateTime(QDate(2018, 2, 22), QTime(0, 0));
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("date only") << "2018-02-22" << QDateTime();
    QTest::newRow("no such day") << "2018-02-30 09:50" << QDateTime();
    QTest::newRow("hour 24") << "2018-02-22 24:00" << QDateTime();
    QTest::newRow("T between date and time") << "2018-02-22T09:50" << QDateTime();
    QTest::newRow("blank after") << "2018-02-22 09:50 " << QDateTime();
    QTest::newRow("one-digit month") << "2018-2-22 09:50" << QDateTime();
}

void WeatherScanTest::updateTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, time);
    const QDateTime got = 天气页::解析更新时间(text);
    QCOMPARE(got.isValid(), time.isValid());
    if (time.isValid()) {
        QCOMPARE(got, time);
        QCOMPARE(got.timeSpec(), Qt::LocalTime);
    }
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
