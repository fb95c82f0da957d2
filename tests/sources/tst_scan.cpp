#include "platform/failure.h"
#include "sources/cut.h"
#include "sources/decode.h"
#include "sources/news_page.h"
#include "testenv.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>

namespace {

// One article record as the channel writes it.
QString 记录(const QString &标题, const QString &链接)
{
    return QStringLiteral("{\"docid\":\"D1\",\"title\":\"%1\",\"priority\":80,\"url\":\"%2\",\"source\":\"s\"}")
        .arg(标题, 链接);
}

QString 标题(int n)
{
    return QStringLiteral("第%1条新闻标题").arg(n);
}
QString 链接(int n)
{
    return QStringLiteral("https://n.example/a/%1.html").arg(n);
}

// A JSONP page with records 1..n, after a given head.
QString 页面(int n, const QString &头 = QStringLiteral("artiList({\"list\":["))
{
    QStringList records;
    for (int i = 1; i <= n; ++i)
        records << 记录(标题(i), 链接(i));
    return 头 + records.join(QLatin1Char(',')) + QStringLiteral("]})");
}

// A page of ten entries in the channel's mixed shape: 2, 4, 7 and 9 are videos,
// whose "url" is empty and whose address is under "skipURL"; the rest articles.
bool 是视频(int n)
{
    return n == 2 || n == 4 || n == 7 || n == 9;
}
QString 视频链接(int n)
{
    return QStringLiteral("http://v.example/touch_videoplay.html?channel=all&offset=%1&vid=VX%1").arg(n);
}
QString 混合页面()
{
    QStringList records;
    for (int n = 1; n <= 10; ++n) {
        if (是视频(n))
            records << QStringLiteral(
                           "{\"liveInfo\":null,\"docid\":\"VX%1\",\"source\":\"视频台\",\"title\":\"%2\","
                           "\"priority\":0,\"url\":\"\",\"skipURL\":\"%3\",\"commentCount\":0,"
                           "\"imgsrc\":\"http://v.example/img/VX%1.jpg\",\"skipType\":\"video\",\"ptime\":\"\"}")
                           .arg(QString::number(n), 标题(n), 视频链接(n));
        else
            records << QStringLiteral("{\"liveInfo\":null,\"docid\":\"D%1\",\"source\":\"日报\",\"title\":\"%2\","
                                      "\"priority\":80,\"url\":\"%3\",\"skipURL\":\"\",\"commentCount\":12,"
                                      "\"skipType\":\"doc\"}")
                           .arg(QString::number(n), 标题(n), 链接(n));
    }
    return QStringLiteral("artiList({\"BBM54PGAwangning\":[") + records.join(QStringLiteral(",\n"))
           + QStringLiteral("]})");
}
QString 混合链接(int n)
{
    return 是视频(n) ? QString() : 链接(n);
}

QStringList 前(int n, QString (*f)(int))
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << f(i);
    return out;
}

