// The report as a picture card: its lines (report/card), its content from
// the morning state, the painting (size, dimensions, ink for every
// character, a golden image), the window's "复制为图片", and the card run
// in this process and as the program itself.

#include "message_log.h"
#include "source_server.h"
#include "testenv.h"

#include "morning/card.h"
#include "morning/command_line.h"
#include "platform/datafolder.h"
#include "platform/settings.h"
#include "report/card.h"
#include "report/write.h"
#include "window/card_painter.h"
#include "window/main_window.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QSet>
#include <QtTest>

#include <memory>

using 生成早报::卡片行;
using 类别 = 卡片行::类别;

Q_DECLARE_METATYPE(生成早报::卡片资料)

namespace {

constexpr qsizetype 两兆 = 2 * 1024 * 1024;

QString 类名(类别 类)
{
    switch (类) {
    case 类别::日期:
        return QStringLiteral("日期");
    case 类别::小标题:
        return QStringLiteral("小标题");
    case 类别::新闻:
        return QStringLiteral("新闻");
    case 类别::指数:
        return QStringLiteral("指数");
    case 类别::正文:
        return QStringLiteral("正文");
    case 类别::淡:
        return QStringLiteral("淡");
    }
    return {};
}

// A line as "kind|mark|text", for comparing whole layouts.
QStringList 写成文字(const QList<卡片行> &版面)
{
    QStringList out;
    for (const 卡片行 &line : 版面)
        out << 类名(line.类) + u'|' + line.标记 + u'|' + line.文字;
    return out;
}

// The demo morning of 龙岗 as the window shows it, on a fixed day.
生成早报::卡片资料 演示资料()
{
    生成早报::卡片资料 card;
    生成早报::早报内容 &c = card.内容;
    c.日期 = QStringLiteral("2026/12/13");
    c.城市 = QStringLiteral("龙岗");
    c.天气 = QStringLiteral("多云");
    c.平均气温 = QStringLiteral("24℃");
    c.最低气温 = QStringLiteral("19℃");
    c.最高气温 = QStringLiteral("27℃");
    c.标题 = {QStringLiteral("市图书馆夜间开放延长至晚十点，周末增设亲子阅读专场"),
              QStringLiteral("春季义务植树活动本周六启动，全市设二十个报名点"),
              QStringLiteral("地铁五号线南延段完成全线轨道铺设，预计年内试运营"),
              QStringLiteral("气象部门提醒：未来三天有明显降温，早晚注意添衣"),
              QStringLiteral("社区食堂试点扩大到四十个街道，老年人用餐可享优惠"),
              QStringLiteral("本地高校公布校园开放日安排，市民可提前预约参观"),
              QStringLiteral("新增三千个公共充电桩，覆盖主要居住小区和停车场"),
              QStringLiteral("“春风行动”招聘会本周举行，家门口岗位超过八千个"),
              QStringLiteral("全民健身运动会开幕，设跳绳、毽球等十二个项目"),
              QStringLiteral("城市绿道串联六座公园，骑行爱好者可一路畅通 (10 km)")};
    for (int i = 0; i < 10; ++i)
        c.链接[size_t(i)] = QStringLiteral("https://news.example/%1.html").arg(i + 1);
    c.紫外线指数2 = QStringLiteral("紫外线强度较弱，外出前可涂擦低倍数防晒霜。");
    c.感冒指数2 = QStringLiteral("气温适中，感冒机率较低，注意劳逸结合。");
    c.穿衣指数2 = QStringLiteral("建议穿薄外套或长袖衬衫加单裤。");
    c.每日一言 = QStringLiteral("粗缯大布裹生涯，腹有诗书气自华。——苏轼 ");
    card.风向 = QStringLiteral("东南风");
    card.风速 = QStringLiteral("3.2");
    card.风力 = QStringLiteral("2级");
    card.指数 = {{{QStringLiteral("空调指数"), QStringLiteral("较少开启"),
                   QStringLiteral("体感舒适，室内不必开空调，开窗通风即可。")},
                  {QStringLiteral("运动指数"), QStringLiteral("较适宜"),
                   QStringLiteral("云量较多但无降水，适合慢跑、骑行等户外运动。")},
                  {QStringLiteral("紫外线指数"), QStringLiteral("弱"), c.紫外线指数2},
                  {QStringLiteral("感冒指数"), QStringLiteral("少发"), c.感冒指数2},
                  {QStringLiteral("穿衣指数"), QStringLiteral("较舒适"), c.穿衣指数2}}};
    return card;
}

// Pixels dark enough to be ink.
qint64 墨迹(const QImage &图)
{
    const QImage image = 图.convertToFormat(QImage::Format_RGB32);
    qint64 dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(line[x]) < 200;
    }
    return dark;
}

