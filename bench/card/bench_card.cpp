// Prints what the picture card costs beside the plain text report of the
// same morning, measured in the same run: the time to make it (lines,
// painting and PNG for the card; lines and encoding for the text) and its
// size. The first card of a process also loads the fonts, which a card run
// pays once; it is timed on its own. Runs of the two take turns (each round
// starting with the other one); the figures are medians.

#include "median.h"
#include "platform/codepage.h"
#include "platform/textfile.h"
#include "report/card.h"
#include "table_row.h"
#include "window/card_painter.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The demo morning of 龙岗, as the window shows it.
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
              QStringLiteral("城市绿道串联六座公园，骑行爱好者可一路畅通")};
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

// The same morning with every text at the card's longest, in ever other
// characters: the biggest card there can be.
生成早报::卡片资料 最满资料()
{
    生成早报::卡片资料 card = 演示资料();
    int next = 0;
    const auto text = [&next] {
        QString t;
        for (qsizetype i = 0; i < 生成早报::卡片字数上限; ++i, ++next)
            t += QChar(0x4E00 + (next * 37) % 0x5000);
        return t;
    };
    for (QString &t : card.内容.标题)
        t = text();
    card.内容.每日一言 = text();
    for (auto &index : card.指数)
        index = {QStringLiteral("指数"), text(), text()};
    for (qsizetype i = 0; i < 生成早报::卡片附加行上限; ++i)
        card.附加行 << text();
    return card;
}

QByteArray 文本早报(const 生成早报::卡片资料 &资料)
{
    return 平台::编码文本行(生成早报::普通早报行(资料.内容), 平台::代码页::系统()).字节;
}

double 毫秒(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// Medians of 轮数 rounds in which the two take turns, in milliseconds.
std::pair<double, double> 轮流(int 轮数, const std::function<void()> &我们的, const std::function<void()> &基准)
{
    std::vector<double> ours;
    std::vector<double> base;
    for (int i = 0; i < 轮数; ++i) {
        if (i % 2 == 0) {
            ours.push_back(毫秒(我们的));
            base.push_back(毫秒(基准));
        } else {
            base.push_back(毫秒(基准));
            ours.push_back(毫秒(我们的));
        }
    }
    return {中位(ours), 中位(base)};
}

} // namespace

int main(int argc, char *argv[])
{
    // Painting needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 21;

    const 生成早报::卡片资料 demo = 演示资料();
    QByteArray png;
    QByteArray text;
    const double first = 毫秒([&] { png = 卡片图::画PNG(生成早报::卡片版面(demo)); });
    const double firstText = 毫秒([&] { text = 文本早报(demo); });
    表格行(QStringLiteral("card of the demo morning, first of the process (fonts loaded)"), first, firstText,
           QStringLiteral("ms"), QStringLiteral("the plain text report of that morning"));

    const auto [card, plain] = 轮流(
        rounds, [&] { png = 卡片图::画PNG(生成早报::卡片版面(demo)); }, [&] { text = 文本早报(demo); });
    表格行(QStringLiteral("card of the demo morning (lines, painting, PNG), median of %1").arg(rounds), card, plain,
           QStringLiteral("ms"), QStringLiteral("the plain text report (lines, encoding)"));
    表格行(QStringLiteral("size of the demo morning's card"), png.size() / 1024.0, text.size() / 1024.0,
           QStringLiteral("KiB"), QStringLiteral("the plain text report"), QStringLiteral("under 2048 KiB"));

    // Where the card's time goes.
    QImage image;
    const auto [paint, encode] = 轮流(
        rounds, [&] { image = 卡片图::画(生成早报::卡片版面(demo)); }, [&] { png = 卡片图::PNG(image); });
    std::printf("demo card: painting %.2f ms, PNG %.2f ms (medians of %d)\n", paint, encode, rounds);

    const 生成早报::卡片资料 full = 最满资料();
    QByteArray fullPng;
    QByteArray fullText;
    const auto [fullCard, fullPlain] = 轮流(
        std::max(1, rounds / 3), [&] { fullPng = 卡片图::画PNG(生成早报::卡片版面(full)); },
        [&] { fullText = 文本早报(full); });
    表格行(QStringLiteral("card with every text at its longest, median of %1").arg(std::max(1, rounds / 3)), fullCard,
           fullPlain, QStringLiteral("ms"), QStringLiteral("the plain text report of that morning"));
    表格行(QStringLiteral("size of the card with every text at its longest"), fullPng.size() / 1024.0,
           fullText.size() / 1024.0, QStringLiteral("KiB"), QStringLiteral("the plain text report"),
           QStringLiteral("under 2048 KiB"));
    std::printf("demo card %lld bytes, %d x %d; full card %lld bytes; text %lld and %lld bytes\n",
                qlonglong(png.size()), image.width(), image.height(), qlonglong(fullPng.size()), qlonglong(text.size()),
                qlonglong(fullText.size()));
    return 0;
}