// Pages as fetched bytes, for the scans on a start of the page. enough: some
// start of at most a quarter of the page holds both scans' results. json: 1
// when the page is well-formed (JSON or in a callback), so the text the news
// step keeps is all of it; 0 when not; -1 for the seeds, not said.
void 页面字节表()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("enough");
    QTest::addColumn<int>("json");

    QTest::newRow("ten records, then ninety more") << 页面(100).toUtf8() << true << 1;
    QTest::newRow("exactly ten records") << 页面(10).toUtf8() << false << 1;
    QTest::newRow("three records") << 页面(3).toUtf8() << false << 1;
    QTest::newRow("no records") << QByteArray("artiList({\"list\":[]})") << false << 1;
    QTest::newRow("empty page") << QByteArray() << false << 0;
    QTest::newRow("records cut short at the end") << 页面(12).toUtf8().chopped(150) << false << 0;
    QTest::newRow("articles and videos, then more records") << (混合页面() + 页面(200)).toUtf8() << true << 0;
    QTest::newRow("headline ending before its start, then more records")
        << (记录(标题(1), 链接(1)) + QStringLiteral("{\"title\":\"priority\":1,\"url\":\"x\"}") + 页面(100)).toUtf8()
        << true << 0;
    QTest::newRow("title without priority after it: all the page is read")
        << (页面(3) + QStringLiteral("{\"title\":\"丙\",\"url\":\"u.html\"}") + QString(3000, u'空')).toUtf8() << false
        << 0;
    QTest::newRow("urls without html until far on")
        << (记录(标题(1), QStringLiteral("https://n.example/a/1.php")) + QString(5000, u' ') + 页面(300)).toUtf8()
        << true << 0;
    QTest::newRow("value never closed, html far on") << (QStringLiteral("{\"url\":\"https://n.example/a?")
                                                         + QString(3000, u'长') + QStringLiteral(".html") + 页面(600))
                                                            .toUtf8()
                                                     << true << 0;
    // Well-formed, with its records at the start: read whole all the same.
    QTest::newRow("well-formed page of 1.5 MB, ten records at its start")
        << (QStringLiteral("cb(") + 页面(10, QStringLiteral("{\"list\":[")).chopped(3) + QStringLiteral(",{\"pad\":\"")
            + QString(3 << 19, u'x') + QStringLiteral("\"}]})"))
               .toUtf8()
        << true << 1;
    // A start of 4096 bytes that is a well-formed array of its own, its first
    // record without a url and long, so that no shorter start holds ten
    // records; the page goes on, so it is no JSON and is read by the scans,
    // whose links run one on from the structure's.
    QString array = QStringLiteral("[{\"title\":\"直播\",\"priority\":1,\"pad\":\"\"},");
    for (int i = 1; i <= 11; ++i)
        array += 记录(标题(i), 链接(i)) + QLatin1Char(',');
    array.back() = u']';
    QByteArray closing = array.toUtf8();
    closing.insert(closing.indexOf("\"\"}") + 1, QByteArray(4096 - closing.size(), 'p'));
    QTest::newRow("a start that is well-formed, the page goes on")
        << closing + QByteArray(",") + 页面(300).toUtf8() << true << 0;
    // Broken sequences right before the markers' ASCII bytes, a byte-order
    // mark and characters above U+FFFF: a start cut anywhere must decode to
    // the start of the whole text.
    QByteArray broken("\xEF\xBB\xBF");
    for (int i = 1; i <= 100; ++i)
        broken += "{\"title\":\"\xE6\x96"
                  "x\xF0\x9F\x98\x80\xC3"
                  "\",\"priority\":1,\"url\":\"h\xFF\xF0\x9F.html\"}\xE6";
    QTest::newRow("broken UTF-8 around every marker") << broken << true << 0;
    // Broken bytes inside the strings of a well-formed page: its text is
    // well-formed, its bytes are not.
    QByteArray brokenJson = 页面(100).toUtf8();
    for (qsizetype at = brokenJson.indexOf("第"); at >= 0; at = brokenJson.indexOf("第", at + 2))
        brokenJson[at + 1] = 'x';
    QTest::newRow("broken UTF-8 inside the strings of a well-formed page") << brokenJson << true << 1;

    // The committed fuzz seeds and the demo page.
    QDirIterator corpus(测试::源文件(QStringLiteral("tests/fuzz/corpus")), {QStringLiteral("*")}, QDir::Files,
                        QDirIterator::Subdirectories);
    QStringList seeds;
    while (corpus.hasNext()) {
        const QString path = corpus.next();
        if (path.contains(QStringLiteral("/news_")))
            seeds << path;
    }
    seeds.sort();
    seeds << 测试::源文件(QStringLiteral("data/demo/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html"));
    QSet<QByteArray> seen; // the two scans' corpora share seeds
    for (const QString &path : std::as_const(seeds)) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray seed = f.readAll();
        if (!seen.contains(seed))
            QTest::addRow("seed %s", qPrintable(path.section(u'/', -2))) << seed << false << -1;
        seen.insert(seed);
    }

    // Past the first piece of a fetched page.
    QByteArray big = 页面(1).toUtf8();
    while (big.size() < (3 << 19))
        big += ("," + 记录(标题(2), 链接(2))).toUtf8();
    QTest::newRow("1.5 MB of records") << big << true << 0;
    QTest::newRow("nine records after 1.5 MB of blanks") << QByteArray(3 << 19, ' ') + 页面(9).toUtf8() << false << 1;
}

// A list of records in a callback, as the channel writes it.
QString 回调页(const QStringList &记录们)
{
    return QStringLiteral("artiList({\"BBM54PGAwangning\":[") + 记录们.join(QLatin1Char(',')) + QStringLiteral("]})");
}

