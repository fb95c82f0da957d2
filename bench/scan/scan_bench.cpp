// Prints how long decoding, the two news scans and the weather scan take on
// large pages whose records stand at the very end, beside a baseline measured
// in the same run: QString::fromUtf8 for the decoding, one plain search
// through the page for the scans.
//
// And what reading by the structure costs the news step on a 1 MB page that
// is well-formed JSON (the text it keeps is all of the page, then read as
// JSON), beside the same page with one byte more after the callback, which
// is no JSON and keeps today's way (a start of the page, the scans); and the
// weather answer read by its structure beside the seventeen cuts. Runs of
// ours and of the baseline take turns; the figures are medians.

#include "median.h"
#include "sources/decode.h"
#include "sources/news_page.h"
#include "sources/weather.h"
#include "table_row.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QString page(qsizetype filler)
{
    QString text =
        QStringLiteral("artiList({\"pad\":\"") + QString(filler, QChar(u'新')) + QStringLiteral("\",\"list\":[");
    for (int i = 1; i <= 10; ++i)
        text +=
            QStringLiteral("{\"title\":\"第%1条新闻\",\"priority\":80,\"url\":\"https://n.example/%1.html\"},").arg(i);
    return text + QStringLiteral("]})");
}

// A weather answer whose values stand after a long padding value.
QString weatherPage(qsizetype filler)
{
    QString text = QStringLiteral("{\"pad\":\"") + QString(filler, QChar(u'云')) + QStringLiteral("\",\"result\":{");
    text +=
        QStringLiteral("\"weather\":\"多云\",\"temp\":\"24\",\"temphigh\":\"27\",\"templow\":\"19\",\"img\":\"1\",");
    text += QStringLiteral(
        "\"windspeed\":\"3.2\",\"winddirect\":\"东南风\",\"windpower\":\"2级\",\"updatetime\":\"t\",\"index\":[");
    for (const char16_t *name : {u"空调指数", u"运动指数", u"紫外线指数", u"感冒指数", u"洗车指数", u"穿衣指数"})
        text +=
            QStringLiteral("{\"iname\":\"%1\",\"ivalue\":\"较适宜\",\"detail\":\"建议。\"},").arg(QStringView(name));
    text.chop(1);
    return text + QStringLiteral("],\"aqi\":{}}}");
}

// A page as the channel writes it, of at least 字节 bytes: its records one
// after another, the first ten at its start.
QByteArray 记录页(qsizetype 字节)
{
    QByteArray text = "artiList({\"BBM54PGAwangning\":[\n";
    const QByteArray title = QStringLiteral("条：市图书馆夜间开放延长至晚十点，周末增设亲子阅读专场").toUtf8();
    for (int i = 1; text.size() < 字节; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += (i > 1 ? ",\n{\"id\":\"D" : "{\"id\":\"D") + n + "NEWS\",\"title\":\"第" + n + title
                + "\",\"priority\":89,\"url\":\"https://demo.invalid/news/2025/03/d" + n
                + "news.html\",\"ptime\":\"2025-03-14 07:07:00\",\"commentCount\":57,\"skipType\":\"doc\"}";
    }
    return text + "\n]})";
}

// Medians of 轮数 rounds in which 我们的 and 基准 take turns (each round
// starting with the other one), in milliseconds.
std::pair<double, double> 轮流(int 轮数, const std::function<void()> &我们的, const std::function<void()> &基准)
{
    std::vector<double> ours;
    std::vector<double> base;
    const auto time = [](const std::function<void()> &work) {
        QElapsedTimer t;
        t.start();
        work();
        return double(t.nsecsElapsed()) / 1e6;
    };
    for (int round = 0; round < 轮数; ++round) {
        if (round % 2 == 0) {
            ours.push_back(time(我们的));
            base.push_back(time(基准));
        } else {
            base.push_back(time(基准));
            ours.push_back(time(我们的));
        }
    }
    return {中位(std::move(ours)), 中位(std::move(base))};
}