// Pixels of two images of one size that differ by more than antialiasing
// and hinting make them differ (in any channel).
qint64 不同像素(const QImage &甲, const QImage &乙)
{
    const QImage a = 甲.convertToFormat(QImage::Format_RGB32);
    const QImage b = 乙.convertToFormat(QImage::Format_RGB32);
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({qAbs(qRed(la[x]) - qRed(lb[x])), qAbs(qGreen(la[x]) - qGreen(lb[x])),
                                    qAbs(qBlue(la[x]) - qBlue(lb[x]))});
            differ += d > 48;
        }
    }
    return differ;
}

// The pixels alone, for comparing: RGB, whatever ratio the image says.
QImage 像素(const QImage &图)
{
    QImage image = 图.convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

// The last row with ink, -1 when there is none.
int 末行墨迹(const QImage &图)
{
    const QImage image = 像素(图);
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 200)
                return y;
        }
    }
    return -1;
}

QImage 读PNG(const QByteArray &字节)
{
    QBuffer buffer;
    buffer.setData(字节);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The fonts the golden image is made with; scripts/setup installs both.
const QStringList 定字体{QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")};

QString 金样文件()
{
    return 测试::源文件(QStringLiteral("tests/card/fixtures/card.png"));
}

QProcessEnvironment 调度环境()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

bool 都是警告(const QStringList &行)
{
    return std::all_of(行.begin(), 行.end(), [](const QString &l) { return l.startsWith(u"morvane: warning: "); });
}

QString 状态栏(const QWidget &w)
{
    return 测试::控件<QLabel>(w, QStringLiteral("状态"))->text();
}

} // namespace

class CardTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<测试::来源服务器> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;

    // The morning of a start against the demo sources, in this process.
    早报状态 演示早晨(const std::optional<QString> &城市 = std::nullopt)
    {
        命令行::无窗口早报 run;
        准备早报(run, 城市, [](const QString &) {});
        return run.状态;
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<测试::来源服务器>();
        QVERIFY2(m_server->已启动(), qPrintable(m_server->错误()));
    }

    void init()
    {
        测试::清空数据文件夹();
        m_server->重置();
        m_server->写入设置();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void layoutOfAWholeMorning()
    {
        const 生成早报::卡片资料 card = 演示资料();
        QCOMPARE(写成文字(生成早报::卡片版面(card)), (QStringList{
                                                         "日期||2026/12/13 早报",
                                                         "小标题||新闻热点",
                                                         "新闻|1|市图书馆夜间开放延长至晚十点，周末增设亲子阅读专场",
                                                         "新闻|2|春季义务植树活动本周六启动，全市设二十个报名点",
                                                         "新闻|3|地铁五号线南延段完成全线轨道铺设，预计年内试运营",
                                                         "新闻|4|气象部门提醒：未来三天有明显降温，早晚注意添衣",
                                                         "新闻|5|社区食堂试点扩大到四十个街道，老年人用餐可享优惠",
                                                         "新闻|6|本地高校公布校园开放日安排，市民可提前预约参观",
                                                         "新闻|7|新增三千个公共充电桩，覆盖主要居住小区和停车场",
                                                         "新闻|8|“春风行动”招聘会本周举行，家门口岗位超过八千个",
                                                         "新闻|9|全民健身运动会开幕，设跳绳、毽球等十二个项目",
                                                         "新闻|10|城市绿道串联六座公园，骑行爱好者可一路畅通 (10 km)",
                                                         "小标题||龙岗天气",
                                                         "正文||天气情况：多云",
                                                         "正文||平均气温：24℃  最低气温：19℃  最高气温：27℃",
                                                         "正文||风向：东南风  风速：3.2  风力：2级",
                                                         "指数|空调指数：|较少开启",
                                                         "淡||体感舒适，室内不必开空调，开窗通风即可。",
                                                         "指数|运动指数：|较适宜",
                                                         "淡||云量较多但无降水，适合慢跑、骑行等户外运动。",
                                                         "指数|紫外线指数：|弱",
                                                         "淡||紫外线强度较弱，外出前可涂擦低倍数防晒霜。",
                                                         "指数|感冒指数：|少发",
                                                         "淡||气温适中，感冒机率较低，注意劳逸结合。",
                                                         "指数|穿衣指数：|较舒适",
                                                         "淡||建议穿薄外套或长袖衬衫加单裤。",
                                                         "小标题||每日一言",
                                                         "正文||粗缯大布裹生涯，腹有诗书气自华。——苏轼",
                                                     }));
    }

    // Lines of the card beside what a case changes in the demo morning.
    void layoutCases_data()
    {
        QTest::addColumn<生成早报::卡片资料>("card");
        QTest::addColumn<QStringList>("has");   // lines, in this order
        QTest::addColumn<QStringList>("lacks"); // texts on no line

        生成早报::卡片资料 noNews = 演示资料();
        noNews.内容.标题 = {};
        noNews.内容.标题[3] = QStringLiteral(" \n ");
        QTest::newRow("no news: one muted line")
            << noNews << QStringList{"小标题||新闻热点", "淡||暂无新闻", "小标题||龙岗天气"}
            << QStringList{"新闻|1|", "新闻|4|"};

        生成早报::卡片资料 oneMissing = 演示资料();
        oneMissing.内容.标题[2].clear();
        QTest::newRow("a headline missing keeps the numbers")
            << oneMissing
            << QStringList{"新闻|2|春季义务植树活动本周六启动，全市设二十个报名点", "新闻|3|—",
                           "新闻|4|气象部门提醒：未来三天有明显降温，早晚注意添衣"}
            << QStringList{};

        生成早报::卡片资料 noWeather = 演示资料();
        noWeather.内容.城市 = QStringLiteral("火星城");
        noWeather.内容.天气 = noWeather.内容.平均气温 = noWeather.内容.最低气温 = noWeather.内容.最高气温 = QString();
        noWeather.风向 = noWeather.风速 = noWeather.风力 = QString();
        noWeather.指数 = {};
        QTest::newRow("a city without weather")
            << noWeather << QStringList{"小标题||火星城天气", "淡||暂无天气", "小标题||每日一言"}
            << QStringList{"天气情况", "空调指数"};

        生成早报::卡片资料 someMissing = 演示资料();
        someMissing.内容.平均气温.clear();
        someMissing.指数[1] = {QStringLiteral("运动指数"), {}, {}};
        QTest::newRow("values missing are dashes") << someMissing
                                                   << QStringList{"正文||平均气温：—  最低气温：19℃  最高气温：27℃",
                                                                  "指数|运动指数：|—", "指数|紫外线指数：|弱"}
                                                   << QStringList{"云量较多"};

        生成早报::卡片资料 controls = 演示资料();
        controls.内容.标题[0] = QStringLiteral("上一行\n下一行\r\n\u202Eexe.txt\u202C 完");
        controls.内容.城市 = QStringLiteral("龙\u2028岗");
        QTest::newRow("line breaks and direction controls")
            << controls << QStringList{"新闻|1|上一行 下一行  exe.txt 完", "小标题||龙 岗天气"}
            << QStringList{"\u202E", "\n"};

        生成早报::卡片资料 longOnes = 演示资料();
        longOnes.内容.标题[0] = QString(150, u'长');
        // a surrogate pair across the cut: left out whole
        longOnes.内容.每日一言 = QString(118, u'言') + QStringLiteral("😀尾");
        QTest::newRow("texts cut at 120 characters")
            << longOnes << QStringList{"新闻|1|" + QString(119, u'长') + "…", "正文||" + QString(118, u'言') + "…"}
            << QStringList{"😀", QString(120, u'长')};
        生成早报::卡片资料 fits = 演示资料();
        fits.内容.标题[0] = QString(120, u'满');
        QTest::newRow("120 characters stay whole")
            << fits << QStringList{"新闻|1|" + QString(120, u'满')} << QStringList{"…"};

        生成早报::卡片资料 extra = 演示资料();
        extra.附加行 = {QStringLiteral("南山：晴 18～25℃"), QString(), QStringLiteral("福田：多云")};
        生成早报::卡片资料 manyExtra = 演示资料();
        for (int i = 1; i <= 13; ++i)
            manyExtra.附加行 << QStringLiteral("城%1").arg(i);
        QTest::newRow("at most ten extra lines")
            << manyExtra << QStringList{"正文||城1", "正文||城10", "淡||（另有 3 行未列出）", "小标题||每日一言"}
            << QStringList{"城11"};
        QTest::newRow("extra lines after the weather")
            << extra
            << QStringList{"淡||建议穿薄外套或长袖衬衫加单裤。", "正文||南山：晴 18～25℃", "正文||福田：多云",
                           "小标题||每日一言"}
            << QStringList{};

        生成早报::卡片资料 noSaying = 演示资料();
        noSaying.内容.每日一言 = QStringLiteral(" ");
        QTest::newRow("no saying") << noSaying << QStringList{"小标题||每日一言", "淡||暂无"} << QStringList{};
    }
    void layoutCases()
    {
        QFETCH(生成早报::卡片资料, card);
        QFETCH(QStringList, has);
        QFETCH(QStringList, lacks);

        const QList<卡片行> layout = 生成早报::卡片版面(card);
        const QStringList lines = 写成文字(layout);
        qsizetype at = -1;
        for (const QString &line : has) {
            const qsizetype found = lines.indexOf(line, at + 1);
            QVERIFY2(found > at,
                     qPrintable(line + QStringLiteral("\n  not after line %1 of\n").arg(at) + lines.join(u'\n')));
            at = found;
        }
        for (const QString &text : lacks)
            for (const QString &line : lines)
                QVERIFY2(!line.contains(text), qPrintable(text + QStringLiteral(" in ") + line));
        // the first line is the report's, whatever the report says there
        QCOMPARE(layout.first(), (卡片行{类别::日期, 生成早报::普通早报行(card.内容).first(), {}}));
        for (const 卡片行 &line : layout)
            QVERIFY2(line.文字.size() <= 生成早报::卡片字数上限, qPrintable(line.文字));
    }

    // The card's content is what the window shows: its captions (℃ on the
    // temperatures), the five indices in its order.
    void contentFromTheState()
    {
        早报状态 state;
        state.城市 = QStringLiteral("北京");
        auto &w = state.天气;
        w.weather = QStringLiteral("晴");
        w.temp = QStringLiteral("3");
        w.templow = QStringLiteral("-4");
        w.temphigh = QStringLiteral("8");
        w.winddirect = QStringLiteral("北风");
        w.windspeed = QStringLiteral("5.1");
        w.windpower = QStringLiteral("3级");
        w.空调指数 = {QStringLiteral("开启制暖空调"), QStringLiteral("天冷。")};
        w.运动指数 = {QStringLiteral("较不宜"), QStringLiteral("风大。")};
        w.紫外线指数 = {QStringLiteral("中等"), QStringLiteral("涂防晒。")};
        w.感冒指数 = {QStringLiteral("较易发"), std::nullopt};
        w.穿衣指数 = {QStringLiteral("冷"), QStringLiteral("穿棉衣。")};
        state.新闻[0] = {QStringLiteral("头条"), QStringLiteral("https://n.example/1")};
        state.每日一言 = QStringLiteral("一言 ");

        const 生成早报::卡片资料 card =
            生成早报::取卡片资料(state, QStringLiteral("2026/1/5"), QDateTime(QDate(2026, 1, 5), QTime(7, 30)),
                                 {QStringLiteral("附")});
        QCOMPARE(card.内容.日期, QStringLiteral("2026/1/5"));
        QCOMPARE(card.内容.最低气温, QStringLiteral("-4℃"));
        QCOMPARE(card.内容.标题[0], QStringLiteral("头条"));
        QCOMPARE(card.风向 + card.风速 + card.风力, QStringLiteral("北风5.13级"));
        const std::array<生成早报::指数说明, 5> indices{{
            {QStringLiteral("空调指数"), QStringLiteral("开启制暖空调"), QStringLiteral("天冷。")},
            {QStringLiteral("运动指数"), QStringLiteral("较不宜"), QStringLiteral("风大。")},
            {QStringLiteral("紫外线指数"), QStringLiteral("中等"), QStringLiteral("涂防晒。")},
            {QStringLiteral("感冒指数"), QStringLiteral("较易发"), QString()},
            {QStringLiteral("穿衣指数"), QStringLiteral("冷"), QStringLiteral("穿棉衣。")},
        }};
        QVERIFY(card.指数 == indices);
        QCOMPARE(card.附加行, QStringList{QStringLiteral("附")});
        QCOMPARE(生成早报::普通早报行(card.内容),
                 生成早报::早报行(state, 生成早报::种类::普通, QStringLiteral("2026/1/5"),
                                  QDateTime(QDate(2026, 1, 5), QTime(7, 30))));
    }

    // 750 wide at a pixel ratio of 2, under 2 MB however full the morning.
    void pictureSizeAndDimensions_data()
    {
        QTest::addColumn<生成早报::卡片资料>("card");
        QTest::addColumn<int>("minHeight"); // device pixels

        QTest::newRow("the demo morning") << 演示资料() << 1500;
        生成早报::卡片资料 full = 演示资料();
        // every text at its longest, in ever other characters (repeats
        // would compress)
        int next = 0;
        const auto dense = [&next] {
            QString text;
            for (int i = 0; i < 300; ++i, ++next)
                text += QChar(0x4E00 + (next * 37) % 0x5000);
            return text;
        };
        for (QString &t : full.内容.标题)
            t = dense();
        full.内容.每日一言 = dense();
        for (auto &index : full.指数)
            index = {QStringLiteral("警"), dense(), dense()};
        for (int i = 0; i < 10; ++i)
            full.附加行 << dense();
        QTest::newRow("every text at its longest") << full << 5000;
        QTest::newRow("nothing at all") << 生成早报::卡片资料{} << 500;
    }
    void pictureSizeAndDimensions()
    {
        QFETCH(生成早报::卡片资料, card);
        QFETCH(int, minHeight);

        const QImage image = 卡片图::画(生成早报::卡片版面(card));
        QCOMPARE(image.width(), 1500);
        QCOMPARE(image.devicePixelRatio(), 2.0);
        QVERIFY2(image.height() >= minHeight, qPrintable(QString::number(image.height())));
        const QByteArray png = 卡片图::PNG(image);
        QVERIFY2(png.size() < 两兆, qPrintable(QString::number(png.size())));
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage read = 读PNG(png);
        QCOMPARE(read.size(), image.size());
        // it says it is drawn at twice 96 dpi
        QCOMPARE(qRound(read.dotsPerMeterX() * 0.0254), 192);
        QCOMPARE(像素(read), 像素(image));
        // nothing drawn in the margin below the last line
        QCOMPARE(墨迹(image.copy(0, image.height() - 60, image.width(), 60)), 0);
        QCOMPARE(生成早报::卡片画法(卡片图::画PNG)(生成早报::卡片版面(card)), png);
    }

    // Every character the card can hold, drawn by the painter in the font
    // of its line, puts ink down (WenQuanYi Micro Hei has a ℃ that draws
    // nothing, and the locale's sans-serif is that font here): the mornings
    // of the demo cities, every saying of the database, the card's own words.
    void everyCharacterHasInk()
    {
        QHash<类别, QString> byKind;
        QHash<类别, QString> marks;
        for (const char *city : {"龙岗", "北京", "杭州"}) {
            const 早报状态 state = 演示早晨(QString::fromUtf8(city));
            QVERIFY(!state.新闻[0].标题.isEmpty());
            QVERIFY(state.天气.temp);
            for (const 卡片行 &line : 生成早报::卡片版面(生成早报::取卡片资料(state, QStringLiteral("2026/12/13"),
                                                                              QDateTime::currentDateTime(),
                                                                              {QStringLiteral("南山：晴 18～25℃")}))) {
                byKind[line.类] += line.文字;
                marks[line.类] += line.标记;
            }
        }
        const QStringList rows =
            QString::fromUtf8(测试::读取(测试::源文件(QStringLiteral("data/名言警句.tsv")))).split(u'\n');
        for (const QString &row : rows)
            byKind[类别::正文] += row.section(u'\t', 1);
        byKind[类别::淡] += QStringLiteral("暂无新闻暂无天气暂无—");
        byKind[类别::日期] += QStringLiteral("0123456789/-.: 早报（新闻截至，暂无天气每日一言）");
        byKind[类别::新闻] += QStringLiteral("—…");

        const auto drawn = [](类别 kind, const QString &text, const QString &mark) {
            return 墨迹(卡片图::画({卡片行{kind, text, mark}}));
        };
        QStringList blank;
        int checked = 0;
        const auto check = [&](类别 kind, const QString &text, bool asMark) {
            const qint64 none = drawn(kind, QString(), QString());
            QSet<char32_t> seen;
            for (const char32_t c : text.toUcs4()) {
                if (QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control || seen.contains(c))
                    continue;
                seen.insert(c);
                ++checked;
                const QString one = QString::fromUcs4(&c, 1);
                if (drawn(kind, asMark ? QString() : one, asMark ? one : QString()) <= none)
                    blank << QStringLiteral("%1 (U+%2) as %3%4")
                                 .arg(one)
                                 .arg(uint(c), 4, 16, QLatin1Char('0'))
                                 .arg(类名(kind), asMark ? QStringLiteral(" mark") : QString());
            }
        };
        for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
            check(it.key(), it.value(), false);
        for (auto it = marks.cbegin(); it != marks.cend(); ++it)
            check(it.key(), it.value(), true);
        QVERIFY(checked > 1000);
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join(u'\n')));
    }

    // The demo card as it should look, in pinned fonts, within a tolerance
    // that passes antialiasing and hinting but not one character changed.
    // MORVANE_UPDATE_GOLDEN=1 writes the golden image anew.
    void goldenImage()
    {
        for (const QString &family : 定字体)
            QVERIFY2(QFontDatabase::hasFamily(family),
                     qPrintable(family + QStringLiteral(" is not installed (scripts/setup)")));
        const QImage image = 卡片图::画(生成早报::卡片版面(演示资料()), 定字体);
        if (qEnvironmentVariableIsSet("MORVANE_UPDATE_GOLDEN")) {
            测试::写入(金样文件(), 卡片图::PNG(image));
            qInfo("written %s", qPrintable(金样文件()));
        }
        const QImage golden = 读PNG(测试::读取(金样文件()));
        QVERIFY2(!golden.isNull(), qPrintable(金样文件()));
        const qint64 allowed = qint64(image.width()) * image.height() / 20000; // 0.005 %
        const QString saved = QDir(m_dir->path()).filePath(QStringLiteral("card.png"));
        if (golden.size() != image.size() || 不同像素(golden, image) > allowed) {
            测试::写入(saved, 卡片图::PNG(image));
            QFAIL(qPrintable(QStringLiteral("the card differs from %1: see %2 (%3 × %4 against %5 × %6)")
                                 .arg(金样文件(), saved)
                                 .arg(image.width())
                                 .arg(image.height())
                                 .arg(golden.width())
                                 .arg(golden.height())));
        }
        // The tolerance holds a change of one character.
        生成早报::卡片资料 changed = 演示资料();
        changed.内容.标题[4][3] = u'点';
        const QImage other = 卡片图::画(生成早报::卡片版面(changed), 定字体);
        QCOMPARE(other.size(), golden.size());
        QVERIFY2(不同像素(golden, other) > allowed, qPrintable(QString::number(不同像素(golden, other))));
    }

    // "复制为图片": the card of what the window shows, as an image and as
    // PNG, and a line in the status bar; the text report is not touched.
    void windowCopiesThePicture()
    {
        测试::消息记录 boxes;
        主窗口::外界 world = boxes.外界();
        world.时钟 = [] { return QDateTime(QDate(2026, 12, 13), QTime(7, 30)); };
        主窗口 w(world);
        const 早报状态 state = 演示早晨();
        w.设置早报(state);
        QAction *copy = nullptr;
        for (QAction *action : w.actions()) {
            if (action->text() == u"复制为图片")
                copy = action;
        }
        QVERIFY(copy);
        QCOMPARE(copy->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
        QCOMPARE(w.contextMenuPolicy(), Qt::ActionsContextMenu);
        QGuiApplication::clipboard()->clear();
        copy->trigger();

        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime && mime->hasImage());
        const QByteArray png = mime->data(QStringLiteral("image/png"));
        const QByteArray expected =
            卡片图::画PNG(生成早报::卡片版面(生成早报::取卡片资料(state, 生成早报::日期文字(QDate(2026, 12, 13)),
                                                                  QDateTime(QDate(2026, 12, 13), QTime(7, 30)))));
        QCOMPARE(png, expected);
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        QCOMPARE(image.width(), 1500);
        QCOMPARE(像素(image), 像素(读PNG(png)));
        QCOMPARE(状态栏(w), QStringLiteral("早报图片已复制，可直接粘贴"));
        QVERIFY(!mime->hasText());
        QVERIFY(!QFile::exists(生成早报::早报路径()));
        QVERIFY(!QFile::exists(生成早报::卡片路径()));
        QCOMPARE(boxes.列表.size(), 0);
    }

    // The card run in this process: where it writes, what it says, its exit
    // codes.
    void cardRun_data()
    {
        QTest::addColumn<QString>("out"); // relative to the case's folder; empty: the data folder's card
        QTest::addColumn<bool>("strict");
        QTest::addColumn<bool>("newsSet");
        QTest::addColumn<bool>("paints"); // false: the painting gives nothing
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // the last line, when not a warning

        QTest::newRow("to the data folder") << QString() << false << true << true << 0 << QString();
        QTest::newRow("to a new folder") << "新/早报.png" << false << true << true << 0 << QString();
        QTest::newRow("strict, every source fresh") << "c.png" << true << true << true << 0 << QString();
        QTest::newRow("strict, news not set") << "c.png" << true << false << true << 3 << QString();
        QTest::newRow("news not set, without strict") << "c.png" << false << false << true << 0 << QString();
        QTest::newRow("out is a folder") << "." << true << true << true << 1
                                         << "morvane: report not written: 无法写入 %1：同名的文件夹占用了这个位置";
        QTest::newRow("nothing painted") << "c.png" << false << true << false << 1
                                         << "morvane: report not written: 无法生成早报图片";
    }
    void cardRun()
    {
        QFETCH(QString, out);
        QFETCH(bool, strict);
        QFETCH(bool, newsSet);
        QFETCH(bool, paints);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        if (!newsSet)
            测试::写入设置项(QStringLiteral("news_host"), QString());

        命令行::早报任务 task;
        task.卡片 = true;
        task.严格 = strict;
        const QString path = out.isEmpty() ? 生成早报::卡片路径() : QDir(m_dir->path()).filePath(out);
        if (!out.isEmpty())
            task.输出路径 = path;
        QStringList lines;
        早报状态 state;
        const 生成早报::卡片画法 paint =
            paints ? 生成早报::卡片画法(卡片图::画PNG) : [](const QList<卡片行> &) { return QByteArray(); };
        QCOMPARE(命令行::运行卡片早报(
                     task, paint, [&](const QString &l) { lines << l; }, &state),
                 exitCode);
        if (said.isEmpty()) {
            QVERIFY2(都是警告(lines), qPrintable(lines.join(u'\n')));
            const QByteArray png = 测试::读取(path);
            QCOMPARE(png, 卡片图::画PNG(
                              生成早报::卡片版面(生成早报::取卡片资料(state, 生成早报::日期文字(QDate::currentDate()),
                                                                      QDateTime::currentDateTime()))));
            QCOMPARE(读PNG(png).width(), 1500);
        } else {
            QVERIFY(!lines.isEmpty());
            QCOMPARE(lines.last(), said.contains(u"%1") ? said.arg(QDir::toNativeSeparators(path)) : said);
            QVERIFY(都是警告(lines.mid(0, lines.size() - 1)));
        }
        // no text report, and nowhere else a card
        QVERIFY(!QFile::exists(生成早报::早报路径()));
        if (!out.isEmpty())
            QVERIFY(!QFile::exists(生成早报::卡片路径()));
    }

    // The program itself, as a scheduler starts it (no display, no platform
    // chosen) and with the offscreen platform chosen.
    void programWritesTheCard_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; empty: unset
        QTest::addColumn<QString>(
            "out"); // where the PNG is: a file of the case's folder, "-" stdout, "" the data folder

        QTest::newRow("no display") << QStringList{"--report", "card", "--out", "x.png"} << QString() << "x.png";
        QTest::newRow("offscreen chosen") << QStringList{"--report", "card", "--out", "x.png"} << "offscreen"
                                          << "x.png";
        QTest::newRow("to the data folder") << QStringList{"--report", "card"} << QString() << QString();
        QTest::newRow("to standard output") << QStringList{"--report", "card", "--out", "-"} << QString() << "-";
        QTest::newRow("another city") << QStringList{"--city", "杭州", "--report", "card", "--out", "x.png"}
                                      << QString() << "x.png";
    }
    void programWritesTheCard()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, platform);
        QFETCH(QString, out);

        QProcessEnvironment env = 调度环境();
        if (!platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        const 测试::运行结果 r = 测试::运行程序(QStringLiteral(MORVANE_PROGRAM), args, m_dir->path(), env);
        QCOMPARE(r.退出码, 0);
        QVERIFY2(都是警告(r.错误行()), r.错误.constData());
        QByteArray png;
        if (out == u"-") {
            png = r.输出;
            QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
        } else {
            QVERIFY(r.输出.isEmpty());
            png = 测试::读取(out.isEmpty() ? 生成早报::卡片路径() : QDir(m_dir->path()).filePath(out));
        }
        QVERIFY(png.size() < 两兆);
        const QImage image = 读PNG(png);
        QCOMPARE(image.width(), 1500);
        QVERIFY(image.height() > 1500);
        QVERIFY(!QFile::exists(生成早报::早报路径()));
        // The card of that morning (of the city given) as this process
        // paints it, down to the saying, which is drawn at random.
        const 早报状态 state = 演示早晨(args.contains(u"杭州") ? std::optional(QStringLiteral("杭州")) : std::nullopt);
        QList<卡片行> layout = 生成早报::卡片版面(
            生成早报::取卡片资料(state, 生成早报::日期文字(QDate::currentDate()), QDateTime::currentDateTime()));
        QCOMPARE(layout.at(layout.size() - 2).文字, QStringLiteral("每日一言"));
        layout.resize(layout.size() - 2);
        const QImage upper = 像素(卡片图::画(layout));
        const int rows = 末行墨迹(upper) + 1;
        QVERIFY(rows > 1000);
        QCOMPARE(像素(image).copy(0, 0, 1500, rows), upper.copy(0, 0, 1500, rows));
    }

    // What the program refuses for the card, as for every report.
    void programRefuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("made"); // made at "target" in the case's folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("line");

        QTest::newRow("onto a pipe")
            << QStringList{"--report", "card", "--out", "target"} << "pipe" << 1
            << "morvane: report not written: 无法写入 %1：这不是普通文件（设备、管道或套接字），不会替换它";
        QTest::newRow("strict, news not set")
            << QStringList{"--report", "card", "--strict", "--out", "target"} << "no news" << 3 << QString();
        QTest::newRow("an unknown variant")
            << QStringList{"--report", "picture"} << QString() << 2
            << "morvane: Unknown report variant 'picture': plain, links or card. See morvane --help.";
    }
    void programRefuses()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, made);
        QFETCH(int, exitCode);
        QFETCH(QString, line);

        const QString target = QDir(m_dir->path()).filePath(QStringLiteral("target"));
        if (made == u"pipe")
            QVERIFY(测试::造特殊文件(target, made));
        if (made == u"no news")
            测试::写入设置项(QStringLiteral("news_host"), QString());
        const 测试::运行结果 r =
            测试::运行程序(QStringLiteral(MORVANE_PROGRAM), args, m_dir->path(), 调度环境(), 30000);
        QCOMPARE(r.退出码, exitCode);
        QStringList lines = r.错误行();
        if (line.isEmpty()) {
            QVERIFY(都是警告(lines));
            QCOMPARE(读PNG(测试::读取(target)).width(), 1500);
        } else {
            QVERIFY(!lines.isEmpty());
            QCOMPARE(lines.takeLast(), line.contains(u"%1") ? line.arg(QStringLiteral("target")) : line);
            QVERIFY(都是警告(lines));
        }
        if (made == u"pipe")
            QCOMPARE(测试::文件种类(target), QStringLiteral("pipe"));
        QVERIFY(!QFile::exists(生成早报::卡片路径()));
    }

    // A program without its window library: the card cannot be painted,
    // and it says so; the text reports go on without it.
    void cardWithoutTheWindowLibrary()
    {
        const QString program = QDir(m_dir->path()).filePath(QStringLiteral("morvane"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_PROGRAM), program));
        const 测试::运行结果 r = 测试::运行程序(program,
                                                {QStringLiteral("--report"), QStringLiteral("card"),
                                                 QStringLiteral("--out"), QStringLiteral("x.png")},
                                                m_dir->path(), 调度环境());
        QCOMPARE(r.退出码, 1);
        QCOMPARE(r.错误行().size(), 1);
        QVERIFY2(
            r.错误行()[0].startsWith(
                u"morvane: report not written: the card needs the window's library: its library " MORVANE_WINDOW_FILE
                " is missing"),
            r.错误.constData());
        QVERIFY(!QFile::exists(QDir(m_dir->path()).filePath(QStringLiteral("x.png"))));
    }
};

MORVANE_TEST_MAIN(CardTest)
#include "tst_card.moc"