QString 演示页路径()
{
    return 测试::源文件(QStringLiteral("data/demo/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html"));
}

// The headlines and links of a result, for comparing with a table's columns.
QStringList 标题们(const 新闻页::新闻结果 &r)
{
    QStringList out;
    for (const auto &e : r.条目)
        out << e.标题;
    return out;
}
QStringList 链接们(const 新闻页::新闻结果 &r)
{
    QStringList out;
    for (const auto &e : r.条目)
        out << e.链接;
    return out;
}

} // namespace

namespace 新闻页 {
// How QCOMPARE shows an entry.
char *toString(const 新闻条目 &e)
{
    return QTest::toString(QStringLiteral("%1 <%2>").arg(e.标题, e.链接));
}
} // namespace 新闻页

class ScanTest : public QObject
{
    Q_OBJECT
private slots:
    void cut_data();
    void cut();
    void cutFailsOnNegativeLength();
    void cutFromPreviousEndMarker();
    void find_data();
    void find();

    void titles_data();
    void titles();
    void links_data();
    void links();
    void startOfPage_data();
    void startOfPage();
    void readNews_data();
    void readNews();
    void demoPage();

    void newsUrl_data();
    void newsUrl();
};

void ScanTest::cut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("skip");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("back");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("endAt"); // 1-based position of the end marker

    const QString weather = QStringLiteral("{\"weather\":\"多云\",\"temp\":\"25\",\"temphigh\":\"29\"}");
    QTest::newRow("value between key markers")
        << weather << "\"weather\"" << 11 << "\"temp\"" << 2 << 1 << QStringLiteral("多云") << 17;
    QTest::newRow("first start marker counts")
        << weather << "\"temp\"" << 8 << "\"temphigh\"" << 2 << 1 << QStringLiteral("25") << 29;
    QTest::newRow("empty value") << QStringLiteral("\"weather\":\"\",\"temp\"") << "\"weather\"" << 11 << "\"temp\""
                                 << 2 << 1 << QString() << 14;
    QTest::newRow("missing start marker: cut from the skip")
        << QStringLiteral("0123456789ABC\",\"temp\"") << "\"weather\"" << 11 << "\"temp\"" << 2 << 1
        << QStringLiteral("ABC") << 16;
    QTest::newRow("case-sensitive: Weather is not weather")
        << QStringLiteral("\"Weather\":\"晴\",\"temp\"") << "\"weather\"" << 11 << "\"temp\"" << 2 << 1
        << QStringLiteral("\"晴") << 15;
    QTest::newRow("search from a later position") << QStringLiteral("\"k\":\"a\",\"e\" \"k\":\"b\",\"e\"") << "\"k\""
                                                  << 5 << "\"e\"" << 2 << 2 << QStringLiteral("b") << 21;
    QTest::newRow("negative back keeps the end marker")
        << QStringLiteral("\"url\":\"https://x/a.html\",\"s\"") << "\"url\"" << 7 << "html" << -4 << 1
        << QStringLiteral("https://x/a.html") << 20;
    QTest::newRow("positions far beyond 32767")
        << QString(70000, QLatin1Char('x')) + QStringLiteral("\"weather\":\"晴\",\"temp\"") << "\"weather\"" << 11
        << "\"temp\"" << 2 << 1 << QStringLiteral("晴") << 70015;
}

void ScanTest::cut()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(int, skip);
    QFETCH(QString, end);
    QFETCH(int, back);
    QFETCH(int, from);
    QFETCH(QString, value);
    QFETCH(int, endAt);

    const auto r = 标记扫描::切取(text, start, skip, end, back, from);
    QVERIFY(r.成立());
    QCOMPARE(r.取值(), value);
    QCOMPARE(r.结束标记位置, qsizetype(endAt));
}

void ScanTest::cutFailsOnNegativeLength()
{
    // No end marker: q = 0, so the length is negative.
    const auto r = 标记扫描::切取(QStringLiteral("\"weather\":\"晴\",\"aqi\""), u"\"weather\"", 11, u"\"temp\"", 2);
    QVERIFY(!r.成立());
    QCOMPARE(r.结束标记位置, qsizetype(0));
    QVERIFY(r.值.isEmpty());
    QVERIFY_THROWS_EXCEPTION(morvane::Failure, r.取值());

    // An empty text: p = 0, s = 11, q = 0.
    QVERIFY(!标记扫描::切取(QString(), u"\"weather\"", 11, u"\"temp\"", 2).成立());
}

