// Prints how long decoding, the two news scans and the weather scan take on
// large pages whose records stand at the very end, beside a baseline measured
// in the same run: QString::fromUtf8 for the decoding, one plain search
// through the page for the scans.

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
    return 0;
}
