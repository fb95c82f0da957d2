// Report composition and its bytes on disk.

#include "testenv.h"

#include "platform/textfile.h"
#include "report/compose.h"

#include <QtTest>

using namespace 生成早报;

namespace {

const 平台::代码页 GB18030("GB18030");

早报内容 示例()
{
    早报内容 c;
    c.日期 = QStringLiteral("2024/5/6");
    c.城市 = QStringLiteral("龙岗");
    c.天气 = QStringLiteral("多云");
    c.平均气温 = QStringLiteral("26℃");
    c.最低气温 = QStringLiteral("22℃");
    c.最高气温 = QStringLiteral("30℃");
    c.紫外线指数2 = QStringLiteral("紫外线强度较弱，外出可不必防护。");
    c.感冒指数2 = QStringLiteral("昼夜温差较大，注意适当增减衣物。");
    c.穿衣指数2 = QStringLiteral("建议穿短袖或薄外套。");
    c.标题 = {QStringLiteral("城市地铁新线今日开通"), QStringLiteral("本周末全市气温回升"),
              QStringLiteral("多家企业发布新产品"),   QStringLiteral("科技馆推出暑期特展"),
              QStringLiteral("社区开展义诊活动"),     QStringLiteral("高校毕业季招聘会举行"),
              QStringLiteral("新能源汽车销量创新高"), QStringLiteral("图书馆延长开放时间"),
              QStringLiteral("市民公园完成改造"),     QStringLiteral("夜间经济活动持续升温")};
    for (int i = 0; i < 10; ++i)
        c.链接[size_t(i)] = QStringLiteral("L%1").arg(i + 1);
    c.链接[2] = QString(120, QLatin1Char('x'));
    c.链接[6] = QString(150, QLatin1Char('y'));
    c.每日一言 = QStringLiteral("千里之行，始于足下。");
    return c;
}

// Headlines "T1".."T10" with links of the given lengths ("" for 0).
早报内容 带链接长度(const QList<int> &长度)
{
    早报内容 c;
    for (int i = 0; i < 10; ++i) {
        c.标题[size_t(i)] = QStringLiteral("T%1").arg(i + 1);
        c.链接[size_t(i)] = QString(长度.value(i), QLatin1Char('h'));
    }
    return c;
}

QStringList 标题块(const QStringList &行)
{
    // seven head lines, three tail lines
    return 行.mid(7, 行.size() - 10);
}

} // namespace

class ReportTest : public QObject
{
    Q_OBJECT
private slots:
    void exampleBytes()
    {
        QFETCH(QString, 固定文件);
        QFETCH(bool, 含链接);
        const 早报内容 c = 示例();
        const QStringList lines = 含链接 ? 链接早报行(c) : 普通早报行(c);
        const QByteArray bytes = 平台::编码文本行(lines, GB18030).字节;
        QCOMPARE(bytes, 测试::读取(QFINDTESTDATA(固定文件)));
    }
    void exampleBytes_data()
    {
        QTest::addColumn<QString>("固定文件");
        QTest::addColumn<bool>("含链接");
        QTest::newRow("plain") << "fixtures/example_plain.gb18030.txt" << false;
        QTest::newRow("linked") << "fixtures/example_linked.gb18030.txt" << true;
    }

    void tailBytes()
    {
        // "每日一言：" with its full-width colon, and the asterisk line.
        const QByteArray bytes = 平台::编码文本行(普通早报行(示例()), GB18030).字节;
        QVERIFY(bytes.contains(QByteArray::fromHex("C3BFC8D5D2BBD1D4A3BA0D0A")));
        QVERIFY(bytes.contains(QByteArray(33, '*') + "\r\n"));
        QVERIFY(bytes.endsWith("\r\n"));
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    }