void ScanTest::cutFromPreviousEndMarker()
{
    // A level and then its detail text: the detail cut starts where the level
    // cut found "detail", without a search of its own.
    const QString text =
        QStringLiteral("[{\"iname\":\"空调指数\",\"ivalue\":\"较少开启\",\"detail\":\"甲\"},"
                       "{\"iname\":\"运动指数\",\"ivalue\":\"适宜\",\"detail\":\"天气较好，适合户外\"},"
                       "{\"iname\":\"穿衣指数\",\"ivalue\":\"舒适\",\"detail\":\"乙\"}],\"aqi\"");
    const auto level = 标记扫描::切取(text, u"\"运动指数\"", 17, u"\"detail\"", 2);
    QCOMPARE(level.取值(), QStringLiteral("适宜"));
    const auto detail = 标记扫描::切取于(text, level.结束标记位置, 10, u"\"iname\"", 4);
    QCOMPARE(detail.取值(), QStringLiteral("天气较好，适合户外"));
    QCOMPARE(detail.起始标记位置, level.结束标记位置);
}

void ScanTest::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");

    QTest::newRow("at the start") << QStringLiteral("ab") << 1 << 1;
    QTest::newRow("from the match itself") << QStringLiteral("xxab") << 3 << 3;
    QTest::newRow("past the only match") << QStringLiteral("xxab") << 4 << 0;
    QTest::newRow("from beyond the end") << QStringLiteral("ab") << 5 << 0;
    QTest::newRow("from just past the end") << QStringLiteral("ab") << 3 << 0;
    QTest::newRow("not there") << QStringLiteral("xyz") << 1 << 0;
    QTest::newRow("empty text") << QString() << 1 << 0;
}

void ScanTest::find()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, found);
    QCOMPARE(标记扫描::查找(text, u"ab", from), qsizetype(found));
}

void ScanTest::titles_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("complete");

    QTest::newRow("ten records") << 页面(10) << 前(10, 标题) << true;
    QTest::newRow("eleventh record ignored") << 页面(12) << 前(10, 标题) << true;
    QTest::newRow("fewer than ten: no text from the page head")
        << 页面(3, QStringLiteral("callback({\"head\":\"priority\",")) << 前(3, 标题) << true;
    QTest::newRow("no records") << QStringLiteral("artiList({\"list\":[]})") << QStringList() << true;
    QTest::newRow("empty page") << QString() << QStringList() << true;
    QTest::newRow("empty title") << 记录(QString(), 链接(1)) + 记录(标题(2), 链接(2)) << QStringList{QString(), 标题(2)}
                                 << true;
    QTest::newRow("escaped quote keeps its backslash") << 记录(QStringLiteral(R"(他说\"好\"就好)"), 链接(1))
                                                       << QStringList{QStringLiteral(R"(他说\"好\"就好)")} << true;
    QTest::newRow("unicode escape not resolved")
        << 记录(QStringLiteral(R"(\u65b0\u95fb)"), 链接(1)) << QStringList{QStringLiteral(R"(\u65b0\u95fb)")} << true;
    QTest::newRow("blanks not trimmed") << 记录(QStringLiteral("  标题 "), 链接(1))
                                        << QStringList{QStringLiteral("  标题 ")} << true;
    QTest::newRow("title containing priority is cut 3 before it")
        << 记录(QStringLiteral("新版本上线priority调整"), 链接(1)) + 记录(标题(2), 链接(2))
        << QStringList{QStringLiteral("新版"), 标题(2)} << true;
    QTest::newRow("key written Title is not found")
        << QStringLiteral("{\"Title\":\"甲\",\"priority\":1}") + 记录(标题(2), 链接(2)) << QStringList{标题(2)} << true;
    QTest::newRow("PRIORITY does not end a title")
        << QStringLiteral("{\"title\":\"甲\",\"PRIORITY\":1}") + 记录(标题(2), 链接(2))
        << QStringList{QStringLiteral("甲\",\"PRIORITY\":1}{\"docid\":\"D1\",\"title\":\"") + 标题(2), 标题(2)} << true;
    QTest::newRow("title without priority after it ends the scan")
        << 记录(标题(1), 链接(1)) + 记录(标题(2), 链接(2)) + QStringLiteral("{\"title\":\"丙\",\"url\":\"u.html\"}")
        << QStringList{标题(1), 标题(2)} << false;
    QTest::newRow("records after 100000 characters")
        << QString(100000, QLatin1Char(' ')) + 页面(10) << 前(10, 标题) << true;
    QTest::newRow("articles and videos") << 混合页面() << 前(10, 标题) << true;
}