// Best of a few runs, in milliseconds.
double best(const std::function<void()> &work)
{
    double fastest = 1e300;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        work();
        fastest = std::min(fastest, double(t.nsecsElapsed()) / 1e6);
    }
    return fastest;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    for (const qsizetype chars : {qsizetype(32 * 1024), qsizetype(1024 * 1024), qsizetype(16 * 1024 * 1024)}) {
        const QString text = page(chars);
        const QByteArray bytes = text.toUtf8();
        volatile qsizetype sink = 0;

        const double decode = best([&] { sink = 格式转换::字节转字符串(bytes).size(); });
        const double decodeBase = best([&] { sink = QString::fromUtf8(bytes).size(); });
        const double scans =
            best([&] { sink = 新闻页::标题扫描(text).标题.size() + 新闻页::链接扫描(text).链接.size(); });
        const double scanBase = best([&] { sink = text.indexOf(u"\"title\""); });

        if (chars == 1024 * 1024) {
            表格行(QStringLiteral("decoding a 1 MB page"), decode, decodeBase, QStringLiteral("ms"),
                   QStringLiteral("QString::fromUtf8"));
            表格行(QStringLiteral("title and link scans, 1 MB page"), scans, scanBase, QStringLiteral("ms"),
                   QStringLiteral("one search for \"title\""));
        }
        std::printf("page %9lld chars (%9lld bytes): decode %8.3f ms (fromUtf8 %8.3f ms), "
                    "titles+links %8.3f ms (one search %8.3f ms)\n",
                    static_cast<long long>(text.size()), static_cast<long long>(bytes.size()), decode, decodeBase,
                    scans, scanBase);
    }
    for (const qsizetype chars : {qsizetype(32 * 1024), qsizetype(1024 * 1024), qsizetype(16 * 1024 * 1024)}) {
        const QString text = weatherPage(chars);
        volatile qsizetype sink = 0;
        const double scan = best([&] { sink = sink + 天气页::扫描(text).已取项数; });
        const double base = best([&] { sink = text.indexOf(u"\"weather\""); });
        if (chars == 1024 * 1024)
            表格行(QStringLiteral("weather scan (17 cuts), 1 MB answer"), scan, base, QStringLiteral("ms"),
                   QStringLiteral("one search for \"weather\""));
        std::printf("weather answer %9lld chars: seventeen cuts %8.3f ms (one search %8.3f ms)\n",
                    static_cast<long long>(text.size()), scan, base);
    }
    {
        constexpr int rounds = 15;
        const QByteArray wellFormed = 记录页(qsizetype(1) << 20);
        const QByteArray notJson = wellFormed + "x";
        volatile qsizetype sink = 0;
        const auto read = [&](const QByteArray &page) {
            const QString text = 新闻页::扫描所需文本(QByteArray(page));
            const 新闻页::新闻结果 r = 新闻页::读取新闻(text);
            sink = sink + text.size() + r.条目.size();
        };
        const auto [ours, base] = 轮流(
            rounds, [&] { read(wellFormed); }, [&] { read(notJson); });
        表格行(QStringLiteral(
                   "news step's reading of a well-formed 1 MB page (kept text, then by structure), median of "
                   "%1")
                   .arg(rounds),
               ours, base, QStringLiteral("ms"),
               QStringLiteral("the same page with a byte after the callback: its start, the scans"));
        std::printf("news page %lld bytes, ten records at its start: well-formed %8.3f ms, not JSON %8.3f ms "
                    "(medians of %d)\n",
                    static_cast<long long>(wellFormed.size()), ours, base, rounds);
    }
    {
        constexpr int rounds = 15;
        const QString text = weatherPage(1024 * 1024);
        volatile qsizetype sink = 0;
        const auto [ours, base] = 轮流(
            rounds, [&] { sink = sink + 天气页::读取应答(text).缺少.size(); },
            [&] { sink = sink + 天气页::扫描(text).已取项数; });
        表格行(QStringLiteral("weather answer read by its structure, 1 MB answer, median of %1").arg(rounds), ours,
               base, QStringLiteral("ms"), QStringLiteral("the seventeen cuts"));
        std::printf("weather answer %lld chars: by structure %8.3f ms, seventeen cuts %8.3f ms (medians of %d)\n",
                    static_cast<long long>(text.size()), ours, base, rounds);
    }
    return 0;
}
