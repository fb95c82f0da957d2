// The feed reader on 1 MB feeds beside xmllint --stream reading the same
// file, measured in the same run: rounds that run the two in turn (each
// round starting with the other one), medians. Ours reads the file and then
// the feed, in this process; xmllint is a process of its own, so its figure
// holds its start too, which the line after the table gives on its own.

#include "child_run.h"
#include "median.h"
#include "sources/feed.h"
#include "table_row.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr qsizetype 一兆 = qsizetype(1) << 20;

// Some HTML of an article, about `chars` characters.
QString 正文(int item, qsizetype chars)
{
    QString html;
    for (int p = 0; html.size() < chars; ++p)
        html += QStringLiteral("<p>第%1条新闻的第%2段：记者从有关部门获悉，<b>今年</b>以来各项工作稳步推进，"
                               "<a href=\"https://news.example/r/%1/%2\">详细</a>情况如下。</p>\n")
                    .arg(item)
                    .arg(p);
    return html;
}

// The article's HTML in CDATA, as most feeds send it, or escaped.
QString 条目(int i, qsizetype bodyChars, bool cdata)
{
    QString body = 正文(i, bodyChars);
    body = cdata ? QStringLiteral("<![CDATA[") + body + QStringLiteral("]]>") : body.toHtmlEscaped();
    return QStringLiteral(
               "<item>\n<title><![CDATA[第%1条：夏季防汛工作部署会议召开]]></title>\n"
               "<link>https://news.example/2024/06/%1.html</link>\n"
               "<guid isPermaLink=\"false\">news-%1</guid>\n<pubDate>Sat, 01 Jun 2024 08:00:00 +0800</pubDate>\n"
               "<description>第%1条新闻的摘要&#160;&#8230;</description>\n"
               "<content:encoded>%2</content:encoded>\n</item>\n")
        .arg(i)
        .arg(body);
}

// An RSS 2.0 feed of about 1 MB (counted in its encoding's bytes) made of
// `items` items of the same size.
QByteArray 订阅源(int items, const char *encoding, bool cdata)
{
    QStringEncoder encoder(encoding);
    const QString head =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n"
                       "<rss version=\"2.0\" xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">"
                       "\n<channel>\n<title>要闻</title>\n<link>https://news.example/</link>\n")
            .arg(QString::fromLatin1(encoding));
    const QString tail = QStringLiteral("</channel>\n</rss>\n");
    // Characters of article per item so that the whole comes to about 1 MB.
    const QString sample = 条目(0, 4000, cdata);
    const double bytesPerArticleChar = double(QByteArray(encoder(sample)).size()) / 4000.0;
    const qsizetype bodyChars = qsizetype(double(一兆) / bytesPerArticleChar / items) - 300;
    QString text = head;
    for (int i = 1; i <= items; ++i)
        text += 条目(i, std::max<qsizetype>(bodyChars, 0), cdata);
    text += tail;
    return encoder(text);
}

struct 用时
{
    double 我们 = 0;
    double xmllint = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    const QByteArray xmllint = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("xmllint")));
    if (xmllint.isEmpty())
        qFatal("xmllint is missing (Debian: libxml2-utils)");
    QTemporaryDir dir;

    struct 情形
    {
        const char *名称;
        int 条数;
        const char *编码;
        bool cdata;
    };
    const 情形 cases[] = {
        {"ten items of 100 KB in CDATA (read to the end)", 10, "UTF-8", true},
        {"ten items of 100 KB escaped (read to the end)", 10, "UTF-8", false},
        {"ten items of 100 KB in CDATA, GB18030", 10, "GB18030", true},
        {"500 items of 2 KB (read to the tenth)", 500, "UTF-8", true},
    };
    const QByteArray tiny = QFile::encodeName(dir.filePath(QStringLiteral("tiny.xml")));
    {
        QFile f(QFile::decodeName(tiny));
        f.open(QIODevice::WriteOnly);
        f.write("<rss version=\"2.0\"><channel></channel></rss>\n");
    }

    for (const 情形 &c : cases) {
        const QByteArray bytes = 订阅源(c.条数, c.编码, c.cdata);
        const QString path = dir.filePath(QStringLiteral("feed.xml"));
        {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        }
        const QUrl url(QStringLiteral("https://news.example/rss.xml"));
        // Once first: the result must be what the feed holds.
        {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            const auto r = 新闻源::读取(f.readAll(), {}, url);
            if (r.各条.size() != 新闻源::条数 || !r.失败.isEmpty() || r.编码 != c.编码)
                qFatal("the feed did not read: %s", qPrintable(r.失败));
        }
        std::vector<用时> runs;
        volatile qsizetype sink = 0;
        for (int round = 0; round < rounds; ++round) {
            用时 t;
            const auto ours = [&] {
                QElapsedTimer timer;
                timer.start();
                QFile f(path);
                f.open(QIODevice::ReadOnly);
                sink = 新闻源::读取(f.readAll(), {}, url).各条.size();
                t.我们 = double(timer.nsecsElapsed()) / 1e6;
            };
            const auto theirs = [&] {
                const auto r = 运行子进程(xmllint, {"--stream", "--noout", QFile::encodeName(path)});
                t.xmllint = std::chrono::duration<double, std::milli>(r.结束 - r.开始).count();
            };
            if (round % 2) {
                theirs();
                ours();
            } else {
                ours();
                theirs();
            }
            runs.push_back(t);
        }
        const double our = 中位(runs, &用时::我们);
        const double their = 中位(runs, &用时::xmllint);
        表格行(QStringLiteral("feed reader, 1 MB feed, %1, median of %2").arg(QLatin1StringView(c.名称)).arg(rounds),
               our, their, QStringLiteral("ms"), QStringLiteral("xmllint --stream --noout on the same file"),
               QStringLiteral("≤ 2×"));
        std::printf("%-44s %8lld bytes: ours %8.3f ms, xmllint --stream %8.3f ms, ratio %.2f\n", c.名称,
                    static_cast<long long>(bytes.size()), our, their, their > 0 ? our / their : 0.0);
    }
    std::vector<double> starts;
    for (int round = 0; round < rounds; ++round) {
        const auto r = 运行子进程(xmllint, {"--stream", "--noout", tiny});
        starts.push_back(std::chrono::duration<double, std::milli>(r.结束 - r.开始).count());
    }
    std::printf("xmllint --stream on a one-line feed (its start alone): %.3f ms, median of %d\n", 中位(starts), rounds);
    return 0;
}