void ScanTest::titles()
{
    QFETCH(QString, page);
    QFETCH(QStringList, titles);
    QFETCH(bool, complete);
    const auto r = 新闻页::标题扫描(page);
    QCOMPARE(r.标题, titles);
    QCOMPARE(r.完整, complete);
}

void ScanTest::links_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("links");

    QTest::newRow("ten records") << 页面(10) << 前(10, 链接);
    QTest::newRow("eleventh record ignored") << 页面(11) << 前(10, 链接);
    QTest::newRow("fewer than ten: no text from the page head, no repeats")
        << 页面(3, QStringLiteral("x.html \"a\":\"y.html\" [")) << 前(3, 链接);
    QTest::newRow("no records") << QStringLiteral("artiList({\"list\":[]})") << QStringList();
    QTest::newRow("url not ending in html has no link")
        << 记录(标题(1), QStringLiteral("https://n.example/a/1.php")) + 记录(标题(2), 链接(2))
        << QStringList{QString(), 链接(2)};
    QTest::newRow("articles and videos: videos have no link") << 混合页面() << 前(10, 混合链接);
    QTest::newRow("value never closed: runs on to the html")
        << QStringLiteral("{\"url\":\"https://n.example/a/1.php?x=1 more.html")
        << QStringList{QStringLiteral("https://n.example/a/1.php?x=1 more.html")};

    QTest::newRow("urls is not url") << QStringLiteral("{\"urls\":\"https://n.example/wrong.html\",\"url\":\"")
                                            + 链接(1) + QStringLiteral("\"}")
                                     << QStringList{链接(1)};
    QTest::newRow("escaped slashes not resolved") << 记录(标题(1), QStringLiteral(R"(https:\/\/n.example\/a\/1.html)"))
                                                  << QStringList{QStringLiteral(R"(https:\/\/n.example\/a\/1.html)")};
    QTest::newRow("url with no html after it leaves its entry empty")
        << 记录(标题(1), 链接(1)) + 记录(标题(2), 链接(2)) + 记录(标题(3), QStringLiteral("https://n.example/a/3"))
        << QStringList{链接(1), 链接(2), QString()};
    QTest::newRow("records after 100000 characters") << QString(100000, QLatin1Char(' ')) + 页面(10) << 前(10, 链接);
}

void ScanTest::links()
{
    QFETCH(QString, page);
    QFETCH(QStringList, links);
    QCOMPARE(新闻页::链接扫描(page).链接, links);
}

// The scans on a start of the page. Cut before every ASCII byte (at about
// 500 places on a bigger page): wherever neither scan reads to the end of the
// start, the start gives the whole page's results. And the text the news
// step keeps, with small and the usual first pieces, gives them always.
void ScanTest::startOfPage_data()
{
    页面字节表();
}