    void plainReportOfEmptyWindow()
    {
        早报内容 c;
        c.日期 = QStringLiteral("2026/12/13");
        c.城市 = QStringLiteral("龙岗");
        const QStringList lines = 普通早报行(c);
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines[0], QStringLiteral("2026/12/13 早报"));
        QCOMPARE(lines[1], QStringLiteral("龙岗天气: "));
        QCOMPARE(lines[2], QStringLiteral("平均气温:  最低:  最高:"));
        QCOMPARE(lines[3], QStringLiteral("紫外线指数: "));
        QCOMPARE(lines[4], QStringLiteral("感冒指数: "));
        QCOMPARE(lines[5], QStringLiteral("穿衣指数: "));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(lines[7 + i], QStringLiteral("%1:").arg(i + 1));
        QCOMPARE(lines[18], QStringLiteral("每日一言："));
        QCOMPARE(lines[19], QStringLiteral("    "));
    }

    void linkedHeadlineBlock()
    {
        QFETCH(QList<int>, 链接长度);
        QFETCH(QStringList, 期望);
        QCOMPARE(标题块(链接早报行(带链接长度(链接长度))), 期望);
        // the plain report lists every headline whatever the links are
        QCOMPARE(普通早报行(带链接长度(链接长度)).size(), 20);
    }
    void linkedHeadlineBlock_data()
    {
        QTest::addColumn<QList<int>>("链接长度");
        QTest::addColumn<QStringList>("期望");
        const QString h119(119, QLatin1Char('h'));
        QTest::newRow("119 written, 120 skipped")
            << QList<int>{119, 120, 0, 0, 0, 0, 0, 0, 0, 0}
            << QStringList{"1<a href=\"" + h119 + "\">T1</a>", "2<a href=\"\">T3</a>", "3<a href=\"\">T4</a>",
                           "4<a href=\"\">T5</a>", "5<a href=\"\">T6</a>", "6<a href=\"\">T7</a>",
                           "7<a href=\"\">T8</a>", "8<a href=\"\">T9</a>", "9<a href=\"\">T10</a>"};
        QTest::newRow("all links long") << QList<int>(10, 120) << QStringList{};
        QTest::newRow("links 2 and 5 long")
            << QList<int>{1, 200, 1, 1, 121, 1, 1, 1, 1, 1}
            << QStringList{"1<a href=\"h\">T1</a>", "2<a href=\"h\">T3</a>", "3<a href=\"h\">T4</a>",
                           "4<a href=\"h\">T6</a>", "5<a href=\"h\">T7</a>", "6<a href=\"h\">T8</a>",
                           "7<a href=\"h\">T9</a>", "8<a href=\"h\">T10</a>"};
    }

    void linkedLineCount()
    {
        QCOMPARE(链接早报行(带链接长度(QList<int>(10, 120))).size(), 10);
        QCOMPARE(链接早报行(带链接长度(QList<int>(10, 5))).size(), 20);
        const QStringList lines = 链接早报行(带链接长度(QList<int>(10, 120)));
        QCOMPARE(lines[6], lines[7]); // the two asterisk lines meet
    }

    void titlesAndLinksUnescaped()
    {
        早报内容 c;
        c.标题[0] = QStringLiteral("He said \"<b>&amp;</b>\"\nnext");
        c.链接[0] = QStringLiteral("https://a.test/?q=\"x\"&y=<z>");
        QCOMPARE(链接早报行(c)[7],
                 QStringLiteral("1<a href=\"https://a.test/?q=\"x\"&y=<z>\">He said \"<b>&amp;</b>\"\nnext</a>"));
        QCOMPARE(普通早报行(c)[7], QStringLiteral("1:He said \"<b>&amp;</b>\"\nnext"));
    }

    void unrepresentableBecomesQuestionMark()
    {
        const 平台::编码结果 r = 平台::编码文本行({QStringLiteral("a€b")}, 平台::代码页("ISO-8859-1"));
        QCOMPARE(r.字节, QByteArray("a?b\r\n"));
        QVERIFY(!r.无损);
    }
};

MORVANE_TEST_GUILESS_MAIN(ReportTest)
#include "tst_report.moc"
