// Prints how long decoding and the two news scans take on large pages whose
// records stand at the very end, beside a baseline measured in the same run:
// QString::fromUtf8 for the decoding, one plain search through the page for
// the scans.

#include "sources/decode.h"
#include "sources/news_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QString page(qsizetype filler)
{
    QString text = QStringLiteral("artiList({\"pad\":\"") + QString(filler, QChar(u'新')) + QStringLiteral("\",\"list\":[");
    for (int i = 1; i <= 10; ++i)
        text += QStringLiteral("{\"title\":\"第%1条新闻\",\"priority\":80,\"url\":\"https://n.example/%1.html\"},").arg(i);
    return text + QStringLiteral("]})");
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
        const double scans = best([&] {
            sink = 新闻页::标题扫描(text).标题.size() + 新闻页::链接扫描(text).size();
        });
        const double scanBase = best([&] { sink = text.indexOf(u"\"title\""); });

        std::printf("page %9lld chars (%9lld bytes): decode %8.3f ms (fromUtf8 %8.3f ms), "
                    "titles+links %8.3f ms (one search %8.3f ms)\n",
                    static_cast<long long>(text.size()), static_cast<long long>(bytes.size()), decode, decodeBase,
                    scans, scanBase);
    }
    return 0;
}