void ScanTest::startOfPage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, enough);
    QFETCH(int, json);
    const QString whole = 格式转换::字节转字符串(bytes);
    const auto titles = 新闻页::标题扫描(whole);
    const auto links = 新闻页::链接扫描(whole);
    const auto news = 新闻页::读取新闻(whole);
    if (json >= 0)
        QCOMPARE(news.按结构, json == 1);
    // QCOMPARE returns from the lambda; the caller looks for a failure.
    bool sure = false;
    const auto check = [&](const QString &text, bool always) {
        QVERIFY(QStringView(whole).startsWith(text));
        const auto t = 新闻页::标题扫描(text);
        const auto l = 新闻页::链接扫描(text);
        if (always || !t.读到末尾) {
            QCOMPARE(t.标题, titles.标题);
            QCOMPARE(t.完整, titles.完整);
        }
        if (always || !l.读到末尾)
            QCOMPARE(l.链接, links.链接);
        sure = !t.读到末尾 && !l.读到末尾;
    };

    格式转换::前缀解码 start(bytes);
    const qsizetype step = bytes.size() > (16 << 10) ? bytes.size() / 499 : 1;
    bool sureBefore = false;
    for (qsizetype cut = 0; !start.到底(); cut += step) {
        const QString &text = start.解码到(cut);
        check(text, false);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("cut at %1").arg(cut)));
        sureBefore = sureBefore || (sure && !start.到底());
    }
    QCOMPARE(start.文本(), whole);
    if (enough)
        QVERIFY(sureBefore);

    for (const qsizetype first : {qsizetype(1), qsizetype(7), qsizetype(100), 新闻页::首段长}) {
        QByteArray given = bytes;
        given.detach();
        const QString text = 新闻页::扫描所需文本(std::move(given), first);
        check(text, true);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("first piece %1").arg(first)));
        const auto read = 新闻页::读取新闻(text);
        QCOMPARE(read.条目, news.条目);
        QCOMPARE(read.按结构, news.按结构);
        QCOMPARE(read.完整, news.完整);
        if (news.按结构)
            QCOMPARE(text.size(), whole.size());
        else if (enough && first * 4 <= bytes.size())
            QVERIFY2(text.size() < whole.size(), qPrintable(QStringLiteral("first piece %1").arg(first)));
    }
}

