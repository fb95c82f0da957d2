// The steps of a start on the morning state, with a stand-in for the network:
// what each step asks for, and what it makes of the answer or the failure.
// The databases are the program's own copies (no file host is set).

#include "testenv.h"

#include "app/captions.h"
#include "app/clipboard.h"
#include "app/steps.h"
#include "platform/failure.h"
#include "refdb/lookup.h"
#include "report/compose.h"

#include <QtTest>

namespace {

const QString 龙岗编码 = QStringLiteral("101280606");

// Answers by path; records every request. A path without an answer fails as
// a broken connection would.
struct 假网络
{
    QHash<QString, 页面获取::应答> 应答表;
    QList<页面获取::请求> 请求;

    页面获取::获取函数 函数()
    {
        return [this](const 页面获取::请求 &r) {
            请求 << r;
            const auto it = 应答表.constFind(r.地址.path());
            if (it == 应答表.constEnd())
                throw morvane::Failure(r.事项 + QStringLiteral("失败：连接中断"));
            return *it;
        };
    }
    int 次数(const QString &路径) const
    {
        return int(std::count_if(请求.begin(), 请求.end(), [&](const auto &r) { return r.地址.path() == 路径; }));
    }
};

const QString 新闻路径 = QStringLiteral("/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html");
const QString 天气路径 = QStringLiteral("/jisuapi/weather");

QByteArray 演示天气()
{
    return 测试::读取(测试::源文件(QStringLiteral("data/demo/jisuapi/weather/101280606.json")));
}

QByteArray 演示新闻()
{
    return 测试::读取(测试::源文件(QStringLiteral("data/demo") + 新闻路径));
}

struct 环境组
{
    假网络 网络;
    QList<QPair<QString, QString>> 告知;
    步骤环境 环境;

    环境组()
    {
        环境.设定.news_host = QStringLiteral("news.example");
        环境.设定.weather_host = QStringLiteral("weather.example");
        环境.设定.weather_appkey = QStringLiteral("k1");
        环境.获取 = 网络.函数();
        环境.告知 = [this](const QString &t, const QString &x) { 告知 << qMakePair(t, x); };
    }
};

// The weather of the demo answer, scanned.
天气页::天气字段 演示字段()
{
    return 天气页::扫描(QString::fromUtf8(演示天气())).字段;
}

// Every weather field set to 文字.
天气页::天气字段 全是(const QString &文字)
{
    天气页::天气字段 f;
    for (int i = 0; i < 天气页::项数; ++i)
        天气页::按序字段(f, i) = 文字;
    return f;
}

} // namespace

class MorningTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { 测试::清空数据文件夹(); }

    void startRunsTheStepsInOrderWithOneNewsRequest()
    {
        环境组 e;
        e.网络.应答表[新闻路径] = {200, 演示新闻()};
        e.网络.应答表[天气路径] = {200, 演示天气()};
        早报状态 s;
        QList<启动步> steps;
        QList<bool> results;
        运行启动(s, e.环境, std::nullopt, [&](启动步 step, bool result) {
            steps << step;
            results << result;
        });
        QCOMPARE(steps, (QList<启动步>{启动步::载入城市, 启动步::获取链接, 启动步::获取标题, 启动步::刷新天气,
                                       启动步::抽取一言}));
        QCOMPARE(results, QList<bool>(5, true));
        QCOMPARE(e.网络.次数(新闻路径), 1);
        QCOMPARE(e.网络.请求.last().地址.query(), QStringLiteral("city=&cityid=&citycode=101280606&appkey=k1"));
        QCOMPARE(e.网络.请求.last().事项, QStringLiteral("天气请求"));
        QVERIFY(!s.新闻[0].标题.isEmpty());
        QVERIFY(s.新闻[9].链接.endsWith(QStringLiteral("html")));
        QCOMPARE(s.天气, 演示字段());
        QCOMPARE(s.天气城市, QStringLiteral("龙岗"));
        QVERIFY(s.每日一言.endsWith(u' '));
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
        QCOMPARE(e.网络.次数(新闻路径), 1);
        QCOMPARE(s.状态消息, QStringList{QStringLiteral("新闻请求失败：连接中断")});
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
            there[step] = QFileInfo::exists(连接数据库::城市代码库路径());
            results[step] = result;
        });
        QVERIFY(!there[启动步::获取标题]);
        QVERIFY(there[启动步::刷新天气]);
        QVERIFY(!results[启动步::刷新天气]);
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
        QCOMPARE(steps, (QList<启动步>{启动步::载入城市, 启动步::获取链接}));
        QCOMPARE(e.网络.请求.size(), 1);
        QVERIFY(s.新闻[0].标题.isEmpty());
        QVERIFY(s.每日一言.isEmpty());
    }

    void cityOfTheRunReplacesTheSavedOne()
    {
        环境组 e;
        e.网络.应答表[天气路径] = {200, 演示天气()};
        e.环境.设定.news_host.clear();
        早报状态 s;
        运行启动(s, e.环境, QStringLiteral("北京"));
        QCOMPARE(s.城市, QStringLiteral("北京"));
        QVERIFY(e.网络.请求.last().地址.query().contains(QStringLiteral("citycode=101010100")));
        QCOMPARE(s.状态消息, QStringList{测试::未设置来源(QStringLiteral("新闻"))});
    }

    // A cut that fails: the fields cut before it take their new values, the
    // later ones keep theirs, 天气 is emptied after the box.
    void weatherCutFailsPartway_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QStringList>("said");

        const QByteArray demo = 演示天气();
        QTest::newRow("everything but aqi") << demo.left(demo.indexOf(",\"aqi\"")) + "}}" << 200 << 16 << QStringList();
        QTest::newRow("cut before the wind: 天气 alone, then emptied")
            << demo.left(demo.indexOf("\"windspeed\"")) << 200 << 1 << QStringList();
        QTest::newRow("404, empty body") << QByteArray() << 404 << 0 << QStringList();
        QTest::newRow("500, error page") << QByteArray("<html>502</html>") << 500 << 0
                                         << QStringList{QStringLiteral("天气请求失败：服务器回答 500")};
    }
    void weatherCutFailsPartway()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(int, cut);
        QFETCH(QStringList, said);

        环境组 e;
        e.网络.应答表[天气路径] = {status, answer};
        早报状态 s;
        s.天气 = 全是(QStringLiteral("旧"));
        获取天气::刷新天气(s, e.环境);

        天气页::天气字段 expected = 全是(QStringLiteral("旧"));
        for (int i = 0; i < cut; ++i)
            天气页::按序字段(expected, i) = 天气页::按序字段(演示字段(), i);
        expected.weather.reset();
        QCOMPARE(s.天气, expected);
        QCOMPARE(e.告知, (QList<QPair<QString, QString>>{{QStringLiteral("更新失败"), QStringLiteral("当前城市暂不支持查询")}}));
        QCOMPARE(s.状态消息, said);
    }

    void failedWeatherRequestChangesNoField()
    {
        环境组 e; // no answer: the request fails
        早报状态 s;
        s.天气 = 全是(QStringLiteral("旧"));
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, 获取天气::刷新天气(s, e.环境));
        QCOMPARE(s.天气, 全是(QStringLiteral("旧")));
        QCOMPARE(e.告知.size(), 0);
    }

    void cityWithoutCodeAsksNothing()
    {
        环境组 e;
        早报状态 s;
        s.城市 = QStringLiteral("火星城");
        获取天气::刷新天气(s, e.环境);
        QCOMPARE(e.网络.请求.size(), 0);
        QCOMPARE(e.告知.size(), 1);
    }

    void temperatureCaptions_data()
    {
        QTest::addColumn<std::optional<QString>>("temp");
        QTest::addColumn<QString>("caption");
        QTest::newRow("a value") << std::optional<QString>(QStringLiteral("24")) << QStringLiteral("24℃");
        QTest::newRow("an empty value is ℃ alone") << std::optional<QString>(QString()) << QStringLiteral("℃");
        QTest::newRow("not in the answer: empty") << std::optional<QString>() << QString();
    }
    void temperatureCaptions()
    {
        QFETCH(std::optional<QString>, temp);
        QFETCH(QString, caption);
        天气页::天气字段 f;
        f.temp = f.temphigh = f.templow = temp;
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
        const 生成早报::早报内容 c = 生成早报::内容(s, QStringLiteral("2025/3/14"));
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
        QCOMPARE(生成早报::早报行(s, 生成早报::种类::链接, c.日期), 生成早报::链接早报行(c));
        QCOMPARE(生成早报::早报行(s, 生成早报::种类::普通, c.日期), 生成早报::普通早报行(c));
    }

    // What a report button puts on the clipboard: the text as the file has
    // it, and for the linked report an HTML fragment beside it.
    void clipboardHoldsTheReport_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QStringList>("formats");
        QTest::newRow("plain") << false << QStringList{"text/plain"};
        QTest::newRow("linked") << true << QStringList{"text/html", "text/plain"};
    }
    void clipboardHoldsTheReport()
    {
        QFETCH(bool, linked);
        QFETCH(QStringList, formats);
        早报状态 s;
        s.城市 = QStringLiteral("杭州");
        s.天气 = 演示字段();
        s.新闻[0] = {QStringLiteral("头条 & 要闻"), QStringLiteral("https://n.example/1.html?a=1&b=2")};
        s.每日一言 = QStringLiteral("一言 ");
        const QString date = QStringLiteral("2025/3/14");
        const auto kind = linked ? 生成早报::种类::链接 : 生成早报::种类::普通;
        const std::unique_ptr<QMimeData> mime = 生成早报::剪贴板内容(s, kind, date);
        QStringList got = mime->formats();
        got.sort();
        QCOMPARE(got, formats);
        QCOMPARE(mime->text(), 生成早报::早报行(s, kind, date).join(u'\n') + u'\n');
        if (linked) {
            const QByteArray html = mime->data(QStringLiteral("text/html"));
            QCOMPARE(html, 生成早报::链接早报HTML(生成早报::内容(s, date)).toUtf8());
            QVERIFY(html.contains("1<a href=\"https://n.example/1.html?a=1&amp;b=2\">\xE5\xA4\xB4\xE6\x9D\xA1 &amp; "));
        }
    }

    // One headline of the linked report in HTML: the link the report writes,
    // the title as the window shows it, both escaped.
    void linkedHtmlHeadline_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("html");
        QTest::newRow("plain") << "头条" << "https://n.example/a.html"
                               << "1<a href=\"https://n.example/a.html\">头条</a>";
        QTest::newRow("ampersands") << "A & B" << "https://n.example/a?x=1&y=2"
                                    << "1<a href=\"https://n.example/a?x=1&amp;y=2\">A &amp; B</a>";
        QTest::newRow("tags in the title are text") << "<b>粗</b>" << "https://n.example/b"
                                                    << "1<a href=\"https://n.example/b\">&lt;b&gt;粗&lt;/b&gt;</a>";
        QTest::newRow("an entity in the title is text") << "&lt;" << "" << "1<a href=\"\">&amp;lt;</a>";
        QTest::newRow("quote, blank and bracket in the link as the report encodes them")
            << "t" << "https://n.example/a b\"c<d" << "1<a href=\"https://n.example/a%20b%22c%3Cd\">t</a>";
        QTest::newRow("line break in the title") << "上\r\n下" << "https://n.example/c"
                                                 << "1<a href=\"https://n.example/c\">上 &nbsp;下</a>";
        QTest::newRow("video without a link") << "视频" << "" << "1<a href=\"\">视频</a>";
    }
    void linkedHtmlHeadline()
    {
        QFETCH(QString, title);
        QFETCH(QString, link);
        QFETCH(QString, html);
        生成早报::早报内容 c;
        c.标题[0] = title;
        c.链接[0] = link;
        const QString got = 生成早报::链接早报HTML(c);
        QVERIFY2(got.contains(QStringLiteral("<br>") + html + QStringLiteral("<br>")), qPrintable(got));
    }

    // Line for line the linked report: a headline whose link is too long is
    // left out and the numbers go on; blanks and markup in the other lines
    // stay text.
    void linkedHtmlFollowsTheReport()
    {
        生成早报::早报内容 c;
        c.日期 = QStringLiteral("2025/3/14");
        c.城市 = QStringLiteral("<i>城</i>");
        c.平均气温 = QStringLiteral("20℃");
        c.每日一言 = QStringLiteral("一言 ");
        for (int i = 0; i < 10; ++i) {
            c.标题[size_t(i)] = QStringLiteral("标题%1").arg(i + 1);
            c.链接[size_t(i)] = QStringLiteral("https://n.example/%1").arg(i + 1);
        }
        c.链接[1] = QStringLiteral("https://n.example/") + QString(生成早报::链接长度上限, u'x');
        const QStringList report = 生成早报::链接早报行(c);
        const QString html = 生成早报::链接早报HTML(c);
        QVERIFY(html.startsWith(QStringLiteral("<meta charset=\"utf-8\">")));
        const QStringList lines = html.mid(html.indexOf(u'>') + 1).split(QStringLiteral("<br>"));
        QCOMPARE(lines.size(), report.size());
        QCOMPARE(lines.size(), 19);
        QCOMPARE(lines[0], QStringLiteral("2025/3/14 早报"));
        QCOMPARE(lines[1], QStringLiteral("&lt;i&gt;城&lt;/i&gt;天气: "));
        QCOMPARE(lines[2], QStringLiteral("平均气温:20℃ &nbsp;最低: &nbsp;最高:"));
        QCOMPARE(lines[7], QStringLiteral("1<a href=\"https://n.example/1\">标题1</a>"));
        QCOMPARE(lines[8], QStringLiteral("2<a href=\"https://n.example/3\">标题3</a>"));
        QCOMPARE(lines[15], QStringLiteral("9<a href=\"https://n.example/10\">标题10</a>"));
        QCOMPARE(lines[16], QString(33, u'*'));
        QCOMPARE(lines[18], QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;一言 "));
        QVERIFY(!html.contains(QStringLiteral("标题2")));
    }
};

MORVANE_TEST_GUILESS_MAIN(MorningTest)
#include "tst_morning.moc"
