// The steps of a start on the morning state, with a stand-in for the network:
// what each step asks for, and what it makes of the answer or the failure.
// The databases are the program's own copies (no file host is set).

#include "source_server.h"
#include "testenv.h"

#include "morning/captions.h"
#include "morning/command_line.h"
#include "morning/last_good.h"
#include "morning/source_check.h"
#include "morning/steps.h"
#include "platform/datafolder.h"
#include "platform/failure.h"
#include "refdb/lookup.h"
#include "report/compose.h"

#include "sources/news_page.h"
#include "tools/sourceserver/today.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The code the tests use for 龙岗: 编码() maps 龙岗 to it, the weather request carries it as citycode,
// and the kept file stores 龙岗's weather under it as the key.
const QString 龙岗编码 = QStringLiteral("101280606");

// Answers by path; records every request. A path without an answer fails as
// a broken connection would.
struct 假网络
{
    // Keyed by URL path alone, so the host and query of a request never choose the answer; one
    // entry serves every request to that path, whatever city it asks for.
    QHash<QString, 页面获取::应答> 应答表;
    // Every request in the order made, including those whose path had no answer, so a test can
    // count them with 次数 or read the query of the last one.
    QList<页面获取::请求> 请求;

    // The returned function captures this, so it stays valid only while this 假网络 lives at the same
    // address; 环境组 keeps the network and the environment that calls it together for that reason.
    页面获取::获取函数 函数()
    {
        return [this](const 页面获取::请求 &r) {
            // Recorded before the lookup, so a request that then throws still counts in 次数 and in
            // 请求.size().
            请求 << r;
            const auto it = 应答表.constFind(r.地址.path());
            // The thrown message is the request's 事项 followed by 失败：连接中断, which is why rows expect
            // texts such as 天气请求失败：连接中断.
            if (it == 应答表.constEnd())
                throw morvane::Failure(r.事项 + QStringLiteral("失败：连接中断"));
            // Returns a copy of the stored answer, so the same path can be asked any number of
            // times with the same result.
            return *it;
        };
    }
    // Compares the path exactly and ignores the query, so weather requests for different cities
    // all count under 天气路径.
    int 次数(const QString &路径) const
    {
        return int(std::count_if(请求.begin(), 请求.end(), [&](const auto &r) { return r.地址.path() == 路径; }));
    }
};

// The paths the news and weather steps request; tests key answers on these and count requests by
// them.
const QString 新闻路径 = QStringLiteral("/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html");
const QString 天气路径 = QStringLiteral("/jisuapi/weather");

// The demo answer for 龙岗's code, passed through 演示::今日答案, is the body a 200 weather answer carries
// in these tests; 演示字段 scans the same bytes for the fields a good refresh should leave.
QByteArray 演示天气()
{
    return 演示::今日答案(测试::读取(测试::源文件(QStringLiteral("data/demo/jisuapi/weather/101280606.json"))));
}

QByteArray 演示新闻()
{
    // The page of the usual shape, as the news channel sends it.
    return 测试::读取(测试::源文件(QStringLiteral("tests/fixtures/news_usual.html")));
}

// One 假网络, the pairs passed to 告知, and a 步骤环境 wired to both; news host, weather host and appkey
// are all set, so a source is unset only where a test clears it.
struct 环境组
{
    假网络 网络;
    // Each title and text passed to 告知, in order; tests read its size as whether a box was shown.
    QList<QPair<QString, QString>> 告知;
    步骤环境 环境;

    环境组()
    {
        环境.设定.news_host = QStringLiteral("news.example");
        环境.设定.weather_host = QStringLiteral("weather.example");
        环境.设定.weather_appkey = QStringLiteral("k1");
        // Both lambdas capture this, so a 环境组 must not be copied or moved once built; members are
        // built in declaration order, so 网络 exists before its function is handed to 环境.
        环境.获取 = 网络.函数();
        环境.告知 = [this](const QString &t, const QString &x) { 告知 << qMakePair(t, x); };
    }
};

// The weather of the demo answer, scanned.
天气页::天气字段 演示字段()
{
    // Only the fields of the scan are kept: the values a successful weather refresh of 龙岗 should
    // leave in 早报状态::天气.
    return 天气页::扫描(QString::fromUtf8(演示天气())).字段;
}

// Every weather field set to 文字.
天气页::天气字段 全是(const QString &文字)
{
    // Only the fields reachable through 按序字段 for indexes 0 to 项数-1 are set; updatetime is set
    // separately wherever a test needs it.
    天气页::天气字段 f;
    for (int i = 0; i < 天气页::项数; ++i)
        天气页::按序字段(f, i) = 文字;
    return f;
}

// Ages are in seconds: 天 is 86400, so 3 * 天 - 60 in the rows below is one minute short of three
// days.
const QString 北京编码 = QStringLiteral("101010100");
constexpr int 小时 = 3600;
constexpr int 天 = 24 * 小时;

// Knows only the two cities the tests use; any other name, such as 火星城, gets an empty code, and
// weatherRefresh expects 天气编码 to equal that empty code afterwards.
QString 编码(const QString &城市)
{
    return 城市 == u"龙岗" ? 龙岗编码 : 城市 == u"北京" ? 北京编码 : QString();
}

// Ten headlines "<字头>1".."<字头>10" with links of their own.
std::array<新闻条目, 早报状态::新闻条数> 十条(const QString &字头)
{
    // Each link holds 字头 and the zero-based index, so sets built with different 字头 never compare
    // equal, and a test can tell held, kept and fresh headlines apart. 十条("题")[0] has the title 题1
    // and index 0 in its link.
    std::array<新闻条目, 早报状态::新闻条数> entries;
    for (int i = 0; i < 早报状态::新闻条数; ++i)
        entries[size_t(i)] = {字头 + QString::number(i + 1),
                              QStringLiteral("https://n.example/%1/%2.html").arg(字头).arg(i)};
    return entries;
}

// Replaces "{held}" and "{kept}" by how the status line says those times.
QString 说明(QString 模板, const QDateTime &持有, const QDateTime &保留)
{
    // Uses the same 截至说明 and 未设置来源 as the code under test, so rows need not spell out times or the
    // data folder path; {unset news} and {unset weather} become the unset text for each source.
    return 模板.replace(QStringLiteral("{held}"), 上次数据::截至说明(持有, 平台::系统时间()))
        .replace(QStringLiteral("{kept}"), 上次数据::截至说明(保留, 平台::系统时间()))
        .replace(QStringLiteral("{unset news}"), 未设置来源(QStringLiteral("新闻"), 平台::数据文件夹()))
        .replace(QStringLiteral("{unset weather}"), 未设置来源(QStringLiteral("天气"), 平台::数据文件夹()));
}

// A text of exactly 长度 characters: 起头, then 单位 as often as it fits,
// then 'x' to the length.
QString 定长文字(const QString &起头, const QString &单位, int 长度)
{
    // Example: 定长文字("12", "ab", 5) appends ab once (4 characters), stops because a second ab would
    // make 6, and pads one x to give 12abx. A 起头 longer than 长度 is returned unchanged, and a
    // two-QChar unit such as a surrogate pair is only ever added whole.
    QString t = 起头;
    while (t.size() + 单位.size() <= 长度)
        t += 单位;
    while (t.size() < 长度)
        t += u'x';
    return t;
}

// A morning whose every source is fresh and complete at 现在: ten
// headlines, the demo weather of 龙岗 made an hour before, a saying.
早报状态 新鲜早报(const QDateTime &现在)
{
    // All three origins are 新鲜 at 现在 and updatetime is an hour earlier, within even cache_days 0,
    // so whatIsNotCompleteAndFresh's first row expects no reasons at all.
    早报状态 s;
    s.新闻 = 十条(QStringLiteral("题"));
    s.新闻来历 = {数据来历::类别::新鲜, 现在};
    s.天气 = 全是(QStringLiteral("值"));
    // Written in the yyyy-MM-dd HH:mm:ss form that the freshness check and 截至说明 read.
    s.天气.updatetime = 现在.addSecs(-小时).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    s.天气城市 = QStringLiteral("龙岗");
    s.天气编码 = 龙岗编码;
    s.天气来历 = {数据来历::类别::新鲜, 现在};
    // The trailing space is part of the saying, as startRunsTheStepsInOrder also expects of a
    // fetched one.
    s.每日一言 = QStringLiteral("千里之行，始于足下。 ");
    s.一言来历 = {数据来历::类别::新鲜, 现在};
    return s;
}

// A state whose weather is 龙岗's, every field "旧", of no known time.
早报状态 龙岗的旧天气()
{
    // No 天气来历 is set, so the origin stays default; tests compare every field with 全是(旧) to tell
    // whether a refresh changed any of them.
    早报状态 s;
    s.天气 = 全是(QStringLiteral("旧"));
    s.天气城市 = QStringLiteral("龙岗");
    s.天气编码 = 龙岗编码;
    return s;
}

} // namespace