void ScanTest::readNews_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<bool>("byStructure");
    QTest::addColumn<bool>("complete");

    const auto 条 = [](const QString &json) { return json; };
    const QString c = 链接(3);

    // The usual shapes give what the scans give.
    QTest::newRow("ten records") << 页面(10) << 前(10, 标题) << 前(10, 链接) << true << true;
    QTest::newRow("eleventh record ignored") << 页面(12) << 前(10, 标题) << 前(10, 链接) << true << true;
    QTest::newRow("articles and videos: videos have no link")
        << 混合页面() << 前(10, 标题) << 前(10, 混合链接) << true << true;
    QTest::newRow("no records") << QStringLiteral("artiList({\"list\":[]})") << QStringList() << QStringList() << true
                                << true;

    // A record holding a nested list of titles: one headline, no link of its own.
    QTest::newRow("nested list of titles is no headline")
        << 回调页({条(QStringLiteral("{\"title\":\"甲\",\"priority\":250,\"ads\":[{\"title\":\"乙\",\"url\":"
                                     "\"https://ad.example/b.html\"},{\"title\":\"丙\",\"url\":\"https://ad.example/"
                                     "c.html\"}]}")),
                   记录(QStringLiteral("丁"), c)})
        << QStringList{QStringLiteral("甲"), QStringLiteral("丁")} << QStringList{QString(), c} << true << true;
    QTest::newRow("nested object with a title is no headline")
        << 回调页({QStringLiteral("{\"title\":\"甲\",\"url\":\"") + 链接(1)
                       + QStringLiteral("\",\"video\":{\"title\":\"乙\",\"url\":\"https://v.example/b.html\"}}"),
                   记录(QStringLiteral("丁"), c)})
        << QStringList{QStringLiteral("甲"), QStringLiteral("丁")} << QStringList{链接(1), c} << true << true;
    // Records without a url (a live show, a photo set) keep no link, and take
    // no other record's.
    QTest::newRow("records without url have no link")
        << 回调页({QStringLiteral("{\"title\":\"直播\",\"priority\":202,\"skipType\":\"live\"}"),
                   QStringLiteral("{\"title\":\"图集\",\"priority\":150,\"photosetID\":\"P1\"}"),
                   记录(QStringLiteral("正文"), c)})
        << QStringList{QStringLiteral("直播"), QStringLiteral("图集"), QStringLiteral("正文")}
        << QStringList{QString(), QString(), c} << true << true;
    // Escapes stand for what they mean.
    QTest::newRow("escaped quotes decoded")
        << 回调页({记录(QStringLiteral(R"(\"双11\"跟踪)"), c)}) << QStringList{QStringLiteral("\"双11\"跟踪")}
        << QStringList{c} << true << true;
    QTest::newRow("unicode escapes decoded") << 回调页({记录(QStringLiteral(R"(\u201c新\u201d\ud83d\ude00)"), c)})
                                             << QStringList{QStringLiteral("“新”😀")} << QStringList{c} << true << true;
    QTest::newRow("escaped slashes in a link decoded")
        << 回调页({记录(标题(1), QStringLiteral(R"(https:\/\/n.example\/a\/1.html)"))}) << QStringList{标题(1)}
        << QStringList{链接(1)} << true << true;
    QTest::newRow("blanks and empty titles kept")
        << 回调页({记录(QStringLiteral("  标题 "), 链接(1)), 记录(QString(), 链接(2))})
        << QStringList{QStringLiteral("  标题 "), QString()} << 前(2, 链接) << true << true;
    QTest::newRow("title containing priority kept whole")
        << 回调页({记录(QStringLiteral("新版本上线priority调整"), 链接(1))})
        << QStringList{QStringLiteral("新版本上线priority调整")} << 前(1, 链接) << true << true;
    // What is not a headline of the list.
    QTest::newRow("title not a string: no headline") << 回调页(
        {QStringLiteral("{\"title\":5,\"url\":\"https://n.example/x.html\"}"), QStringLiteral("{\"title\":null}"),
         QStringLiteral("\"a string\""), QStringLiteral("[{\"title\":\"内\"}]"), 记录(标题(1), 链接(1))})
                                                     << 前(1, 标题) << 前(1, 链接) << true << true;
    QTest::newRow("urls that lead nowhere give no link") << 回调页(
        {记录(标题(1), QStringLiteral("/a/1.html")), 记录(标题(2), QStringLiteral("javascript:void(0)")),
         记录(标题(3), QStringLiteral("ftp://n.example/3.html")), 记录(标题(4), QStringLiteral("https://")),
         记录(标题(5), QStringLiteral("https://n.example/a b.html")),
         QStringLiteral("{\"title\":\"%1\",\"url\":6}").arg(标题(6)), 记录(标题(7), QStringLiteral("n.example/7.html")),
         记录(标题(8), QStringLiteral(" https://n.example/8.html"))})
                                                         << 前(8, 标题) << QStringList(8, QString()) << true << true;
    QTest::newRow("http and upper-case schemes kept as written")
        << 回调页({记录(标题(1), QStringLiteral("http://n.example/a/1")),
                   记录(标题(2), QStringLiteral("HTTPS://N.example/a/2.shtml?x=1#top"))})
        << 前(2, 标题)
        << QStringList{QStringLiteral("http://n.example/a/1"), QStringLiteral("HTTPS://N.example/a/2.shtml?x=1#top")}
        << true << true;
    // The forms of a well-formed page.
    QTest::newRow("top-level array") << QStringLiteral("[") + 记录(标题(1), 链接(1)) + QStringLiteral("]")
                                     << 前(1, 标题) << 前(1, 链接) << true << true;
    QTest::newRow("plain object, blanks around")
        << QStringLiteral(" \r\n{\"list\" : [ ") + 记录(标题(1), 链接(1)) + QStringLiteral(" ]}\n\t") << 前(1, 标题)
        << 前(1, 链接) << true << true;
    QTest::newRow("callback with blanks and a semicolon")
        << QStringLiteral("\n jQuery1_2.$cb ( {\"l\":[") + 记录(标题(1), 链接(1)) + QStringLiteral("]} ) ;\r\n")
        << 前(1, 标题) << 前(1, 链接) << true << true;
    QTest::newRow("byte-order mark before the callback")
        << QStringLiteral("\uFEFFartiList({\"l\":[") + 记录(标题(1), 链接(1)) + QStringLiteral("]})") << 前(1, 标题)
        << 前(1, 链接) << true << true;
    QTest::newRow("two top-level keys: no list")
        << QStringLiteral("{\"a\":[") + 记录(标题(1), 链接(1)) + QStringLiteral("],\"b\":1}") << QStringList()
        << QStringList() << true << true;
    QTest::newRow("only key not a list") << QStringLiteral("cb({\"a\":") + 记录(标题(1), 链接(1)) + QStringLiteral("})")
                                         << QStringList() << QStringList() << true << true;

    // Anything else is read by the scans, as before.
    QTest::newRow("callback not closed: the scans")
        << QStringLiteral("artiList({\"list\":[") + 记录(标题(1), 链接(1)) + QLatin1Char(',') + 记录(标题(2), 链接(2))
        << 前(2, 标题) << 前(2, 链接) << false << true;
    QTest::newRow("text after the callback: the scans")
        << 页面(2) + QStringLiteral("x") << 前(2, 标题) << 前(2, 链接) << false << true;
    QTest::newRow("name starting with a digit: the scans")
        << QStringLiteral("1cb({\"list\":[") + 记录(QStringLiteral(R"(\"甲\")"), 链接(1)) + QStringLiteral("]})")
        << QStringList{QStringLiteral(R"(\"甲\")")} << 前(1, 链接) << false << true;
    QTest::newRow("record without url: the scans shift links")
        << QStringLiteral("{\"title\":\"直播\",\"priority\":1}") + 记录(标题(2), 链接(2))
        << QStringList{QStringLiteral("直播"), 标题(2)} << QStringList{链接(2)}.mid(0, 1) + QStringList{QString()}
        << false << true;
    QTest::newRow("title without priority: the scans stop")
        << 记录(标题(1), 链接(1)) + 记录(标题(2), 链接(2)) + QStringLiteral("{\"title\":\"丙\",\"url\":\"u.html\"}")
        << 前(2, 标题) << 前(2, 链接) << false << false;
    QTest::newRow("an error page") << QStringLiteral("<html><body>502 Bad Gateway</body></html>") << QStringList()
                                   << QStringList() << false << true;
    QTest::newRow("empty page") << QString() << QStringList() << QStringList() << false << true;
}