// Each test function, and each data row, starts on an emptied data folder, so kept files and city
// tables never carry from one test to the next; a test that needs a kept file writes it itself
// through 上次数据::写入.
class MorningTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test function and before each row of a data-driven one.
    void init() { 测试::清空数据文件夹(); }

    void startRunsTheStepsInOrderWithOneNewsRequest()
    {
        环境组 e;
        e.网络.应答表[新闻路径] = {200, 演示新闻()};
        e.网络.应答表[天气路径] = {200, 演示天气()};
        早报状态 s;
        QList<启动步> steps;
        QList<bool> results;
        // The callback gets each step and whether it succeeded, in the order the steps run;
        // std::nullopt gives no city for this run.
        运行启动(s, e.环境, std::nullopt, [&](启动步 step, bool result) {
            steps << step;
            results << result;
        });
        QCOMPARE(steps, (QList<启动步>{启动步::载入城市, 启动步::获取链接, 启动步::获取标题, 启动步::刷新天气,
                                       启动步::抽取一言}));
        QCOMPARE(results, QList<bool>(5, true));
        // The links and titles steps together make one request for the news page, so the titles
        // come from the page the links step fetched.
        QCOMPARE(e.网络.次数(新闻路径), 1);
        // The state started empty, yet the weather is asked by 龙岗's code alone, with city and
        // cityid empty, and the appkey from the settings.
        QCOMPARE(e.网络.请求.last().地址.query(), QStringLiteral("city=&cityid=&citycode=101280606&appkey=k1"));
        QCOMPARE(e.网络.请求.last().事项, QStringLiteral("天气请求"));
        QVERIFY(!s.新闻[0].标题.isEmpty());
        QVERIFY(s.新闻[9].链接.endsWith(QStringLiteral("html")));
        QCOMPARE(s.天气, 演示字段());
        QCOMPARE(s.天气城市, QStringLiteral("龙岗"));
        QVERIFY(s.每日一言.endsWith(u' '));
        // A fully good start leaves no status message.
        QCOMPARE(s.状态消息, QStringList());
        for (const 数据来历 *origin : {&s.新闻来历, &s.天气来历, &s.一言来历})
            QCOMPARE(origin->类, 数据来历::类别::新鲜);
    }

    void failedNewsRequestIsSaidOnceAndTheRestRuns()
    {
        环境组 e;
        e.网络.应答表[天气路径] = {200, 演示天气()};
        早报状态 s;
        QList<bool> results;
        运行启动(s, e.环境, std::nullopt, [&](启动步, bool result) { results << result; });
        // links fail, the titles find no page (no second request), the rest runs
        QCOMPARE(results, (QList<bool>{true, false, false, true, true}));
        // Still one request for the news page: the titles step does not ask again after the links
        // step failed.
        QCOMPARE(e.网络.次数(新闻路径), 1);
        // The connection failure is said once, not once per news step, and the weather still
        // arrives.
        QCOMPARE(s.状态消息, QStringList{QStringLiteral("新闻请求失败：连接中断")});
        // With nothing held and no kept file, failed news ends with origin 无.
        QCOMPARE(s.新闻来历.类, 数据来历::类别::无);
        QCOMPARE(s.天气, 演示字段());
    }

    // The weather step puts the city table in place whatever the weather
    // host says (an empty one, one that is not host[:port]); then it says
    // why there is no weather, as ever, and asks nothing.
    void weatherStepProvisionsTheCityTable_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("message");
        // With no weather host the status line must hold the unset text; with a host carrying a
        // path no message is checked, only that nothing is requested.
        QTest::newRow("no weather host") << QString() << 测试::未设置来源(QStringLiteral("天气"));
        QTest::newRow("weather host with a path") << QStringLiteral("weather.example/x") << QString();
    }
    void weatherStepProvisionsTheCityTable()
    {
        QFETCH(QString, host);
        QFETCH(QString, message);
        环境组 e;
        e.环境.设定.weather_host = host;
        e.网络.应答表[新闻路径] = {200, 演示新闻()};
        早报状态 s;
        QMap<启动步, bool> there; // the city table, after each step
        QMap<启动步, bool> results;
        运行启动(s, e.环境, std::nullopt, [&](启动步 step, bool result) {
            // Checked after each step, so the map shows when the city table first appears on disk.
            there[step] = QFileInfo::exists(连接数据库::城市代码库路径());
            results[step] = result;
        });
        // Absent after the titles step and present after the weather step, so the weather step
        // puts the table in place even though the step then fails.
        QVERIFY(!there[启动步::获取标题]);
        QVERIFY(there[启动步::刷新天气]);
        QVERIFY(!results[启动步::刷新天气]);
        // In both rows the weather path is never requested.
        QCOMPARE(e.网络.次数(天气路径), 0);
        if (!message.isEmpty())
            QVERIFY2(s.状态消息.contains(message), qPrintable(s.状态消息.join(u'；')));
    }

    void startCalledOffRunsNoFurtherStep()
    {
        // Called off while the news page is asked for, as the window does
        // when it is closed during that request.
        环境组 e;
        bool calledOff = false;
        e.环境.已取消 = [&calledOff] { return calledOff; };
        // Wraps the network so that the first request, the news page, sets calledOff before its
        // answer returns; the answer still arrives, but every check after it sees 已取消 true.
        const auto network = e.环境.获取;
        e.环境.获取 = [&](const 页面获取::请求 &r) -> 页面获取::应答 {
            calledOff = true;
            return network(r);
        };
        e.网络.应答表[新闻路径] = {200, 演示新闻()};
        e.网络.应答表[天气路径] = {200, 演示天气()};
        早报状态 s;
        QList<启动步> steps;
        运行启动(s, e.环境, std::nullopt, [&](启动步 step, bool) { steps << step; });
        // Only 载入城市 and 获取链接 report back; the titles, weather and saying steps never run.
        QCOMPARE(steps, (QList<启动步>{启动步::载入城市, 启动步::获取链接}));
        // One request in all, so the weather path was never asked.
        QCOMPARE(e.网络.请求.size(), 1);
        // The page arrived, yet no title was taken from it.
        QVERIFY(s.新闻[0].标题.isEmpty());
        QVERIFY(s.每日一言.isEmpty());
    }

    void cityOfTheRunReplacesTheSavedOne()
    {
        环境组 e;
        e.网络.应答表[天气路径] = {200, 演示天气()};
        // Without a news host the one request is the weather's, and the only message is the unset
        // news text.
        e.环境.设定.news_host.clear();
        早报状态 s;
        // The city given for this run replaces the state's city, and the weather is asked by 北京's
        // code.
        运行启动(s, e.环境, QStringLiteral("北京"));
        QCOMPARE(s.城市, QStringLiteral("北京"));
        QVERIFY(e.网络.请求.last().地址.query().contains(QStringLiteral("citycode=101010100")));
        QCOMPARE(s.状态消息, QStringList{测试::未设置来源(QStringLiteral("新闻"))});
    }

    // A cut that fails: the fields cut before it take their new values, the
    // later ones keep this city's, 天气 is emptied after the box.
    void weatherCutFailsPartway_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QStringList>("said");

        const QByteArray demo = 演示天气();
        // The demo body cut just before its aqi key: the first 16 fields in 按序字段 order read before
        // the cut, no status message is said, and the failure shows only as the box.
        QTest::newRow("everything but aqi, cut off there")
            << demo.left(demo.indexOf(",\"aqi\"")) << 200 << 16 << QStringList();
        // Cut before windspeed: only the first field in 按序字段 order reads, and weather is emptied
        // after the box, so every field except weather keeps 旧.
        QTest::newRow("cut before the wind: 天气 alone, then emptied")
            << demo.left(demo.indexOf("\"windspeed\"")) << 200 << 1 << QStringList();
    }
    void weatherCutFailsPartway()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(int, cut);
        QFETCH(QStringList, said);

        环境组 e;
        e.网络.应答表[天气路径] = {status, answer};
        早报状态 s = 龙岗的旧天气();
        获取天气::刷新天气(s, e.环境);

        // The first cut fields take the demo values and the rest keep 旧; weather is then emptied
        // whether or not it was among those cut.
        天气页::天气字段 expected = 全是(QStringLiteral("旧"));
        for (int i = 0; i < cut; ++i)
            天气页::按序字段(expected, i) = 天气页::按序字段(演示字段(), i);
        expected.weather.reset();
        QCOMPARE(s.天气, expected);
        // Both cuts raise the same box with the same title and text, wherever the answer stops.
        QCOMPARE(e.告知, (QList<QPair<QString, QString>>{
                             {QStringLiteral("更新失败"), QStringLiteral("当前城市暂不支持查询")}}));
        QCOMPARE(s.状态消息, said);
    }

    // A well-formed answer is read by its structure: each caption from its
    // own field, what it lacks empty and named, the service's error words a
    // failed request (the box only when they are about the city), an error
    // page a failed request whatever it holds.
    void weatherAnswerByStructure_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("captions"); // 天气, 平均气温, 最高气温, 最低气温, 运动指数2, 穿衣指数2
        QTest::addColumn<QString>("failure"); // empty: none
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<bool>("box");

        const QByteArray demo = 演示天气();
        const QStringList demoCaptions{QStringLiteral("多云"),
                                       QStringLiteral("24℃"),
                                       QStringLiteral("27℃"),
                                       QStringLiteral("19℃"),
                                       演示字段().运动指数.detail.value_or(QString()),
                                       演示字段().穿衣指数.detail.value_or(QString())};
        // Wraps a result body in an envelope with status 0 and msg ok, so each row writes only the
        // fields it tests.
        const auto answer = [](const char *result) {
            return QByteArray(R"({"status":0,"msg":"ok","result":{)") + result + "}}";
        };
        // Closing the cut demo body with two braces makes it well formed: every checked caption
        // matches the demo and nothing is said missing, so aqi is not a field whose absence is
        // named.
        QTest::newRow("the demo answer closed before aqi")
            << demo.left(demo.indexOf(",\"aqi\"")) + "}}" << 200 << demoCaptions << QString() << QStringList() << false;
        // Only 空调指数 and 运动指数 are present; the message names the ivalue and detail of the other
        // three indexes in a fixed order, and 穿衣指数2 is empty.
        QTest::newRow("two index entries")
            << answer(R"("weather":"晴","temp":"17","temphigh":"24","templow":"14","winddirect":"北风",)"
                      R"("windspeed":"2","windpower":"1级","index":[{"iname":"空调指数","ivalue":"较少开启",)"
                      R"("detail":"舒适"},{"iname":"运动指数","ivalue":"适宜","detail":"可以运动"}],"aqi":{})")
            << 200 << QStringList{QStringLiteral("晴"),  QStringLiteral("17℃"),      QStringLiteral("24℃"),
                                  QStringLiteral("14℃"), QStringLiteral("可以运动"), QString()}
            << QString()
            << QStringList{QStringLiteral("天气回答中缺少 紫外线指数.ivalue、紫外线指数.detail、感冒指数.ivalue、"
                                          "感冒指数.detail、穿衣指数.ivalue、穿衣指数.detail")}
            << false;
        // templow appears only under daily[0].night, which the caption does not use: 最低气温 is empty
        // and templow is named first, before every index entry, as index is an empty array.
        QTest::newRow("templow only in the forecast")
            << answer(R"("weather":"晴","temp":"17","temphigh":"24","img":"1","winddirect":"北风","windspeed":"2",)"
                      R"("windpower":"1级","index":[],"daily":[{"night":{"weather":"小雨","templow":"14"}}])")
            << 200 << QStringList{QStringLiteral("晴"),
                                  QStringLiteral("17℃"),
                                  QStringLiteral("24℃"),
                                  QString(),
                                  QString(),
                                  QString()}
            << QString()
            << QStringList{QStringLiteral("天气回答中缺少 templow、空调指数.ivalue、空调指数.detail、运动指数.ivalue、"
                                          "运动指数.detail、紫外线指数.ivalue、紫外线指数.detail、感冒指数.ivalue、"
                                          "感冒指数.detail、穿衣指数.ivalue、穿衣指数.detail")}
            << false;
        // A status other than 0 fails the request with 天气服务回答, the status and the msg; status may
        // be a string, or a number as in the next row, and may come after result.
        QTest::newRow("no such key") << QByteArray(R"({"status":"101","msg":"APPKEY不存在","result":""})") << 200
                                     << QStringList() << QStringLiteral("天气服务回答 101：APPKEY不存在")
                                     << QStringList() << false;
        // 210 and 202 raise the box as well as failing the request; 101 fails without one.
        QTest::newRow("no data, status a number, result first")
            << QByteArray(R"({"result":"","status":210,"msg":"没有信息"})") << 200 << QStringList()
            << QStringLiteral("天气服务回答 210：没有信息") << QStringList() << true;
        QTest::newRow("city not found") << QByteArray(R"({"status":"202","msg":"城市不存在","result":""})") << 200
                                        << QStringList() << QStringLiteral("天气服务回答 202：城市不存在")
                                        << QStringList() << true;
        // A 500 fails although its body is the valid demo answer: the status alone decides, and no
        // field changes.
        QTest::newRow("500 with the demo answer")
            << demo << 500 << QStringList() << QStringLiteral("天气请求失败：服务器回答 500") << QStringList() << false;
        // An empty 404 gets its own wording, naming 龙岗.
        QTest::newRow("404, empty body") << QByteArray() << 404 << QStringList()
                                         << QStringLiteral("天气请求失败：服务没有“龙岗”的天气（回答 404）")
                                         << QStringList() << false;
    }
    void weatherAnswerByStructure()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QStringList, captions);
        QFETCH(QString, failure);
        QFETCH(QStringList, said);
        QFETCH(bool, box);

        环境组 e;
        e.网络.应答表[天气路径] = {status, answer};
        早报状态 s = 龙岗的旧天气();
        // 失败消息 gives the message the refresh failed with, or no value when it returns normally.
        const std::optional<QString> failed = 测试::失败消息([&] { 获取天气::刷新天气(s, e.环境); });
        QCOMPARE(failed.value_or(QString()), failure);
        if (failure.isEmpty()) {
            const auto all = 显示文字::天气标题(s.天气);
            // Indexes into 天气标题 in the captions column's order: 0 天气, 4 平均气温, 5 最高气温, 6 最低气温, 10
            // 运动指数2, 16 穿衣指数2.
            const QStringList got{all[0], all[4], all[5], all[6], all[10], all[16]};
            QCOMPARE(got, captions);
            QCOMPARE(s.天气来历.类, 数据来历::类别::新鲜);
        } else {
            QCOMPARE(s.天气, 全是(QStringLiteral("旧"))); // a failed request changes no field
        }
        // The box shows exactly when the row says so, whether or not the request failed.
        QCOMPARE(e.告知.isEmpty(), !box);
        QCOMPARE(s.状态消息, said);
    }

    void failedWeatherRequestChangesNoField()
    {
        环境组 e; // no answer: the request fails
        早报状态 s = 龙岗的旧天气();
        // With no answer for the weather path the network throws, and 刷新天气 lets the failure out
        // instead of turning it into a status message; no field changes and no box is shown.
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, 获取天气::刷新天气(s, e.环境));
        QCOMPARE(s.天气, 全是(QStringLiteral("旧")));
        QCOMPARE(e.告知.size(), 0);
    }

    void cityWithoutCodeAsksNothing()
    {
        环境组 e;
        早报状态 s;
        // 火星城 has no code, so the refresh stops before any request and raises one box.
        s.城市 = QStringLiteral("火星城");
        获取天气::刷新天气(s, e.环境);
        QCOMPARE(e.网络.请求.size(), 0);
        QCOMPARE(e.告知.size(), 1);
    }

    // Two names are one city when they have one code; without a code on
    // both sides, when the names are equal.
    void sameCity_data()
    {
        QTest::addColumn<QString>("heldCity");
        QTest::addColumn<QString>("heldCode");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("same");
        QTest::newRow("same code, other name") << "龙岗"
                                               << "101280606"
                                               << "龙岗区"
                                               << "101280606" << true;
        QTest::newRow("same name, other code") << "龙岗"
                                               << "101280606"
                                               << "龙岗"
                                               << "101010100" << false;
        QTest::newRow("no code now, same name") << "龙岗"
                                                << "101280606"
                                                << "龙岗"
                                                << "" << true;
        // A trailing space makes the names differ: without codes, names are compared exactly, not
        // trimmed.
        QTest::newRow("no code now, other name") << "龙岗"
                                                 << "101280606"
                                                 << "龙岗 "
                                                 << "" << false;
        // A code on one side only falls back to the names, so 龙岗 with no held code matches 龙岗 with
        // one.
        QTest::newRow("no code held, same name") << "龙岗"
                                                 << ""
                                                 << "龙岗"
                                                 << "101280606" << true;
        // An empty held name never matches, even when neither side has a code.
        QTest::newRow("nothing held") << ""
                                      << ""
                                      << "火星城"
                                      << "" << false;
    }
    void sameCity()
    {
        QFETCH(QString, heldCity);
        QFETCH(QString, heldCode);
        QFETCH(QString, city);
        QFETCH(QString, code);
        QFETCH(bool, same);
        早报状态 s;
        s.天气城市 = heldCity;
        s.天气编码 = heldCode;
        QCOMPARE(获取天气::同一城市(s, city, code), same);
    }

    // The weather of a refresh: the state's weather before (none, or of a
    // city with an age), the kept file, what the service does, and what
    // shows then under the city typed.
    void weatherRefresh_data()
    {
        QTest::addColumn<QString>("held"); // whose values the state holds ("在手" in every field)
        QTest::addColumn<int>("heldAge");  // seconds; -1: of no known time
        QTest::addColumn<QString>("kept"); // whose weather the kept file holds ("旧存" in every field)
        QTest::addColumn<int>("keptAge");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("service"); // fresh, fails, 500, 404, cut1 (天气 alone), no host
        QTest::addColumn<QString>("shown");   // new, held, kept, none, held but 天气
        QTest::addColumn<int>("origin");      // 数据来历::类别
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("box");

        // The origin column holds the enum as int so that the row lambda can take it as a plain
        // number.
        const int 新鲜 = int(数据来历::类别::新鲜), 旧存 = int(数据来历::类别::旧存), 无 = int(数据来历::类别::无);
        const QString failed = QStringLiteral("天气请求失败：连接中断");
        // Every C string is converted from UTF-8, so the Chinese names and cities reach the
        // columns intact.
        auto row = [](const char *name, const char *held, int heldAge, const char *kept, int keptAge, const char *city,
                      const char *service, const char *shown, int origin, const QString &status, bool box) {
            QTest::newRow(name) << QString::fromUtf8(held) << heldAge << QString::fromUtf8(kept) << keptAge
                                << QString::fromUtf8(city) << QString::fromUtf8(service) << QString::fromUtf8(shown)
                                << origin << status << box;
        };
        row("fresh answer", "龙岗", 小时, "龙岗", 小时, "龙岗", "fresh", "new", 新鲜, "", false);
        row("fresh answer after another city's", "北京", 小时, "", 0, "龙岗", "fresh", "new", 新鲜, "", false);
        // Same city, request failed: the held values an hour old stay, their origin turns 旧存 at
        // the held time, and the message adds that time.
        row("fails, same city: its values, said with their time", "龙岗", 小时, "", 0, "龙岗", "fails", "held", 旧存,
            failed + "；{held}", false);
        // Held two hours and kept one: the newer of the two is shown, with its own time.
        row("fails, same city, the kept ones newer", "龙岗", 2 * 小时, "龙岗", 小时, "龙岗", "fails", "kept", 旧存,
            failed + "；{kept}", false);
        // Held values with no time stay as they are, but their origin is 无 and the message gives
        // no time.
        row("fails, same city of no known time: as they are", "龙岗", -1, "", 0, "龙岗", "fails", "held", 无, failed,
            false);
        // The default cache_days here shows kept weather three days less a minute old and rejects
        // four days, so held values four days old are dropped.
        row("fails, same city older than cache_days", "龙岗", 4 * 天, "", 0, "龙岗", "fails", "none", 无, failed,
            false);
        // Another city's values are dropped even though fresh, and 龙岗's kept values, two hours
        // old, fill in.
        row("fails, another city's values go, this city's kept", "北京", 小时, "龙岗", 2 * 小时, "龙岗", "fails",
            "kept", 旧存, failed + "；{kept}", false);
        // Only 北京 is kept, so nothing can be shown for 龙岗.
        row("fails, another city's values go, only that city kept", "北京", 小时, "北京", 小时, "龙岗", "fails", "none",
            无, failed, false);
        row("fails, kept older than cache_days", "", 0, "龙岗", 4 * 天, "龙岗", "fails", "none", 无, failed, false);
        // 3 * 天 - 60 is 259,140 seconds, a minute inside three days, so the kept values are shown.
        row("fails, kept just within cache_days", "", 0, "龙岗", 3 * 天 - 60, "龙岗", "fails", "kept", 旧存,
            failed + "；{kept}", false);
        // An error page is a failed request whatever it holds: no box, the
        // same city's last good values.
        row("service fails (500), same city: its values, said with their time", "龙岗", 小时, "", 0, "龙岗", "500",
            "held", 旧存, "天气请求失败：服务器回答 500；{held}", false);
        // An error page drops another city's values just as a broken connection does.
        row("service fails (500), another city's values go", "北京", 小时, "", 0, "龙岗", "500", "none", 无,
            "天气请求失败：服务器回答 500", false);
        // A 404 with the same city keeps the held values an hour old; the kept values of the same
        // age lose to them.
        row("no weather for the code (404), same city: its values, said with their time", "龙岗", 小时, "龙岗", 小时,
            "龙岗", "404", "held", 旧存, "天气请求失败：服务没有“龙岗”的天气（回答 404）；{held}", false);
        row("404, another city's values go, this city's kept", "北京", 小时, "龙岗", 小时, "龙岗", "404", "kept", 旧存,
            "天气请求失败：服务没有“龙岗”的天气（回答 404）；{kept}", false);
        // The body ends before windspeed: the held 北京 values go, nothing is shown, and only the
        // box tells of it, with no status message.
        row("cut after 天气, another city's values: box, nothing shown", "北京", 小时, "", 0, "龙岗", "cut1", "none",
            无, "", true);
        // 火星城 has no code: no request, the box, and the reason in the status line; the kept 北京
        // weather is not shown for it.
        row("no code, another city's values: box, nothing shown, the reason said", "北京", 小时, "北京", 小时, "火星城",
            "fresh", "none", 无, "“火星城”不在城市表中", true);
        // With no weather host nothing is requested and even 龙岗's kept weather is not shown, only
        // the unset text.
        row("no weather host, another city's values go", "北京", 小时, "龙岗", 小时, "龙岗", "no host", "none", 无,
            "{unset weather}", false);
    }
    void weatherRefresh()
    {
        QFETCH(QString, held);
        QFETCH(int, heldAge);
        QFETCH(QString, kept);
        QFETCH(int, keptAge);
        QFETCH(QString, city);
        QFETCH(QString, service);
        QFETCH(QString, shown);
        QFETCH(int, origin);
        QFETCH(QString, status);
        QFETCH(bool, box);

        const QDateTime now = QDateTime::currentDateTime();
        // A heldAge of -1 gives an invalid time, so the held weather gets no 天气来历 at all.
        const QDateTime heldAt = heldAge < 0 ? QDateTime() : now.addSecs(-heldAge);
        const QDateTime keptAt = now.addSecs(-keptAge);
        早报状态 s;
        s.城市 = city;
        if (!held.isEmpty()) {
            s.天气 = 全是(QStringLiteral("在手"));
            s.天气城市 = held;
            // The held city's code follows from its name, so values held for 北京 carry 北京's code.
            s.天气编码 = 编码(held);
            if (heldAt.isValid())
                s.天气来历 = {数据来历::类别::新鲜, heldAt};
        }
        if (!kept.isEmpty()) {
            上次数据::内容 c;
            // The kept file holds one city under its code, written before the run so that the
            // weather step can find it.
            c.天气.insert(编码(kept), {kept, 全是(QStringLiteral("旧存")), keptAt});
            上次数据::写入(c, 平台::数据文件夹());
        }
        环境组 e;
        const QByteArray demo = 演示天气();
        // An HTML body under status 500, an empty 404, and a 200 body cut before windspeed, as the
        // rows name them.
        if (service == u"fresh")
            e.网络.应答表[天气路径] = {200, demo};
        else if (service == u"500")
            e.网络.应答表[天气路径] = {500, "<html>502</html>"};
        else if (service == u"404")
            e.网络.应答表[天气路径] = {404, {}};
        else if (service == u"cut1")
            e.网络.应答表[天气路径] = {200, demo.left(demo.indexOf("\"windspeed\""))};
        else if (service == u"no host")
            e.环境.设定.weather_host.clear();

        // 运行天气 returns whether the refresh succeeded rather than throwing, and fills in held or
        // kept values when it failed.
        运行天气(s, e.环境);

        天气页::天气字段 expected;
        if (shown == u"new")
            expected = 演示字段();
        else if (shown == u"held" || shown == u"held but 天气")
            expected = 全是(QStringLiteral("在手"));
        else if (shown == u"kept")
            expected = 全是(QStringLiteral("旧存"));
        if (shown == u"held but 天气")
            expected.weather.reset();
        QCOMPARE(s.天气, expected);
        // Whatever is shown, the weather is marked as the city typed, with that city's code, even
        // when it is empty.
        QCOMPARE(s.天气城市, city);
        QCOMPARE(s.天气编码, 编码(city));
        QCOMPARE(int(s.天气来历.类), origin);
        if (origin == int(数据来历::类别::旧存))
            QCOMPARE(s.天气来历.时间, shown == u"kept" ? keptAt : heldAt);
        QCOMPARE(s.状态消息.join(u'；'), 说明(status, heldAt, keptAt));
        QCOMPARE(e.告知.size(), box ? 1 : 0);
        // Only 龙岗 with a host set reaches the network: 火星城 has no code, and no host means no
        // request.
        QCOMPARE(e.网络.次数(天气路径), city == u"龙岗" && service != u"no host" ? 1 : 0);
    }

    // How a time from before is said: the day and the minute, the year when
    // it is not this one, and for the weather the answer's own time.
    void timesSaid_data()
    {
        QTest::addColumn<QDateTime>("fetched");
        QTest::addColumn<std::optional<QString>>("updatetime");
        QTest::addColumn<QString>("said");
        const QDateTime now = QDateTime::currentDateTime();
        // A morning of this year, so the year is left out; a year earlier brings it in. Seconds
        // are dropped: 07:31:59 is said as 07:31.
        const QDateTime morning(QDate(now.date().year(), 12, 12), QTime(7, 31, 59));
        QTest::newRow("this year") << morning << std::optional<QString>() << "数据截至 12-12 07:31";
        QTest::newRow("another year") << morning.addYears(-1) << std::optional<QString>()
                                      << QStringLiteral("数据截至 %1-12-12 07:31").arg(now.date().year() - 1);
        // An updatetime on the fetch's day is said by its time alone; one on the day before also
        // gets its month and day.
        QTest::newRow("made that day") << morning
                                       << std::optional<QString>(
                                              QStringLiteral("%1-12-12 07:30:00").arg(now.date().year()))
                                       << "数据截至 12-12 07:31（天气更新于 07:30）";
        QTest::newRow("made the day before")
            << morning << std::optional<QString>(QStringLiteral("%1-12-11 23:45:00").arg(now.date().year()))
            << "数据截至 12-12 07:31（天气更新于 12-11 23:45）";
        // An updatetime that does not read is left out, and only the fetch time is said.
        QTest::newRow("a time that does not read")
            << morning << std::optional<QString>(QStringLiteral("昨天")) << "数据截至 12-12 07:31";
    }
    void timesSaid()
    {
        QFETCH(QDateTime, fetched);
        QFETCH(std::optional<QString>, updatetime);
        QFETCH(QString, said);
        早报状态 s;
        s.天气.updatetime = updatetime;
        s.天气来历 = {数据来历::类别::旧存, fetched};
        // With no updatetime the weather's wording and the general one agree, which the next check
        // asserts.
        QCOMPARE(获取天气::截至说明(s, 平台::系统时间()), said);
        if (!updatetime)
            QCOMPARE(上次数据::截至说明(fetched, 平台::系统时间()), said);
    }

    // The news of a refresh: the page, the state's headlines before and the
    // kept ones, and what shows then (titles with their links).
    void newsRefresh_data()
    {
        QTest::addColumn<QString>("page");  // ok, fails, 500 (an error page), junk, not set
        QTest::addColumn<int>("heldAge");   // -1: none
        QTest::addColumn<int>("keptAge");   // -1: none; below: ahead of the clock
        QTest::addColumn<QString>("shown"); // page, held, kept, none
        QTest::addColumn<QString>("status");

        const QString failed = QStringLiteral("新闻请求失败：连接中断");
        QTest::newRow("page") << "ok" << 小时 << 2 * 小时 << "page"
                              << "";
        QTest::newRow("fails, nothing before") << "fails" << -1 << -1 << "none" << failed;
        // Kept news five days old is still shown, though in the weather rows four days is too old.
        QTest::newRow("fails, kept of days ago") << "fails" << -1 << 5 * 天 << "kept" << failed + "；{kept}";
        QTest::newRow("fails, held newer than kept") << "fails" << 小时 << 2 * 小时 << "held" << failed + "；{held}";
        QTest::newRow("fails, kept newer than held") << "fails" << 2 * 小时 << 小时 << "kept" << failed + "；{kept}";
        // An error page counts as a failed request, and the kept news fills in with its time.
        QTest::newRow("error page") << "500" << -1 << 小时 << "kept"
                                    << "新闻请求失败：服务器回答 500；{kept}";
        // A 200 page of 5000 x bytes holds no news; that is said as its own message, not as a
        // failed request.
        QTest::newRow("junk, nothing before") << "junk" << -1 << -1 << "none"
                                              << "新闻页面中没有新闻";
        // After junk the held headlines stay, marked 旧存 at their own time.
        QTest::newRow("junk after held ones") << "junk" << 小时 << -1 << "held"
                                              << "新闻页面中没有新闻；{held}";
        // With the news unset nothing is requested and kept news is not shown.
        QTest::newRow("not set: nothing kept is shown") << "not set" << -1 << 小时 << "none"
                                                        << "{unset news}";
        // A kept time ahead of the clock has no age: never shown, unless
        // within the clocks' skew.
        QTest::newRow("fails, kept dated a day ahead: not shown") << "fails" << -1 << -天 << "none" << failed;
        // Held headlines an hour old are shown when the kept ones, dated a day ahead, cannot be.
        QTest::newRow("fails, kept dated a day ahead, held ones: the held")
            << "fails" << 小时 << -天 << "held" << failed + "；{held}";
        // Sixty seconds ahead lies within the clocks' skew, so the kept news counts as shown.
        QTest::newRow("fails, kept a minute ahead (the clocks' skew): shown")
            << "fails" << -1 << -60 << "kept" << failed + "；{kept}";
    }
    void newsRefresh()
    {
        QFETCH(QString, page);
        QFETCH(int, heldAge);
        QFETCH(int, keptAge);
        QFETCH(QString, shown);
        QFETCH(QString, status);

        const QDateTime now = QDateTime::currentDateTime();
        // An age of -1 puts the time a second ahead, but that time is used only for the held and
        // kept values the guards below let in.
        const QDateTime heldAt = now.addSecs(-heldAge), keptAt = now.addSecs(-keptAge);
        早报状态 s;
        // Held news is set only for an age of 0 or more, so -1 means none.
        if (heldAge >= 0) {
            s.新闻 = 十条(QStringLiteral("在手"));
            s.新闻来历 = {数据来历::类别::新鲜, heldAt};
        }
        // Only -1 means none here, because negative kept ages such as -天 and -60 are rows of their
        // own, dated ahead of the clock.
        if (keptAge != -1) {
            上次数据::内容 c;
            c.新闻 = 上次数据::新闻记录{十条(QStringLiteral("旧存")), keptAt};
            上次数据::写入(c, 平台::数据文件夹());
        }
        环境组 e;
        e.网络.应答表[天气路径] = {200, 演示天气()};
        // The weather always answers, so in every row only the news varies.
        if (page == u"ok")
            e.网络.应答表[新闻路径] = {200, 演示新闻()};
        else if (page == u"500")
            e.网络.应答表[新闻路径] = {500, "<html>500</html>"};
        else if (page == u"junk")
            e.网络.应答表[新闻路径] = {200, QByteArray(5000, 'x')};
        else if (page == u"not set")
            e.环境.设定.news_host.clear();

        // A whole refresh: news, then weather.
        运行刷新(s, e.环境);

        QCOMPARE(e.网络.次数(新闻路径), page == u"not set" ? 0 : 1);
        if (shown == u"page") {
            // Compared with the first title that 新闻页::标题扫描 finds on the same page, so the check
            // does not depend on the fixture's wording.
            QCOMPARE(s.新闻[0].标题, 新闻页::标题扫描(QString::fromUtf8(演示新闻())).标题.value(0));
            QCOMPARE(s.新闻来历.类, 数据来历::类别::新鲜);
        } else if (shown == u"none") {
            // All ten entries default and origin 无.
            QCOMPARE(s.新闻, (std::array<新闻条目, 早报状态::新闻条数>{}));
            QCOMPARE(s.新闻来历.类, 数据来历::类别::无);
        } else {
            QCOMPARE(s.新闻, 十条(shown == u"held" ? QStringLiteral("在手") : QStringLiteral("旧存")));
            // Shown old news is 旧存 with the time of the held or kept headlines it came from.
            QCOMPARE(s.新闻来历, (数据来历{数据来历::类别::旧存, shown == u"held" ? heldAt : keptAt}));
        }
        QCOMPARE(s.状态消息.join(u'；'), 说明(status, heldAt, keptAt));
    }

    // A start after a good one with every source down: each shows its last
    // good values, said with their time, and the report carries them.
    void startWithEverySourceDownAfterAGoodOne()
    {
        早报状态 good;
        {
            环境组 e;
            e.网络.应答表[新闻路径] = {200, 演示新闻()};
            e.网络.应答表[天气路径] = {200, 演示天气()};
            // The good start writes the kept file as it ends, as the check below asserts.
            运行启动(good, e.环境);
            QCOMPARE(good.状态消息, QStringList());
        }
        QVERIFY(QFile::exists(上次数据::文件路径()));
        // the sayings database broken, no answer from the network
        测试::写入(获取一言::名言库路径(), "broken");
        // A new 环境组 has an empty answer table, so every request fails as a broken connection.
        环境组 e;
        早报状态 s;
        运行启动(s, e.环境);

        QCOMPARE(s.新闻, good.新闻);
        QCOMPARE(s.天气, good.天气);
        QCOMPARE(s.每日一言, good.每日一言);
        QCOMPARE(s.新闻来历, (数据来历{数据来历::类别::旧存, good.新闻来历.时间}));
        QCOMPARE(s.天气来历, (数据来历{数据来历::类别::旧存, good.天气来历.时间}));
        QCOMPARE(s.一言来历, (数据来历{数据来历::类别::旧存, good.一言来历.时间}));
        // One message per source, in the order news, weather, saying, each ending with its data
        // time.
        QCOMPARE(s.状态消息.size(), 3);
        QCOMPARE(s.状态消息[0],
                 QStringLiteral("新闻请求失败：连接中断；") + 上次数据::截至说明(good.新闻来历.时间, 平台::系统时间()));
        QCOMPARE(s.状态消息[1],
                 QStringLiteral("天气请求失败：连接中断；") + 获取天气::截至说明(good, 平台::系统时间()));
        QVERIFY2(s.状态消息[2].startsWith(QStringLiteral("每日一言：")), qPrintable(s.状态消息[2]));
        QVERIFY2(s.状态消息[2].endsWith(QStringLiteral("；")
                                        + 上次数据::截至说明(good.一言来历.时间, 平台::系统时间())),
                 qPrintable(s.状态消息[2]));
        // the same report, but for line 1, which says the age of each
        const QString today = QStringLiteral("2025/3/14");
        const QDateTime now = 平台::系统时间();
        // Both reports are built with the same date text and the same now, so they differ only by
        // what each state holds.
        const QStringList kept = 生成早报::早报行(s, 生成早报::种类::链接, today, now);
        const QStringList fresh = 生成早报::早报行(good, 生成早报::种类::链接, today, now);
        // Past the first line the reports are equal: kept values print just as fresh ones do.
        QCOMPARE(kept.mid(1), fresh.mid(1));
        QCOMPARE(fresh[0], today + QStringLiteral(" 早报"));
        // The kept report's first line names each source's data time through 时刻文字, all measured
        // from the same now.
        QCOMPARE(kept[0],
                 QStringLiteral("%1 早报（新闻截至 %2，天气截至 %3，每日一言截至 %4）")
                     .arg(today, 生成早报::时刻文字(good.新闻来历.时间, now),
                          生成早报::时刻文字(good.天气来历.时间, now), 生成早报::时刻文字(good.一言来历.时间, now)));
    }

    // What a good start keeps: its fresh values, and no setting.
    void keptFileHoldsTheFreshValuesOnly()
    {
        环境组 e;
        // A key that appears in no other text of the state, so finding its bytes in the file would
        // mean the setting had been written.
        const QString key = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
        e.环境.设定.weather_appkey = key;
        e.网络.应答表[新闻路径] = {200, 演示新闻()};
        e.网络.应答表[天气路径] = {200, 演示天气()};
        早报状态 s;
        运行启动(s, e.环境);

        const QByteArray bytes = 测试::读取(上次数据::文件路径());
        const auto kept = 上次数据::解码(bytes);
        QVERIFY(kept);
        QCOMPARE(kept->新闻, (上次数据::新闻记录{s.新闻, s.新闻来历.时间}));
        // Only the city fetched is kept: one key, 龙岗's code.
        QCOMPARE(kept->天气.keys(), QStringList{龙岗编码});
        QCOMPARE(kept->天气[龙岗编码], (上次数据::天气记录{QStringLiteral("龙岗"), 演示字段(), s.天气来历.时间}));
        QVERIFY(kept->天气[龙岗编码].字段.updatetime);
        QCOMPARE(kept->一言, (上次数据::一言记录{s.每日一言, s.一言来历.时间}));
        // Neither the key nor either host appears anywhere in the bytes written.
        for (const QString &secret : {key, e.环境.设定.news_host, e.环境.设定.weather_host})
            QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(secret));

        // Nothing fresh: the file stays as it is, byte for byte.
        const QDateTime written = QFileInfo(上次数据::文件路径()).lastModified();
        // Both hosts cleared and the sayings database broken, so the second start gets nothing 新鲜.
        环境组 down;
        down.环境.设定.news_host.clear();
        down.环境.设定.weather_host.clear();
        测试::写入(获取一言::名言库路径(), "broken");
        早报状态 next;
        运行启动(next, down.环境);
        // The same bytes and the same modification time: with nothing fresh, the file is not
        // written at all.
        QCOMPARE(测试::读取(上次数据::文件路径()), bytes);
        QCOMPARE(QFileInfo(上次数据::文件路径()).lastModified(), written);
    }

    void keptFileRoundTrips()
    {
        上次数据::内容 c;
        // Titles with quotes, a backslash and a trailing space, and a time with milliseconds, must
        // come back exactly.
        c.新闻 = 上次数据::新闻记录{十条(QStringLiteral("标题 \"引号\" \\ ")),
                                    QDateTime(QDate(2025, 12, 12), QTime(7, 31, 5, 123))};
        c.新闻->条目[3].链接.clear(); // a video: no link
        天气页::天气字段 partly = 演示字段();
        // 北京's weather lacks windpower and updatetime; absent fields must come back absent, not
        // empty.
        partly.windpower.reset();
        partly.updatetime.reset();
        c.天气.insert(龙岗编码, {QStringLiteral("龙岗"), 演示字段(), QDateTime::currentDateTime()});
        c.天气.insert(北京编码, {QStringLiteral("北京"), partly, QDateTime::currentDateTime().addDays(-1)});
        c.一言 = 上次数据::一言记录{QStringLiteral("千里之行，始于足下。 "), QDateTime::currentDateTime()};
        QCOMPARE(上次数据::解码(上次数据::编码(c)), std::optional(c));
        // Empty content encodes and decodes to empty content, not to no value.
        QCOMPARE(上次数据::解码(上次数据::编码({})), std::optional(上次数据::内容{}));
    }

    // A file of the first format, the weather under the window's label
    // names, is read as it was and written again under the answer's names
    // at the end of the next action, fresh values or not.
    void keptFileOfTheFirstFormatIsRewritten()
    {
        // A UTC time with milliseconds an hour ago, recent enough that the rewrite below keeps
        // 龙岗's weather.
        const QString fetched = 平台::系统时间().addSecs(-小时).toOffsetFromUtc(0).toString(Qt::ISODateWithMs);
        const QByteArray first = QStringLiteral(R"({"格式": 1, "天气": {"101280606": {"城市": "龙岗",
            "时间": "%1", "字段": {"天气": "多云", "风向": "东南风",
            "平均气温": "24", "空调指数1": "较少开启", "空调指数2": "体感舒适。", "穿衣指数2": "长袖衬衫。",
            "updatetime": "2025-12-12 07:30:00"}}}})")
                                     .arg(fetched)
                                     .toUtf8();
        const auto read = 上次数据::解码(first);
        QVERIFY(read);
        // 旧格式 marks content read from format 1; a test further on shows that it alone makes a
        // write happen when nothing is fresh.
        QVERIFY(read->旧格式);
        // The label names map to the answer's names: 天气 to weather, 风向 to winddirect, 平均气温 to
        // temp, 空调指数1 and 2 to ivalue and detail; with no 穿衣指数1 in the file, 穿衣指数.ivalue stays
        // absent.
        const 天气页::天气字段 fields = read->天气.value(龙岗编码).字段;
        QCOMPARE(fields.weather, std::optional(QStringLiteral("多云")));
        QCOMPARE(fields.winddirect, std::optional(QStringLiteral("东南风")));
        QCOMPARE(fields.temp, std::optional(QStringLiteral("24")));
        QCOMPARE(fields.空调指数.ivalue, std::optional(QStringLiteral("较少开启")));
        QCOMPARE(fields.空调指数.detail, std::optional(QStringLiteral("体感舒适。")));
        QCOMPARE(fields.穿衣指数.detail, std::optional(QStringLiteral("长袖衬衫。")));
        QCOMPARE(fields.穿衣指数.ivalue, std::nullopt);
        QCOMPARE(fields.updatetime, std::optional(QStringLiteral("2025-12-12 07:30:00")));

        测试::写入(上次数据::文件路径(), first);
        环境组 e;
        早报状态 nothingFresh;
        // The write at the end of an action, given a state with nothing fresh; it rewrites anyway
        // because the content came from format 1.
        记下上次数据(nothingFresh, e.环境);
        const QByteArray again = 测试::读取(上次数据::文件路径());
        const QJsonObject root = QJsonDocument::fromJson(again).object();
        // The rewrite is format 2: winddirect by the answer's name, the index nested as an object,
        // and no old label key left.
        QCOMPARE(root[u"格式"].toInt(), 2);
        const QJsonObject kept = root[u"天气"][龙岗编码][u"字段"].toObject();
        QCOMPARE(kept[u"winddirect"].toString(), QStringLiteral("东南风"));
        QCOMPARE(kept[u"index"][u"空调指数"][u"detail"].toString(), QStringLiteral("体感舒适。"));
        QVERIFY(!again.contains("空调指数1"));
        上次数据::内容 expected = *read;
        expected.旧格式 = false;
        // Reading the rewrite back gives the first read's content, no longer flagged 旧格式.
        QCOMPARE(上次数据::解码(again), std::optional(expected));
    }

    // Anything but a whole file of ours is none at all.
    void damagedKeptFileIsNone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        上次数据::内容 c;
        c.新闻 = 上次数据::新闻记录{十条(QStringLiteral("甲")), QDateTime::currentDateTime()};
        c.天气.insert(龙岗编码, {QStringLiteral("龙岗"), 演示字段(), QDateTime::currentDateTime()});
        c.一言 = 上次数据::一言记录{QStringLiteral("言"), QDateTime::currentDateTime()};
        // A good file, checked to decode, from which each row below changes exactly one part.
        const QByteArray good = 上次数据::编码(c);
        QVERIFY(上次数据::解码(good));
        // The good file with one part changed.
        using 改动 = std::function<void(QJsonObject &)>;
        // Parses the good bytes, applies one edit to the root and writes them out again, so
        // everything but the edit stays valid.
        const auto changed = [&](const 改动 &change) {
            QJsonObject root = QJsonDocument::fromJson(good).object();
            change(root);
            return QJsonDocument(root).toJson();
        };
        // An object inside another, changed.
        const auto inside = [](QJsonObject &outer, const QString &key, const 改动 &change) {
            // toObject returns a copy, so the nested object is edited and then stored back under
            // its key.
            QJsonObject o = outer[key].toObject();
            change(o);
            outer[key] = o;
        };
        // With an undefined value the last headline goes, leaving nine; otherwise the first
        // headline becomes the given title with an empty link.
        const auto headline1 = [&](const QJsonValue &value) {
            // Captures inside by reference; this is sound because changed runs the edit at once,
            // while the data function is still running.
            return [&inside, value](QJsonObject &root) {
                inside(root, QStringLiteral("新闻"), [&](QJsonObject &news) {
                    QJsonArray list = news[u"条目"].toArray();
                    if (value.isUndefined())
                        list.removeLast();
                    else
                        list[0] = QJsonObject{{QStringLiteral("标题"), value}, {QStringLiteral("链接"), QString()}};
                    news[u"条目"] = list;
                });
            };
        };
        // Sets one field of 龙岗's kept weather, reached through 天气, then the code, then 字段.
        const auto weatherField = [&](const QString &name, const QJsonValue &value) {
            return [&inside, name, value](QJsonObject &root) {
                inside(root, QStringLiteral("天气"), [&](QJsonObject &cities) {
                    inside(cities, 龙岗编码, [&](QJsonObject &city) {
                        inside(city, QStringLiteral("字段"), [&](QJsonObject &fields) { fields[name] = value; });
                    });
                });
            };
        };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut in half") << good.left(good.size() / 2);
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("another format") << changed([](QJsonObject &root) { root[u"格式"] = 99; });
        QTest::newRow("no format") << changed([](QJsonObject &root) { root.remove(u"格式"); });
        // Nine headlines make the whole file none: a news record holds exactly 早报状态::新闻条数 entries.
        QTest::newRow("nine headlines") << changed(headline1(QJsonValue(QJsonValue::Undefined)));
        QTest::newRow("a number for a title") << changed(headline1(1));
        QTest::newRow("a time that is none") << changed([&](QJsonObject &root) {
            inside(root, QStringLiteral("新闻"), [](QJsonObject &news) { news[u"时间"] = QStringLiteral("昨天"); });
        });
        // An unknown weather field, here one named appkey, rejects the whole file rather than
        // being skipped.
        QTest::newRow("a field the weather has not")
            << changed(weatherField(QStringLiteral("appkey"), QStringLiteral("x")));
        QTest::newRow("a weather field not text") << changed(weatherField(QStringLiteral("winddirect"), QJsonArray{1}));
        // 龙岗's entry is moved under an empty key, which rejects the file.
        QTest::newRow("an empty city code") << changed([&](QJsonObject &root) {
            inside(root, QStringLiteral("天气"),
                   [](QJsonObject &cities) { cities[QString()] = cities.take(龙岗编码); });
        });
        QTest::newRow("a saying that is none") << changed([](QJsonObject &root) { root[u"一言"] = QJsonValue::Null; });
        QTest::newRow("NUL bytes") << QByteArray(64, '\0');
    }
    void damagedKeptFileIsNone()
    {
        QFETCH(QByteArray, bytes);
        // Decoding gives no value, and reading the same bytes from disk gives empty content
        // instead of failing.
        QCOMPARE(上次数据::解码(bytes), std::nullopt);
        测试::写入(上次数据::文件路径(), bytes);
        QCOMPARE(上次数据::读取(平台::数据文件夹()), 上次数据::内容{});
    }

    // A file in the way that is not a regular file, or too big to be ours:
    // none, at once (a pipe is not waited on), and the next success replaces a
    // damaged file.
    void keptFileThatCannotBeOurs_data()
    {
        QTest::addColumn<QString>("made");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to /dev/zero") << "link to /dev/zero";
        QTest::newRow("folder") << "folder";
        QTest::newRow("2 MiB") << "big";
        QTest::newRow("junk") << "junk";
    }
    void keptFileThatCannotBeOurs()
    {
        QFETCH(QString, made);
        QVERIFY(QDir().mkpath(平台::数据文件夹()));
        // 2 << 20 is 2,097,152 bytes of x inside otherwise valid JSON; the other kinds are made by
        // 造特殊文件 at the kept file's path.
        if (made == u"big")
            测试::写入(上次数据::文件路径(), "{\"格式\": 1, \"x\": \"" + QByteArray(2 << 20, 'x') + "\"}");
        else if (made == u"junk")
            测试::写入(上次数据::文件路径(), "\x89PNG junk");
        else
            QVERIFY(测试::造特殊文件(上次数据::文件路径(), made));
        // The read must end within five seconds: opening a pipe with no writer, or reading
        // /dev/zero, could otherwise hold it.
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(上次数据::读取(平台::数据文件夹()), 上次数据::内容{});
        QVERIFY(clock.elapsed() < 5000);

        环境组 e;
        e.网络.应答表[新闻路径] = {200, 演示新闻()};
        e.网络.应答表[天气路径] = {200, 演示天气()};
        早报状态 s;
        运行启动(s, e.环境);
        // Big and junk files are regular files: the next good start replaces them and says nothing
        // about it.
        if (made == u"big" || made == u"junk") {
            QVERIFY(上次数据::读取(平台::数据文件夹()).新闻);
            QCOMPARE(s.状态消息, QStringList());
        } else {
            // never replaced: said like any write that is refused
            QCOMPARE(s.状态消息.size(), 1);
            // The message names the kept file, 上次数据.json.
            QVERIFY2(s.状态消息[0].contains(QStringLiteral("上次数据.json")), qPrintable(s.状态消息[0]));
        }
    }

    // What a merge keeps: the fresh values; weather of other cities while it
    // is young enough to be shown, the newest 天气城市数 of them.
    void mergeKeepsWhatCanBeShown()
    {
        const QDateTime now = QDateTime::currentDateTime();
        上次数据::内容 c;
        // Twelve cities with codes 900 to 911, one to twelve hours old; arg pads i to two digits,
        // so i = 3 gives 903.
        for (int i = 0; i < 12; ++i)
            c.天气.insert(QStringLiteral("9%1").arg(i, 2, 10, QLatin1Char('0')),
                          {QStringLiteral("城%1").arg(i), 全是(QStringLiteral("值")), now.addSecs(-(i + 1) * 小时)});
        // A city four days old, beyond cache_days 3.
        c.天气.insert(QStringLiteral("800"),
                      {QStringLiteral("老城"), 全是(QStringLiteral("值")), now.addSecs(-4 * 天)});
        早报状态 s; // nothing fresh
        // 并入 returns whether it changed the content: 800 goes as too old, and of the rest the
        // newest 天气城市数 stay, so 900 stays and 911 goes.
        QVERIFY(上次数据::并入(c, s, 3, now));
        QCOMPARE(c.天气.size(), 上次数据::天气城市数);
        QVERIFY(!c.天气.contains(QStringLiteral("800")));
        QVERIFY(c.天气.contains(QStringLiteral("900")));
        QVERIFY(!c.天气.contains(QStringLiteral("911")));
        // A second merge of the same state changes nothing and returns false.
        QVERIFY(!上次数据::并入(c, s, 3, now)); // nothing changes a second time

        // fresh weather stays even with cache_days 0; the others go
        s.天气 = 演示字段();
        s.天气城市 = QStringLiteral("龙岗");
        s.天气编码 = 龙岗编码;
        s.天气来历 = {数据来历::类别::新鲜, now.addSecs(-1)};
        // cache_days 0 drops every city but the one fresh in the state.
        QVERIFY(上次数据::并入(c, s, 0, now));
        QCOMPARE(c.天气.keys(), QStringList{龙岗编码});
        // the weather of no code, news without a headline: not kept
        s.天气编码.clear();
        s.新闻来历 = {数据来历::类别::新鲜, now};
        上次数据::内容 none;
        QVERIFY(!上次数据::并入(none, s, 3, now));
    }

    // The city just fetched always stays. Beside it, weather of a time
    // ahead of the clock (beyond its skew) goes first, as it can never be
    // shown, then the oldest beyond 天气城市数.
    void mergeMakesRoomForTheFreshCity_data()
    {
        QTest::addColumn<qint64>("ahead"); // seconds the newest of eight others is ahead; each next a second older
        QTest::addColumn<int>("cacheDays");
        QTest::addColumn<int>("others"); // how many of the others stay: the newest ones
        const QDateTime now(QDate(2026, 3, 14), QTime(7, 30));
        const qint64 to2099 = now.secsTo(QDateTime(QDate(2099, 1, 1), QTime(0, 0)));
        // to2099 is the number of seconds from the fixed clock to a time decades ahead of it.
        QTest::newRow("eight cities dated 2099: all go") << to2099 << 3 << 0;
        QTest::newRow("eight cities dated 2099, cache_days 0: all go") << to2099 << 0 << 0;
        QTest::newRow("eight cities a day ahead: all go") << qint64(天) << 3 << 0;
        // Each of the others lies beyond the skew: the newest by 时钟误差秒 + 天气城市数 seconds, the oldest
        // by 时钟误差秒 + 1, so none can ever be shown.
        QTest::newRow("eight cities each beyond the skew: all go")
            << qint64(上次数据::时钟误差秒 + 上次数据::天气城市数) << 3 << 0;
        // The newest exactly at the skew and the rest inside it: all can be shown, so only the
        // oldest goes to make room for 龙岗.
        QTest::newRow("eight cities within the skew: the oldest of them goes")
            << qint64(上次数据::时钟误差秒) << 3 << 上次数据::天气城市数 - 1;
        // A negative ahead is an age: an hour old, and each next one a second older.
        QTest::newRow("eight cities an hour old: the oldest goes") << qint64(-小时) << 3 << 上次数据::天气城市数 - 1;
        // cache_days 0 drops every city not fetched now, whatever its age.
        QTest::newRow("eight cities an hour old, cache_days 0: all go") << qint64(-小时) << 0 << 0;
    }
    void mergeMakesRoomForTheFreshCity()
    {
        QFETCH(qint64, ahead);
        QFETCH(int, cacheDays);
        QFETCH(int, others);
        const QDateTime now(QDate(2026, 3, 14), QTime(7, 30));
        上次数据::内容 c;
        QStringList newestFirst;
        for (int i = 0; i < 上次数据::天气城市数; ++i) {
            const QString code = QStringLiteral("90%1").arg(i);
            // City 0 is the newest; each next one is a second older, at now.addSecs(ahead - i).
            c.天气.insert(code, {QStringLiteral("城%1").arg(i), 全是(QStringLiteral("值")), now.addSecs(ahead - i)});
            newestFirst << code;
        }
        // 龙岗 fetched now, and ahead of every other in the file's order
        早报状态 s = 新鲜早报(now);
        QVERIFY(上次数据::并入(c, s, cacheDays, now));

        // The newest others plus 龙岗, sorted, since the keys come back in sorted order.
        QStringList expected = newestFirst.mid(0, others) << 龙岗编码;
        expected.sort();
        QCOMPARE(c.天气.keys(), expected);
        // 龙岗's kept time is its fetch time, now.
        QCOMPARE(c.天气[龙岗编码].时间, now);
        // and so it reads back
        上次数据::写入(c, 平台::数据文件夹());
        QCOMPARE(上次数据::读取(平台::数据文件夹()).天气.keys(), expected);
    }

    // Kept weather of the same city when the request fails: shown up to
    // exactly cache_days old, never with cache_days 0, and never when its
    // time is ahead of the clock beyond its skew.
    void keptWeatherAge_data()
    {
        QTest::addColumn<int>("cacheDays");
        QTest::addColumn<qint64>("age"); // seconds before now; below 0: ahead of it
        QTest::addColumn<bool>("shown");
        const QDateTime now(QDate(2026, 3, 14), QTime(7, 30));
        const qint64 to2099 = now.secsTo(QDateTime(QDate(2099, 1, 1), QTime(0, 0)));
        // The bound is inclusive: exactly 3 * 天 seconds old is shown, and one second more is not.
        QTest::newRow("exactly cache_days old: shown") << 3 << qint64(3 * 天) << true;
        QTest::newRow("cache_days and a second: not shown") << 3 << qint64(3 * 天 + 1) << false;
        QTest::newRow("cache_days 1, exactly a day: shown") << 1 << qint64(天) << true;
        QTest::newRow("cache_days 0, a second old: not shown") << 0 << qint64(1) << false;
        // With cache_days 0 no kept weather is shown, even of this very second.
        QTest::newRow("cache_days 0, of this very second: not shown") << 0 << qint64(0) << false;
        QTest::newRow("a minute ahead, within the clocks' skew: shown") << 3 << qint64(-60) << true;
        // Exactly 时钟误差秒 ahead is shown; one second beyond that is not.
        QTest::newRow("exactly the skew ahead: shown") << 3 << qint64(-上次数据::时钟误差秒) << true;
        QTest::newRow("a second beyond the skew: not shown") << 3 << qint64(-上次数据::时钟误差秒 - 1) << false;
        QTest::newRow("dated 2099: not shown") << 3 << -to2099 << false;
        QTest::newRow("dated 2099, cache_days 0: not shown") << 0 << -to2099 << false;
    }
    void keptWeatherAge()
    {
        QFETCH(int, cacheDays);
        QFETCH(qint64, age);
        QFETCH(bool, shown);
        const QDateTime now(QDate(2026, 3, 14), QTime(7, 30));
        上次数据::内容 c;
        c.天气.insert(龙岗编码, {QStringLiteral("龙岗"), 全是(QStringLiteral("旧存")), now.addSecs(-age)});
        上次数据::写入(c, 平台::数据文件夹());

        环境组 e; // the weather request fails
        // The fixed clock goes into the environment, so ages are measured from it and not from the
        // system time.
        e.环境.时钟 = [now] { return now; };
        e.环境.设定.cache_days = cacheDays;
        早报状态 s;
        // 运行天气 returns false for the failed request whether or not kept values fill in.
        QVERIFY(!运行天气(s, e.环境));

        const QString failed = QStringLiteral("天气请求失败：连接中断");
        if (shown) {
            QCOMPARE(s.天气, 全是(QStringLiteral("旧存")));
            QCOMPARE(s.天气来历, (数据来历{数据来历::类别::旧存, now.addSecs(-age)}));
            // The message is the failure followed by the data time of the values shown, read from
            // the state after the run.
            QCOMPARE(s.状态消息, QStringList{failed + QStringLiteral("；") + 获取天气::截至说明(s, now)});
        } else {
            QCOMPARE(s.天气, 天气页::天气字段{});
            QCOMPARE(s.天气来历, 数据来历{});
            QCOMPARE(s.状态消息, QStringList{failed});
        }
    }

    // Every kept text at its cap, eight cities, in characters of each kind
    // of JSON escape: the file stays within what is read and reads back as
    // it was.
    void keptFileAtEveryCapReadsBack_data()
    {
        QTest::addColumn<QString>("unit"); // what each text is made of
        // Each unit is a character JSON escapes or encodes in several bytes, so texts at their
        // caps make the file as big as those forms allow.
        QTest::newRow("control characters (\\u0001: six bytes each)") << QStringLiteral("\x01");
        QTest::newRow("NUL characters") << QString(QChar(0));
        QTest::newRow("DEL and line ends") << QStringLiteral("\x7f\n\r\t");
        QTest::newRow("quotes") << QStringLiteral("\"");
        QTest::newRow("backslashes") << QStringLiteral("\\");
        // A lone surrogate must read back as the same character.
        QTest::newRow("lone surrogates (\\ud800)") << QString(QChar(0xD800));
        QTest::newRow("Chinese (three bytes each)") << QStringLiteral("字");
        // A pair is two QChars, so 定长文字 adds it only whole and pads an odd remainder with x.
        QTest::newRow("surrogate pairs") << QStringLiteral("\U0001F600");
    }
    void keptFileAtEveryCapReadsBack()
    {
        QFETCH(QString, unit);
        using namespace 上次数据;
        const QDateTime at = QDateTime::currentDateTime();
        内容 c;
        // Entries start empty; then each title and link is filled to exactly its cap.
        c.新闻 = 新闻记录{{}, at};
        for (int i = 0; i < 早报状态::新闻条数; ++i)
            c.新闻->条目[size_t(i)] = {定长文字(QString::number(i), unit, 上限::标题),
                                       定长文字(QString::number(i), unit, 上限::链接)};
        for (int city = 0; city < 天气城市数; ++city) {
            天气页::天气字段 fields;
            for (int i = 0; i < 天气页::项数; ++i)
                天气页::按序字段(fields, i) = 定长文字(QString::number(i), unit, 上限::天气值);
            // updatetime is filled on its own, also to the value cap.
            fields.updatetime = 定长文字(QStringLiteral("t"), unit, 上限::天气值);
            // Each code and city name starts with the city's number, so the keys differ even
            // though every text is at its cap.
            c.天气.insert(定长文字(QString::number(city), unit, 上限::城市编码),
                          {定长文字(QString::number(city), unit, 上限::城市), fields, at.addSecs(-city)});
        }
        c.一言 = 一言记录{定长文字(QString(), unit, 上限::一言), at};
        QCOMPARE(c.天气.size(), 天气城市数);

        内容 capped = c;
        // 限制长度 returns what it cut; at exactly the caps it cuts nothing.
        QCOMPARE(限制长度(capped), QStringList()); // at the caps nothing is cut
        const QByteArray bytes = 编码(c);
        // The encoded bytes, escapes included, fit within 文件上限, so the reader's size limit never
        // rejects a file that keeps to the caps.
        QVERIFY2(bytes.size() <= 文件上限, qPrintable(QString::number(bytes.size())));
        QCOMPARE(解码(bytes), std::optional(c));
        写入(c, 平台::数据文件夹());
        QCOMPARE(读取(平台::数据文件夹()), c);
    }

    // A text longer than its cap, taken in by a merge: cut (a link, a city
    // code or an updatetime, which cut would name something else, left
    // out), said, and the file keeps all the rest and reads back.
    void keptTextOverItsCap_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("said");
        // A cut text is recorded up to its cap, and the message names that cap in characters; a
        // left-out text is not recorded at all.
        const auto cut = [](const char *what, int cap) {
            return QStringList{QStringLiteral("%1过长，上次数据只记下前 %2 字").arg(QString::fromUtf8(what)).arg(cap)};
        };
        const auto left = [](const char *what) {
            return QStringList{QStringLiteral("%1过长，上次数据未记下").arg(QString::fromUtf8(what))};
        };
        using namespace 上次数据;
        // 400,000 characters are cut to the same cap as one character too many.
        QTest::newRow("a headline of 400,000 characters: cut")
            << "headline" << 400000 << cut("第 3 条新闻标题", 上限::标题);
        QTest::newRow("a headline one over its cap: cut")
            << "headline" << 上限::标题 + 1 << cut("第 3 条新闻标题", 上限::标题);
        QTest::newRow("a headline at its cap: whole") << "headline" << 上限::标题 << QStringList();
        // 上限::标题 - 1 x's and a surrogate pair make 上限::标题 + 1 characters; cutting at the cap would
        // split the pair, so both halves go and the title keeps 上限::标题 - 1.
        QTest::newRow("a surrogate pair across the cut: not halved")
            << "headline ending in a pair" << 上限::标题 + 1 << cut("第 3 条新闻标题", 上限::标题);
        QTest::newRow("a link one over its cap: left out") << "link" << 上限::链接 + 1 << left("第 3 条新闻链接");
        QTest::newRow("a city name over its cap: cut") << "city" << 上限::城市 + 1 << cut("天气城市名", 上限::城市);
        // The message names the city and the field, 穿衣指数.detail.
        QTest::newRow("a weather value over its cap: cut")
            << "value" << 上限::天气值 + 1 << cut("龙岗的天气值 穿衣指数.detail ", 上限::天气值);
        QTest::newRow("an updatetime over its cap: left out")
            << "updatetime" << 上限::天气值 + 1 << left("龙岗的天气更新时间");
        // A code over its cap drops that city's whole entry, fresh or not.
        QTest::newRow("a city code over its cap: that city left out")
            << "code" << 上限::城市编码 + 1 << left("龙岗的城市编码");
        QTest::newRow("a saying over its cap: cut") << "saying" << 上限::一言 + 1 << cut("每日一言", 上限::一言);
    }
    void keptTextOverItsCap()
    {
        QFETCH(QString, what);
        QFETCH(int, length);
        QFETCH(QStringList, said);
        using namespace 上次数据;
        const QDateTime now = QDateTime::currentDateTime();
        早报状态 s = 新鲜早报(now);
        // Each long text is made only of 长, so a cut keeps a prefix of the same character.
        const QString longText = 定长文字(QString(), QStringLiteral("长"), length);
        // In the link case an 18-character prefix and length - 18 letters give a link of exactly
        // length characters; in the code case the code is length 1s.
        if (what == u"headline")
            s.新闻[2].标题 = longText;
        else if (what == u"headline ending in a pair")
            s.新闻[2].标题 = 定长文字(QString(), QStringLiteral("x"), 上限::标题 - 1) + QStringLiteral("\U0001F600");
        else if (what == u"link")
            s.新闻[2].链接 =
                QStringLiteral("https://n.example/") + 定长文字(QString(), QStringLiteral("a"), length - 18);
        else if (what == u"city")
            s.天气城市 = longText;
        else if (what == u"value")
            s.天气.穿衣指数.detail = longText;
        else if (what == u"updatetime")
            s.天气.updatetime = longText;
        else if (what == u"code")
            s.天气编码 = 定长文字(QString(), QStringLiteral("1"), length);
        else if (what == u"saying")
            s.每日一言 = longText;
        // another city kept from before stays whatever is cut
        内容 c;
        // 北京, kept an hour ago, must come through every cut.
        c.天气.insert(北京编码, {QStringLiteral("北京"), 全是(QStringLiteral("旧")), now.addSecs(-小时)});

        QStringList notes;
        // The fourth argument collects one note for each text cut or left out.
        QVERIFY(并入(c, s, 3, now, &notes));
        QCOMPARE(notes, said);

        内容 expected;
        expected.新闻 = 新闻记录{s.新闻, now};
        expected.天气.insert(北京编码, c.天气.value(北京编码));
        // The fresh city goes in under the state's own code before any cut is applied to the
        // expected content.
        expected.天气.insert(s.天气编码, {s.天气城市, s.天气, now});
        expected.一言 = 一言记录{s.每日一言, now};
        if (what == u"headline")
            expected.新闻->条目[2].标题.truncate(上限::标题);
        else if (what == u"headline ending in a pair")
            expected.新闻->条目[2].标题.chop(2); // the pair goes whole
        else if (what == u"link")
            expected.新闻->条目[2].链接.clear();
        else if (what == u"city")
            expected.天气[s.天气编码].城市.truncate(上限::城市);
        else if (what == u"value")
            expected.天气[s.天气编码].字段.穿衣指数.detail->truncate(上限::天气值);
        else if (what == u"updatetime")
            expected.天气[s.天气编码].字段.updatetime.reset();
        else if (what == u"code")
            expected.天气.remove(s.天气编码);
        else if (what == u"saying")
            expected.一言->文本.truncate(上限::一言);
        // The merged content equals the expected one, and writing and reading it back changes
        // nothing.
        QCOMPARE(c, expected);
        写入(c, 平台::数据文件夹());
        QCOMPARE(读取(平台::数据文件夹()), expected);
    }

    // Under --strict a report must be complete and fresh: each way it is
    // not is one reason, in the order of the report.
    void whatIsNotCompleteAndFresh_data()
    {
        QTest::addColumn<早报状态>("state");
        QTest::addColumn<QStringList>("unset"); // sources not set: news_host, weather_host
        QTest::addColumn<int>("cacheDays");
        QTest::addColumn<QStringList>("reasons");
        const QDateTime now(QDate(2026, 3, 14), QTime(7, 30));
        const QDateTime yesterday = now.addDays(-1);
        const 早报状态 good = 新鲜早报(now);
        // Copies the good state and applies one change, so each row differs from a complete, fresh
        // report in one way only.
        const auto with = [&](const std::function<void(早报状态 &)> &change) {
            早报状态 s = good;
            change(s);
            return s;
        };
        // Changes only updatetime, so freshness is judged by the answer's own time.
        const auto made = [&](const QString &updatetime) {
            return with([&](早报状态 &s) { s.天气.updatetime = updatetime; });
        };
        const QStringList none;
        QTest::newRow("complete and fresh") << good << none << 3 << none;
        // A default entry at index 9 counts as missing, leaving 9 headlines.
        QTest::newRow("nine headlines") << with([](早报状态 &s) { s.新闻[9] = {}; }) << none << 3
                                        << QStringList{"新闻只有 9 条"};
        // Entries 3 to 9 emptied leave three.
        QTest::newRow("three headlines, the rest cut off")
            << with([](早报状态 &s) { std::fill(s.新闻.begin() + 3, s.新闻.end(), 新闻条目{}); }) << none << 3
            << QStringList{"新闻只有 3 条"};
        // This row and the next hold the same state; whether news_host is set decides between
        // 新闻未取得 and 新闻未设置.
        QTest::newRow("news failed") << with([](早报状态 &s) {
            s.新闻 = {};
            s.新闻来历 = {};
        }) << none << 3 << QStringList{"新闻未取得"};
        QTest::newRow("news not set") << with([](早报状态 &s) {
            s.新闻 = {};
            s.新闻来历 = {};
        }) << QStringList{"news_host"} << 3
                                      << QStringList{"新闻未设置"};
        // Kept news is named with its data time, a day before the fixed clock.
        QTest::newRow("news kept") << with([&](早报状态 &s) {
            s.新闻来历 = {数据来历::类别::旧存, yesterday};
        }) << none << 3 << QStringList{"新闻来自上次数据（数据截至 03-13 07:30）"};
        // An empty string counts as missing just as an absent value does, named by its label 风力.
        QTest::newRow("a weather value empty")
            << with([](早报状态 &s) { s.天气.windpower = QString(); }) << none << 3 << QStringList{"天气缺少 风力"};
        // Two missing values form one reason, named in order and joined by 、.
        QTest::newRow("two weather values absent") << with([](早报状态 &s) {
            s.天气.windpower.reset();
            s.天气.穿衣指数.detail.reset();
        }) << none << 3 << QStringList{"天气缺少 风力、穿衣指数2"};
        QTest::newRow("weather failed") << with([](早报状态 &s) {
            s.天气 = {};
            s.天气来历 = {};
        }) << none << 3 << QStringList{"天气未取得"};
        QTest::newRow("weather not set") << with([](早报状态 &s) {
            s.天气 = {};
            s.天气来历 = {};
        }) << QStringList{"weather_host"} << 3
                                         << QStringList{"天气未设置"};
        // Kept weather adds its updatetime's time of day after the data time.
        QTest::newRow("weather kept, said with both its times") << with([&](早报状态 &s) {
            s.天气.updatetime = QStringLiteral("2026-03-13 07:00:00");
            s.天气来历 = {数据来历::类别::旧存, yesterday};
        }) << none << 3 << QStringList{"天气来自上次数据（数据截至 03-13 07:30（天气更新于 07:00））"};
        // Exactly three days before the fixed clock is still fresh.
        QTest::newRow("made exactly cache_days ago: fresh") << made("2026-03-11 07:30:00") << none << 3 << none;
        // One second more than cache_days is stale, said with the updatetime to the minute.
        QTest::newRow("made cache_days and a second ago")
            << made("2026-03-11 07:29:59") << none << 3 << QStringList{"天气更新于 2026-03-11 07:29，已超过 3 天"};
        // Without seconds the time is read to the minute: 07:29 is a minute over three days, so
        // stale.
        QTest::newRow("made cache_days and a minute ago, without seconds")
            << made("2026-03-11 07:29") << none << 3 << QStringList{"天气更新于 2026-03-11 07:29，已超过 3 天"};
        QTest::newRow("made in 2001") << made("2001-01-01 08:00:00") << none << 3
                                      << QStringList{"天气更新于 2001-01-01 08:00，已超过 3 天"};
        // The form without seconds is read as well for any year.
        QTest::newRow("made in 2001, without seconds")
            << made("2001-01-01 08:00") << none << 3 << QStringList{"天气更新于 2001-01-01 08:00，已超过 3 天"};
        // A minute ahead lies within the clocks' skew and is fresh.
        QTest::newRow("made a minute ahead (the clocks' skew): fresh")
            << made("2026-03-14 07:31:00") << none << 3 << none;
        // An hour ahead is said as later than now.
        QTest::newRow("made an hour ahead")
            << made("2026-03-14 08:30:00") << none << 3 << QStringList{"天气更新于 2026-03-14 08:30，晚于现在"};
        // An updatetime that does not read is its own reason.
        QTest::newRow("a time that does not read")
            << made("昨天") << none << 3 << QStringList{"天气的更新时间无法识别"};
        // With no updatetime, freshness goes by when the answer came, which is 新鲜 now.
        QTest::newRow("no time in the answer: by when it came")
            << with([](早报状态 &s) { s.天气.updatetime.reset(); }) << none << 3 << none;
        // cache_days 0 is measured as one day: an hour old is fresh.
        QTest::newRow("cache_days 0, made an hour ago: fresh") << good << none << 0 << none;
        // With cache_days 0 a day and a second is over, said as 1 天.
        QTest::newRow("cache_days 0, made a day and a second ago")
            << made("2026-03-13 07:29:59") << none << 0 << QStringList{"天气更新于 2026-03-13 07:29，已超过 1 天"};
        // A saying not fetched is named as 每日一言未取得.
        QTest::newRow("saying failed") << with([](早报状态 &s) {
            s.每日一言.clear();
            s.一言来历 = {};
        }) << none << 3 << QStringList{"每日一言未取得"};
        QTest::newRow("saying kept") << with([&](早报状态 &s) {
            s.一言来历 = {数据来历::类别::旧存, yesterday};
        }) << none << 3 << QStringList{"每日一言来自上次数据（数据截至 03-13 07:30）"};
        // Builds an extra city under a fixed code, with the demo weather unless its origin is 无.
        const auto city = [&](const QString &name, const 数据来历 &origin, const QString &said = {}) {
            早报状态::城市天气 c{name, QStringLiteral("101210101"), {}, origin, said};
            if (origin.类 != 数据来历::类别::无)
                c.天气 = 演示字段();
            return c;
        };
        // A fresh extra city with every value adds no reason.
        QTest::newRow("more cities fresh") << with([&](早报状态 &s) {
            s.更多城市 = {city(QStringLiteral("杭州"), {数据来历::类别::新鲜, good.天气来历.时间})};
        }) << none << 3 << none;
        // Extra cities' reasons follow the main weather's, in the order of 更多城市, each led by the
        // city's name; a kept one without updatetime gives only its data time, and one without
        // weather carries its 说明 in brackets.
        QTest::newRow("a city kept, another without weather, after the weather")
            << with([&](早报状态 &s) {
                   s.天气.windpower.reset();
                   s.更多城市 = {city(QStringLiteral("杭州"), {数据来历::类别::旧存, yesterday}),
                                 city(QStringLiteral("火星城"), {}, QStringLiteral("“火星城”不在城市表中"))};
                   s.更多城市[0].天气.updatetime.reset();
               })
            << none << 3
            << QStringList{"天气缺少 风力", "杭州天气来自上次数据（数据截至 03-13 07:30）",
                           "火星城天气未取得（“火星城”不在城市表中）"};
        // Only the values on the city's line count: a missing temphigh is named, a missing
        // 紫外线指数.detail is not.
        QTest::newRow("a fresh city without a value its line shows") << with([&](早报状态 &s) {
            s.更多城市 = {city(QStringLiteral("杭州"), {数据来历::类别::新鲜, good.天气来历.时间})};
            s.更多城市[0].天气.temphigh.reset();
            s.更多城市[0].天气.紫外线指数.detail.reset(); // not on its line
        }) << none << 3 << QStringList{"杭州天气缺少 最高气温"};
        // With the weather unset, the reason is said once, not again for each extra city.
        QTest::newRow("weather not set: said once for every city") << with([&](早报状态 &s) {
            s.天气 = {};
            s.天气来历 = {};
            s.更多城市 = {city(QStringLiteral("杭州"), {}, QStringLiteral("天气未设置"))};
        }) << QStringList{"weather_host"} << 3 << QStringList{"天气未设置"};
        // Reasons follow the report's order: news, weather, saying.
        QTest::newRow("every source wanting, in the report's order")
            << with([&](早报状态 &s) {
                   s.新闻[5] = {};
                   s.天气 = {};
                   s.天气来历 = {};
                   s.一言来历 = {数据来历::类别::旧存, yesterday};
               })
            << QStringList{"weather_host"} << 3
            << QStringList{"新闻只有 9 条", "天气未设置", "每日一言来自上次数据（数据截至 03-13 07:30）"};
    }
    void whatIsNotCompleteAndFresh()
    {
        QFETCH(早报状态, state);
        QFETCH(QStringList, unset);
        QFETCH(int, cacheDays);
        QFETCH(QStringList, reasons);
        const QDateTime now(QDate(2026, 3, 14), QTime(7, 30));
        环境组 e;
        e.环境.时钟 = [now] { return now; };
        e.环境.设定.cache_days = cacheDays;
        if (unset.contains(u"news_host"))
            e.环境.设定.news_host.clear();
        if (unset.contains(u"weather_host"))
            e.环境.设定.weather_host.clear();
        // An empty list means the report passes --strict.
        QCOMPARE(命令行::不新鲜之处(state, e.环境), reasons);
    }

    // more_cities against the local sources server, asked at once: each city
    // gets its own answer (the server answers by city code), its messages
    // stay out of the status line, its fresh weather is kept; when the
    // weather service fails later, each city shows its own kept weather with
    // its own age.
    // A first start with more cities: the sources at once all want the city
    // database; it is fetched and checked once, and every city has its
    // weather.
    void firstStartFetchesTheCityDatabaseOnce()
    {
        // A local sources server with its own CA file; the client below is set to trust that CA.
        测试::来源服务器 server;
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        页面获取::客户端 client;
        client.设定({5, 测试::来源服务器::CA文件()});
        步骤环境 env;
        // files_host points at the same server, so the city database is fetched from it.
        env.设定.weather_host = env.设定.files_host = server.主机();
        env.设定.ca_file = 测试::来源服务器::CA文件();
        env.设定.more_cities = {QStringLiteral("杭州"), QStringLiteral("北京"), QStringLiteral("青岛")};
        env.获取 = client.函数();
        // 并行 gives the sources their own fetches, with the client's settings, so the extra cities
        // can be asked at once.
        env.并行 = 步骤环境::各自获取{{5, 测试::来源服务器::CA文件()}, nullptr, nullptr};
        早报状态 s;
        运行启动(s, env);
        // One download of the city database, though four weather requests need it.
        QCOMPARE(server.次数(QStringLiteral("/dorn/城市代码.mdb")), 1);
        // Four weather requests: the main city and three more.
        QCOMPARE(server.次数(天气路径), 4);
        QVERIFY(s.天气.weather);
        for (const 早报状态::城市天气 &city : std::as_const(s.更多城市))
            QVERIFY2(city.天气.weather, qPrintable(city.城市 + city.说明));
    }

    void moreCitiesEachWithItsOwnWeatherAndAge()
    {
        测试::来源服务器 server;
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        页面获取::客户端 client;
        client.设定({5, 测试::来源服务器::CA文件()});
        QDateTime now = QDateTime::currentDateTime();
        // Each run builds a new environment whose clock is fixed at the current now, while the
        // data folder stays shared, so each run's kept times can be predicted.
        const auto run = [&](const QStringList &cities) {
            步骤环境 env;
            env.设定.weather_host = server.主机();
            env.设定.weather_appkey = QStringLiteral("k1");
            env.设定.ca_file = 测试::来源服务器::CA文件();
            env.设定.more_cities = cities;
            env.获取 = client.函数();
            env.并行 = 步骤环境::各自获取{{5, 测试::来源服务器::CA文件()}, nullptr, nullptr};
            env.时钟 = [now] { return now; };
            早报状态 s;
            运行启动(s, env);
            return s;
        };
        const QString hangzhou = QStringLiteral("101210101"), beijing = 北京编码;
        const QDateTime start = now;
        // The first run is two hours before start, the second one hour before, the third at start.
        now = start.addSecs(-2 * 小时);
        const QDateTime first = now;
        早报状态 s = run({QStringLiteral("杭州")});
        QCOMPARE(s.更多城市.size(), 1);
        QCOMPARE(s.更多城市[0].城市, QStringLiteral("杭州"));
        QCOMPARE(s.更多城市[0].编码, hangzhou);
        QCOMPARE(s.更多城市[0].天气.weather, QStringLiteral("小雨"));
        QCOMPARE(s.更多城市[0].来历, (数据来历{数据来历::类别::新鲜, first}));
        QCOMPARE(s.天气.weather, QStringLiteral("多云")); // 龙岗's own
        // Two weather requests in the first run: 龙岗 and 杭州.
        QCOMPARE(server.次数(天气路径), 2);
        QVERIFY(上次数据::读取(平台::数据文件夹()).天气.contains(hangzhou));

        now = start.addSecs(-小时);
        const QDateTime second = now;
        s = run({QStringLiteral("北京")});
        QCOMPARE(s.更多城市[0].天气.weather, QStringLiteral("晴"));
        const 上次数据::内容 kept = 上次数据::读取(平台::数据文件夹());
        // After the second run the file keeps all three cities, each at the time of its own run.
        QCOMPARE(kept.天气.keys(), (QStringList{beijing, hangzhou, 龙岗编码}));
        QCOMPARE(kept.天气[hangzhou].时间, first);
        QCOMPARE(kept.天气[beijing].时间, second);

        // From here the server answers 500 to every weather request.
        server.设置行为(天气路径, 测试::来源服务器::行为::状态码, 500);
        now = start;
        s = run({QStringLiteral("北京"), QStringLiteral("杭州"), QStringLiteral("火星城")});
        QCOMPARE(s.更多城市.size(), 3);
        QCOMPARE(s.更多城市[0].天气.weather, QStringLiteral("晴"));
        // Each extra city falls back to its own kept weather and its own kept time.
        QCOMPARE(s.更多城市[0].来历, (数据来历{数据来历::类别::旧存, second}));
        QCOMPARE(s.更多城市[1].天气.weather, QStringLiteral("小雨"));
        QCOMPARE(s.更多城市[1].来历, (数据来历{数据来历::类别::旧存, first}));
        QVERIFY2(s.更多城市[1].说明.startsWith(QStringLiteral("天气请求失败：服务器回答 500")),
                 qPrintable(s.更多城市[1].说明));
        QCOMPARE(s.更多城市[2].来历.类, 数据来历::类别::无);
        QCOMPARE(s.更多城市[2].说明, QStringLiteral("“火星城”不在城市表中"));
        // Extra cities' failures stay in their 说明, out of the status line.
        for (const QString &message : std::as_const(s.状态消息))
            QVERIFY2(!message.contains(u"火星城") && !message.contains(u"北京"), qPrintable(message));

        // and so the report says it
        const 生成早报::早报内容 c = 生成早报::内容(s, QStringLiteral("2026/3/14"), start);
        const auto at = [&](const QDateTime &t) { return 生成早报::时刻文字(t, start); };
        // Each line shows the city's kept weather with its own data time; the unknown city says it
        // has no weather, with the reason.
        QCOMPARE(生成早报::更多城市行(c),
                 (QStringList{QStringLiteral("北京: 晴 -2～12℃ 北风4级（截至 %1）").arg(at(second)),
                              QStringLiteral("杭州: 小雨 10～15℃ 东北风微风（截至 %1）").arg(at(first)),
                              QStringLiteral("火星城: 暂无天气（“火星城”不在城市表中）")}));
    }

    // The settings dialog's test: a row per city of more_cities after the
    // weather's, named for the city; none of them without a weather host.
    void sourceCheckHasARowPerCity()
    {
        测试::来源服务器 server;
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        页面获取::客户端 client;
        client.设定({5, 测试::来源服务器::CA文件()});
        步骤环境 env;
        env.设定.weather_host = server.主机();
        env.设定.weather_appkey = QStringLiteral("k1");
        env.设定.more_cities = {QStringLiteral("杭州"), QStringLiteral("火星城"), QStringLiteral("上海")};
        env.获取 = client.函数();
        QStringList rows;
        for (const 来源测试::结果 &r : 来源测试::测试全部(env, QStringLiteral("龙岗")))
            rows << r.文字();
        // Rows 0 and 5 are taken from the result itself, so only the weather row and the three
        // city rows between them are checked.
        QCOMPARE(rows,
                 (QStringList{rows.value(0), QStringLiteral("天气：正常，龙岗 多云"), QStringLiteral("杭州：正常"),
                              QStringLiteral("火星城：城市表中没有“火星城”，未测试"),
                              QStringLiteral("上海：服务没有“上海”的天气（回答 404）"), rows.value(5)}));
        env.设定.weather_host.clear();
        // Without a weather host the three city rows go, leaving three rows.
        QCOMPARE(来源测试::测试全部(env, QStringLiteral("龙岗")).size(), 3);
    }

    void temperatureCaptions_data()
    {
        QTest::addColumn<std::optional<QString>>("temp");
        QTest::addColumn<QString>("caption");
        QTest::newRow("a value") << std::optional<QString>(QStringLiteral("24")) << QStringLiteral("24℃");
        // An empty value still gets ℃; only an absent one gives an empty caption.
        QTest::newRow("an empty value is ℃ alone") << std::optional<QString>(QString()) << QStringLiteral("℃");
        QTest::newRow("not in the answer: empty") << std::optional<QString>() << QString();
    }
    void temperatureCaptions()
    {
        QFETCH(std::optional<QString>, temp);
        QFETCH(QString, caption);
        天气页::天气字段 f;
        f.temp = f.temphigh = f.templow = temp;
        // weather gets the same value, to show that ℃ is added only to the three temperatures.
        f.weather = temp;
        const auto captions = 显示文字::天气标题(f);
        QCOMPARE(captions[4], caption);
        QCOMPARE(captions[5], caption);
        QCOMPARE(captions[6], caption);
        QCOMPARE(captions[0], temp.value_or(QString())); // no ℃ on other fields
    }

    // The report reads what the window shows: the same captions.
    void reportUsesTheWindowsCaptions()
    {
        早报状态 s;
        s.城市 = QStringLiteral("杭州");
        s.天气 = 演示字段();
        s.新闻[0] = {QStringLiteral("头条"), QStringLiteral("https://n.example/1.html")};
        s.每日一言 = QStringLiteral("一言 ");
        const auto captions = 显示文字::天气标题(s.天气);
        const 生成早报::早报内容 c =
            生成早报::内容(s, QStringLiteral("2025/3/14"), QDateTime(QDate(2025, 3, 14), QTime(8, 0)));
        // Looks a caption up by its label in 天气标签名; an unknown label gives a text no caption
        // equals.
        const auto at = [&](const char16_t *label) {
            for (size_t i = 0; i < captions.size(); ++i)
                if (QStringView(显示文字::天气标签名[i]) == QStringView(label))
                    return captions[i];
            return QStringLiteral("(no such label)");
        };
        QCOMPARE(c.城市, QStringLiteral("杭州"));
        QCOMPARE(c.天气, at(u"天气"));
        QCOMPARE(c.平均气温, at(u"平均气温"));
        QCOMPARE(c.最低气温, at(u"最低气温"));
        QCOMPARE(c.最高气温, at(u"最高气温"));
        QCOMPARE(c.紫外线指数2, at(u"紫外线指数2"));
        QCOMPARE(c.感冒指数2, at(u"感冒指数2"));
        QCOMPARE(c.穿衣指数2, at(u"穿衣指数2"));
        QCOMPARE(c.标题[0], QStringLiteral("头条"));
        QCOMPARE(c.链接[0], QStringLiteral("https://n.example/1.html"));
        QCOMPARE(c.每日一言, QStringLiteral("一言 "));
        // The lines built from the state equal the lines built from its content, for both the link
        // kind and the plain kind.
        QCOMPARE(生成早报::早报行(s, 生成早报::种类::链接, c.日期, c.现在), 生成早报::链接早报行(c));
        QCOMPARE(生成早报::早报行(s, 生成早报::种类::普通, c.日期, c.现在), 生成早报::普通早报行(c));
    }
};

MORVANE_TEST_GUILESS_MAIN(MorningTest)
#include "tst_morning.moc"