void ScanTest::readNews()
{
    QFETCH(QString, page);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, links);
    QFETCH(bool, byStructure);
    QFETCH(bool, complete);

    const 新闻页::新闻结果 r = 新闻页::读取新闻(page);
    QCOMPARE(标题们(r), titles);
    QCOMPARE(链接们(r), links);
    QCOMPARE(r.按结构, byStructure);
    QCOMPARE(r.完整, complete);
    if (r.按结构) {
        for (const QString &title : 标题们(r)) {
            QVERIFY2(!title.contains(u"\"url\"") && !title.contains(u'{'), qPrintable(title));
        }
    }
}

// The demo page of the usual shape gives what the scans give, byte for byte;
// the demo page gives the same with a live show, which has no link, and an
// escaped title among them.
void ScanTest::demoPage()
{
    const QString usual = QString::fromUtf8(测试::读取(测试::源文件(QStringLiteral("tests/fixtures/news_usual.html"))));
    const 新闻页::新闻结果 before = 新闻页::读取新闻(usual);
    QVERIFY(before.按结构);
    QVERIFY(before.完整);
    QCOMPARE(标题们(before), 新闻页::标题扫描(usual).标题);
    QCOMPARE(链接们(before), 新闻页::链接扫描(usual).链接);
    QCOMPARE(before.条目.size(), 新闻页::条数);
    QCOMPARE(链接们(before).count(QString()), 2); // the two videos

    const QString demo = QString::fromUtf8(测试::读取(演示页路径()));
    const 新闻页::新闻结果 now = 新闻页::读取新闻(demo);
    QVERIFY(now.按结构);
    QList<新闻页::新闻条目> expected = before.条目;
    expected.insert(4, {QStringLiteral("直播：城市防汛应急演练现场"), QString()});
    expected.insert(8, {QStringLiteral("\"春风行动\"招聘会本周举行，“家门口”岗位超过八千个"),
                        QStringLiteral("https://demo.invalid/news/2025/03/demo0014news.html")});
    expected.resize(新闻页::条数);
    QCOMPARE(now.条目, expected);
}

void ScanTest::newsUrl_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("url"); // empty: the setting is refused

    const QString path = QStringLiteral("/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html");
    QTest::newRow("host") << "news.example.com" << QStringLiteral("https://news.example.com") + path;
    QTest::newRow("host and port") << "127.0.0.1:8443" << QStringLiteral("https://127.0.0.1:8443") + path;
    QTest::newRow("a path in the host") << "evil.example/x?y=" << QString();
    QTest::newRow("user info") << "user@news.example.com" << QString();
    QTest::newRow("port not a number") << "news.example.com:abc" << QString();
}

void ScanTest::newsUrl()
{
    QFETCH(QString, host);
    QFETCH(QString, url);
    if (url.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, 新闻页::新闻地址(host));
        return;
    }
    QCOMPARE(新闻页::新闻地址(host).toString(), url);
}

MORVANE_TEST_GUILESS_MAIN(ScanTest)
#include "tst_scan.moc"
