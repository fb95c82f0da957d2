// Report runs of the program against the local sources server with the
// sources as real servers give them: a news feed instead of the news page,
// and the shapes of the real news and weather answers.

#include "source_server.h"
#include "testenv.h"

#include "platform/codepage.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using 服务器 = 测试::来源服务器;
using namespace Qt::StringLiterals;
using 条目表 = QList<std::pair<QString, QString>>; // title, link

namespace {

using 测试::运行结果;

// Path of the demo server's news page; every feed case asserts this path was requested zero times,
// because a set news_feed must replace the page rather than add to it.
const QString 新闻路径 = u"/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html"_s;
// Folder of the weather answers on a server's root; 天气文件 appends "/<code>.json", and
// serviceErrorAfterAGoodRun counts requests against this path itself.
const QString 天气路径 = u"/jisuapi/weather"_s;
// Prefix that 警告行 strips from each stderr line; any line without it is turned into a failure entry
// instead.
const QString 警告 = u"morvane: warning: "_s;
const QString 严格警告 = u"morvane: warning: 早报不完整或不新鲜："_s;

// The program as a scheduler starts it: no display.
运行结果 运行(const QStringList &参数, const QString &目录)
{
    // Starting from the full system environment and removing only these three variables keeps
    // everything else, such as paths and locale, as the test runner has it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    // MORVANE_PROGRAM names the binary under test; 目录 becomes the working folder, so a relative
    // --out such as r.txt lands inside the case's temporary folder.
    return 测试::运行程序(QStringLiteral(MORVANE_PROGRAM), 参数, 目录, env);
}

// Reads a written report as lines; a file that does not end in CRLF, including a missing or empty
// one, gives an empty list, so a later comparison fails rather than passing on a partial file.
QStringList 早报行(const QString &路径)
{
    const QByteArray bytes = 测试::读取(路径);
    if (!bytes.endsWith("\r\n"))
        return {};
    // Decodes with the system code page and drops the final CRLF before splitting, so "a\r\nb\r\n"
    // gives {"a", "b"} and no trailing empty line.
    return 平台::代码页::系统().解码(bytes).chopped(2).split(u"\r\n"_s);
}

// The headline lines of a report, in order (whatever other lines come
// before them).
QStringList 标题行(const QStringList &行)
{
    // Matches a line that starts with a number from 1 to 10 followed by "<a href=" (links report)
    // or ":" (plain report), so "10<a href=…" and "1:" count but "11:" and "0:" do not; static so
    // the pattern is compiled once.
    static const QRegularExpression headline(u"^(10|[1-9])(<a href=|:)"_s);
    return 行.filter(headline);
}

// The five weather lines of a report: its city's line and the four after it.
QStringList 天气行(const QStringList &行)
{
    // The first line holding "天气: " is taken with up to four after it; mid clamps at the end, so a
    // city line near the end gives fewer than five lines, and no such line gives an empty list.
    for (qsizetype i = 0; i < 行.size(); ++i)
        if (行[i].contains(u"天气: "))
            return 行.mid(i, 5);
    return {};
}

// The links report's line of a headline.
QString 链接行(int 编号, const QString &链接, const QString &标题)
{
    QString title = 标题;
    // Only < and > are escaped in the title, while & and quotes are left as they are. For example,
    // 编号 3 with title "a<b" and link L gives 3<a href="L">a&lt;b</a>.
    title.replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
    // The two-argument arg fills %2 and %3 in one pass, so a percent-encoded link such as
    // "%E4%B8%AD" is not read as further placeholders.
    return u"%1<a href=\"%2\">%3</a>"_s.arg(编号).arg(链接, title);
}

// Ten lines of the links report from (title, link) pairs; the entries the
// source does not have are empty.
QStringList 十行(const QList<std::pair<QString, QString>> &各条)
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << 链接行(i + 1, 各条.value(i).second, 各条.value(i).first);
    return lines;
}

QStringList 警告行(const 运行结果 &r)
{
    QStringList out;
    // Warnings are taken in stderr order with the prefix removed; the first stray line replaces
    // the whole result with a single "not a warning: …" entry, so QCOMPARE prints it.
    for (const QString &line : r.错误行()) {
        if (!line.startsWith(警告))
            return {u"not a warning: "_s + line};
        out << line.mid(警告.size());
    }
    return out;
}

// A copy of a folder (the build's demo), for a case that changes what is served.
QString 复制目录(const QString &来源, const QString &目标)
{
    // Walks every file under 来源, including subfolders, and rebuilds each one's relative path under
    // 目标; this relies on the iterator's paths starting with 来源 exactly as passed in.
    for (QDirIterator it(来源, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        测试::写入(目标 + file.mid(来源.size()), 测试::读取(file));
    }
    return 目标;
}

QByteArray 夹具(const QString &名称)
{
    // Fixtures are read from the source tree, not the build, so editing a fixture needs no
    // rebuild.
    return 测试::读取(测试::源文件(u"tests/cli/fixtures/"_s + 名称));
}

QString 天气文件(const QString &根, const QString &编码)
{
    // E.g. root "/tmp/x" and code "101280606" give "/tmp/x/jisuapi/weather/101280606.json".
    return 根 + 天气路径 + u"/"_s + 编码 + u".json"_s;
}

// The degree Celsius sign, joined into the expected temperature lines such as "平均气温:24℃  最低:19℃
// 最高:27℃".
const QString 度 = QString(QChar(0x2103));

} // namespace

// The two servers are started once for the whole run in initTestCase; init then gives each case
// cleared data, reset servers, fresh settings and a new working folder, so request counts and kept
// data come only from the current case.
class ReportSourcesTest : public QObject
{
    Q_OBJECT

    // The demo sources (weather, the news page, the databases) ...
    std::unique_ptr<服务器> m_demo;
    // ... and the feeds, each at /feeds/zh/<file> of a server of its own.
    QTemporaryDir m_feedRoot;
    // Serves m_feedRoot, into which the feed fixtures are copied under /feeds/zh before this
    // server starts.
    std::unique_ptr<服务器> m_feeds;
    std::unique_ptr<QTemporaryDir> m_dir; // the program's working folder, anew for each case

    // Full address of a feed file on the feed server, as written to the news_feed setting.
    QString 频道(const QString &文件) const { return m_feeds->地址(u"/feeds/zh/"_s + 文件); }

private slots:
    void initTestCase()
    {
        // A QVERIFY failing in initTestCase stops every case, since none can run without the
        // servers.
        m_demo = std::make_unique<服务器>();
        QVERIFY2(m_demo->已启动(), qPrintable(m_demo->错误()));
        QVERIFY(m_feedRoot.isValid());
        // The fixtures must be in place before m_feeds is constructed on that root, so this copy
        // comes first.
        复制目录(测试::源文件(u"tests/sources/fixtures/feeds"_s), m_feedRoot.path() + u"/feeds/zh"_s);
        m_feeds = std::make_unique<服务器>(m_feedRoot.path());
        QVERIFY2(m_feeds->已启动(), qPrintable(m_feeds->错误()));
    }

    void init()
    {
        // Clearing the data folder first means each case's kept news and weather come only from
        // its own runs, which the "after a good run" cases depend on.
        测试::清空数据文件夹();
        // Both servers are reset so that the 次数 assertions in each case count only that case's
        // requests.
        m_demo->重置();
        m_feeds->重置();
        // Settings are written after the data folder is cleared; feed cases then overwrite
        // news_feed on top of them.
        m_demo->写入设置();
        // Assigning a new QTemporaryDir destroys the previous case's one along with its reports.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // With news_feed set, the headlines and links of the report are the
    // feed's first ten items, read as the server sends the feed; the news
    // page is never asked.
    void feedAsTheNews_data()
    {
        QTest::addColumn<QString>("file");
        // Left empty, the row sends no override, and the server picks a type from the file's
        // suffix.
        QTest::addColumn<QByteArray>("type"); // the Content-Type sent; empty: the suffix's
        QTest::addColumn<条目表>("items");    // title, link ("{feed}/": the feed's folder)
        QTest::addColumn<QStringList>("warnings");
        using 条 = std::pair<QString, QString>;

        QList<条> rss20;
        const QStringList titles20{u"国务院部署夏季防汛工作"_s,   u"高考首日：全国1342万考生赴考"_s,
                                   u"央行宣布下调存款准备金率"_s, u"“618”消费数据出炉，线上增长两成"_s,
                                   u"多地出台措施支持青年就业"_s, u"长江流域进入主汛期"_s,
                                   u"国产大飞机开通新航线"_s,     u"文化遗产日：百座博物馆免费开放"_s,
                                   u"夏粮收购进度过半"_s,         u"气象台发布高温橙色预警"_s};
        // Day and article number follow the item index, with the day zero-padded to two digits: i
        // = 0 gives ".../2024/06/01/article1.html" and i = 9 gives ".../10/article10.html".
        for (int i = 0; i < 10; ++i)
            rss20.append(
                {titles20[i],
                 u"https://news.example/2024/06/%1/article%2.html"_s.arg(i + 1, 2, 10, QLatin1Char('0')).arg(i + 1)});
        // The expectation holds ten pairs, the most the report shows.
        QTest::newRow("RSS 2.0, ten of twelve, CDATA titles") << "rss20.xml" << QByteArray() << rss20 << QStringList();
        QTest::newRow("RSS 2.0 as application/rss+xml with a charset")
            << "rss20.xml" << QByteArray("application/rss+xml; charset=utf-8") << rss20 << QStringList();
        QTest::newRow("RSS 0.91 labelled Latin-1 with windows-1252 quotes, HTML entities")
            << "rss091_latin1.xml" << QByteArray()
            << QList<条>{{u"Café & crème : la fête d’été"_s, u"http://gazette.example/2024/06/fete.html"_s},
                         {u"Météo : pluie à Zürich, soleil à Genève"_s, u"http://gazette.example/2024/06/meteo.html"_s},
                         {u"Prix en hausse — 5 € le kilo…"_s, u"http://gazette.example/2024/06/prix.html"_s},
                         {u"“Le marché ouvre tôt”, dit le maire"_s, u"http://gazette.example/2024/06/marche.html"_s}}
            << QStringList();
        QTest::newRow("RSS 1.0 (RDF)") << "rss10.rdf" << QByteArray()
                                       << QList<条>{{u"深海探测器抵达海沟底部"_s, u"https://kexue.example/a/101"_s},
                                                    {u"新型电池充电五分钟续航四百公里"_s,
                                                     u"https://kexue.example/a/102"_s},
                                                    {u"候鸟迁徙路线首次全程记录"_s, u"https://kexue.example/a/103"_s}}
                                       << QStringList();
        // The fifth entry expects an empty link, so the headline is shown without an address.
        QTest::newRow("Atom: text, html and xhtml titles, alternate links, xml:base")
            << "atom.xml" << QByteArray()
            << QList<条>{{u"城市书展开幕 <b>文字标题不剥标签</b>"_s,
                          u"https://dongtai.example/news/2024/06/shuzhan.html"_s},
                         {u"独家：新能源车销量创新高 & 出口翻番"_s, u"https://dongtai.example/abs/path/xinnengyuan"_s},
                         {u"地铁三号线延长段<今日>通车"_s, u"https://dongtai.example/news/entry3.html"_s},
                         {u"女排三比零胜对手"_s, u"https://tiyu.example/sport/2024/nvpai.html"_s},
                         {u"只有相关链接的条目"_s, QString()},
                         {u"转载：图书馆延长开放时间"_s, u"https://dongtai.example/news/tushuguan"_s},
                         {u"多行 标题"_s, u"https://dongtai.example/news/report.pdf"_s}}
            << QStringList();
        const QList<条> difang{{u"张喆当选市青年联合会主席"_s, u"http://difang.example/n/1.shtml"_s},
                               {u"李堃团队获科技进步奖"_s, u"http://difang.example/n/2.shtml"_s},
                               {u"“犇犇”牌农机下乡 惠农"_s, u"http://difang.example/n/3.shtml"_s}};
        // The same three expected headlines serve the three rows that differ only in which
        // encoding is declared by the document or named by the server.
        QTest::newRow("GB2312 declared, characters only GBK has")
            << "gb2312.xml" << QByteArray() << difang << QStringList();
        QTest::newRow("GB2312 declared, the server saying ISO-8859-1: the document wins")
            << "gb2312.xml" << QByteArray("text/xml; charset=ISO-8859-1") << difang << QStringList();
        QTest::newRow("GBK not declared, named by the server")
            << "gbk_undeclared.xml" << QByteArray("application/rss+xml; charset=GBK") << difang << QStringList();
        QTest::newRow("GB18030 with four-byte characters")
            << "gb18030.xml" << QByteArray()
            << QList<条>{{u"𠮷祥物评选结果揭晓"_s, u"https://shenghuo.example/1"_s},
                         {u"欧元汇率：1€兑7.8元"_s, u"https://shenghuo.example/2"_s},
                         {u"ǹ与ḿ：方言拼音新规"_s, u"https://shenghuo.example/3"_s}}
            << QStringList();
        QTest::newRow("Big5 declared, a character only Big5-HKSCS has")
            << "big5.xml" << QByteArray()
            << QList<条>{{u"颱風警報解除　渡輪恢復航行"_s, u"https://gangao.example/a/1.html"_s},
                         {u"茶餐廳老闆：好食㗎！"_s, u"https://gangao.example/a/2.html"_s}}
            << QStringList();
        QTest::newRow("UTF-16 with a byte-order mark")
            << "utf16le_bom.xml" << QByteArray()
            << QList<条>{{u"UTF-16 编码的条目"_s, u"https://u16.example/1"_s},
                         {u"第二条 𝄞 音符"_s, u"https://u16.example/2"_s}}
            << QStringList();
        QTest::newRow("HTML entities the feed never declares")
            << "entities.xml" << QByteArray()
            << QList<条>{{u"“引号” 与…省略—破折"_s, u"https://shiti.example/s?q=1&lang=zh&n=%E4%B8%AD"_s},
                         {u"©2024 ™ €5 ½ °C"_s, u"https://shiti.example/2"_s},
                         {u"École à Österreich, naïve"_s, u"https://shiti.example/3"_s},
                         {u"“数字” — – A"_s, u"https://shiti.example/4"_s},
                         {u"未知 &foo; 与 &bar; 照原样"_s, u"https://shiti.example/5"_s},
                         {u"两次转义 空格’s"_s, u"https://shiti.example/6"_s},
                         {u"αβγ → ♥ '单引号'"_s, u"https://shiti.example/7"_s}}
            << QStringList();
        QList<条> markup;
        const QStringList markupTitles{u"加粗的标题"_s,
                                       u"链接里的标题"_s,
                                       u"第一行 第二行"_s,
                                       u"没有注释"_s,
                                       u"数学：a < b 且 c > d，<3 也在"_s,
                                       u"AT&T 与 Q&A"_s,
                                       u"多余 空白 换行"_s,
                                       u"百分之百 & 纯"_s,
                                       u"真的标签在里面"_s,
                                       u"未闭合的标签"_s};
        for (int i = 0; i < 10; ++i)
            markup.append({markupTitles[i], u"https://biaoji.example/%1"_s.arg(i + 1)});
        QTest::newRow("titles in CDATA or holding escaped HTML, as plain text")
            << "markup_titles.xml" << QByteArray() << markup << QStringList();
        QTest::newRow("xml:base on the document, the channel, an item and a link")
            << "xml_base.xml" << QByteArray()
            << QList<条>{{u"相对于频道"_s, u"https://base.example/root/channel/a.html"_s},
                         {u"相对于条目"_s, u"https://base.example/item/b.html"_s},
                         {u"链接自带基址"_s, u"https://other.example/x/c.html"_s},
                         {u"上级目录"_s, u"https://base.example/root/up.html"_s},
                         {u"查询与片段"_s, u"https://base.example/root/channel/?page=2#top"_s},
                         {u"协议相对"_s, u"https://cdn.example/v.html"_s},
                         {u"绝对链接不变"_s, u"http://abs.example/z.html"_s},
                         {u"带空白的链接"_s, u"https://base.example/root/channel/d.html"_s}}
            << QStringList();
        // {feed} and {origin} are replaced in feedAsTheNews with the feed server's real addresses,
        // which are only known once it is running.
        QTest::newRow("relative links against the feed's address")
            << "relative.xml" << QByteArray()
            << QList<条>{{u"同目录"_s, u"{feed}/news/1.html"_s},
                         {u"根目录"_s, u"{origin}/top/2.html"_s},
                         {u"绝对"_s, u"https://abs.example/3.html"_s}}
            << QStringList();
        QTest::newRow("links that are no web address: the headline without a link")
            << "links.xml" << QByteArray()
            << QList<条>{{u"没有链接"_s, QString()},
                         {u"只有永久标识"_s, u"https://lianjie.example/p/2"_s},
                         {u"标识不是永久链接"_s, QString()},
                         {u"标识只是编号"_s, QString()},
                         {u"脚本链接"_s, QString()},
                         {u"数据链接"_s, QString()},
                         {u"邮件链接"_s, QString()},
                         {u"文件传输链接"_s, QString()},
                         {u"中文路径和空格"_s,
                          u"https://lianjie.example/%E6%96%B0%E9%97%BB/%E4%BB%8A%E6%97%A5%20%E8%A6%81%E9%97%BB.html"_s},
                         {u"大写的协议和主机"_s, u"https://lianjie.example/A"_s}}
            << QStringList();
        // The cut feed must yield its first four items and exactly one warning that names the
        // count 4.
        QTest::newRow("a feed that breaks off: the items before, said")
            << "rss20_cut.xml" << QByteArray() << rss20.mid(0, 4) << QStringList{u"新闻页面不完整，只显示前 4 条"_s};
    }
    void feedAsTheNews()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, type);
        QFETCH(条目表, items);
        QFETCH(QStringList, warnings);

        const QString path = u"/feeds/zh/"_s + file;
        // The content type is overridden only when the row gives one; otherwise the suffix
        // decides.
        if (!type.isEmpty())
            m_feeds->设置内容类型(path, type);
        测试::写入设置项(u"news_feed"_s, 频道(file));
        // QFETCH gives a local copy, so rewriting the placeholders through these references leaves
        // the row data untouched.
        for (auto &[title, link] : items) {
            // {feed} becomes the address of the /feeds/zh folder, and {origin} becomes the
            // server's address with an empty path.
            link.replace(u"{feed}"_s, m_feeds->地址(u"/feeds/zh"_s));
            link.replace(u"{origin}"_s, m_feeds->地址(QString()));
        }

        const 运行结果 r = 运行({u"--report"_s, u"links"_s, u"--out"_s, u"r.txt"_s}, m_dir->path());
        QCOMPARE(r.退出码, 0);
        QCOMPARE(警告行(r), warnings);
        // The whole ten-line headline block must match, empty entries included.
        QCOMPARE(标题行(早报行(m_dir->filePath(u"r.txt"_s))), 十行(items));
        // Exactly one request for the feed: the program fetched it once and did not retry.
        QCOMPARE(m_feeds->次数(path), 1);
        QCOMPARE(m_demo->次数(新闻路径), 0);
        // the rest of the report came as ever
        QCOMPARE(天气行(早报行(m_dir->filePath(u"r.txt"_s))).value(0), u"龙岗天气: 多云"_s);
    }

    // Something at the feed's address that is no feed fails as the news:
    // the last good headlines with their links and their age, and --strict
    // says so.
    void noFeedAfterAGoodRun_data()
    {
        QTest::addColumn<QString>("file");    // served at the feed's address instead
        // Zero leaves the file served with 200; any other value is set as the answer's status
        // code.
        QTest::addColumn<int>("status");      // answered with; 0: 200
        QTest::addColumn<QString>("warning"); // before "；数据截至"
        QTest::newRow("an HTML page") << "page.html" << 0 << "新闻频道无法读取：不是 RSS 或 Atom 文档（根元素为 html）";
        QTest::newRow("the news page's JSON") << "news_page.json" << 0 << "新闻频道无法读取：不是 XML 文档";
        QTest::newRow("junk") << "junk.bin" << 0 << "新闻频道无法读取：不是 XML 文档";
        QTest::newRow("empty") << "empty.xml" << 0 << "新闻频道无法读取：内容为空";
        QTest::newRow("another XML document")
            << "opml.xml" << 0 << "新闻频道无法读取：不是 RSS 或 Atom 文档（根元素为 opml）";
        QTest::newRow("cut off in the first item")
            << "rss20_cut_before_items.xml" << 0 << "新闻频道无法读取：文档不完整";
        // The answer carries a valid feed, but with status 503 it must still count as failed.
        QTest::newRow("an error page holding a feed") << "rss20.xml" << 503 << "新闻请求失败：服务器回答 503";
    }
    void noFeedAfterAGoodRun()
    {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QString, warning);

        // The good run first stores ten headlines from rss20.xml, which the failing run is then
        // expected to keep showing.
        测试::写入设置项(u"news_feed"_s, 频道(u"rss20.xml"_s));
        const 运行结果 good = 运行({u"--report"_s, u"links"_s, u"--out"_s, u"good.txt"_s}, m_dir->path());
        QCOMPARE(good.退出码, 0);
        QCOMPARE(警告行(good), QStringList());
        const QStringList before = 标题行(早报行(m_dir->filePath(u"good.txt"_s)));
        QCOMPARE(before.size(), 10);

        // The count is taken before the failing run because, for the 503 row, the good run has
        // already requested rss20.xml once; the check below then expects exactly one more.
        const int asked = m_feeds->次数(u"/feeds/zh/"_s + file);
        测试::写入设置项(u"news_feed"_s, 频道(file));
        if (status)
            m_feeds->设置行为(u"/feeds/zh/"_s + file, 服务器::行为::状态码, status);
        const 运行结果 r = 运行({u"--report"_s, u"links"_s, u"--strict"_s, u"--out"_s, u"down.txt"_s}, m_dir->path());
        // With --strict, stale news makes the run end with code 3 while the report is still
        // written.
        QCOMPARE(r.退出码, 3);
        const QStringList after = 早报行(m_dir->filePath(u"down.txt"_s));
        // The headlines equal the good run's, links included, so the kept news is shown unchanged.
        QCOMPARE(标题行(after), before);
        // The report's first line must state the news's age.
        QVERIFY2(after.value(0).contains(u"新闻截至 "_s), qPrintable(after.value(0)));
        const QStringList warnings = 警告行(r);
        QCOMPARE(warnings.size(), 2);
        // Splits a warning into its reason and a trailing "；数据截至" stamp of two-digit month-day and
        // hour:minute, optionally followed by a note in full-width parentheses; capture 1 is the
        // reason compared with the row.
        static const QRegularExpression age(u"^(.*)；数据截至 \\d\\d-\\d\\d \\d\\d:\\d\\d(（[^）]*）)?$"_s);
        const auto said = age.match(warnings[0]);
        QVERIFY2(said.hasMatch(), qPrintable(warnings[0]));
        QCOMPARE(said.captured(1), warning);
        // The second warning comes from --strict and says the news is from the previous data.
        QVERIFY2(warnings[1].startsWith(u"早报不完整或不新鲜：新闻来自上次数据（数据截至 "_s), qPrintable(warnings[1]));
        QCOMPARE(m_feeds->次数(u"/feeds/zh/"_s + file), asked + 1);
        QCOMPARE(m_demo->次数(新闻路径), 0);
    }

    // A run for each shape of the real services' answers: every caption is
    // its own value (no JSON in any line), and each headline carries its own
    // record's link.
    void realAnswerShapes_data()
    {
        // For weather fixtures the file replaces the answer for the city's code; for news fixtures
        // it replaces the news page.
        QTest::addColumn<QString>("fixture"); // of tests/cli/fixtures, served instead of the demo's
        QTest::addColumn<QString>("city");    // --city; its code's answer is the fixture when it is weather
        QTest::addColumn<QStringList>("weather");
        QTest::addColumn<条目表>("items");         // empty: the demo page's, not checked
        QTest::addColumn<QStringList>("warnings"); // patterns, one per warning

        // The demo's own weather lines, expected unchanged in the rows that replace only the news.
        const QStringList demoWeather{u"龙岗天气: 多云"_s,
                                      u"平均气温:24"_s + 度 + u"  最低:19"_s + 度 + u"  最高:27"_s + 度,
                                      u"紫外线指数: 紫外线强度较弱，外出前可涂擦低倍数防晒霜。"_s,
                                      u"感冒指数: 气温适中，感冒机率较低，注意劳逸结合。"_s,
                                      u"穿衣指数: 建议穿薄外套或长袖衬衫加单裤。"_s};
        // Only one warning is expected; its pattern requires 运动指数 and 感冒指数 to be named, with no 紫
        // or 穿 between or after, so the present indices are not reported as missing.
        QTest::newRow("weather with two index entries")
            << "weather_two_indices.json"
            << "龙岗"
            << QStringList{u"龙岗天气: 阵雨"_s, u"平均气温:21"_s + 度 + u"  最低:18"_s + 度 + u"  最高:25"_s + 度,
                           u"紫外线指数: 阴雨天紫外线很弱，出门不必防晒。"_s, u"感冒指数: "_s,
                           u"穿衣指数: 建议穿长袖衬衫，记得带上雨具。"_s}
            << 条目表() << QStringList{u"^天气回答中缺少 运动指数[^紫穿]*感冒指数[^紫穿]*$"_s};
        // The low temperature is expected empty ("最低:  最高"), with a warning naming it as missing.
        QTest::newRow("templow only in daily: not the top level's")
            << "weather_templow_in_daily.json"
            << "北京"
            << QStringList{u"北京天气: 晴"_s, u"平均气温:9"_s + 度 + u"  最低:  最高:14"_s + 度,
                           u"紫外线指数: 外出可涂擦防晒霜。"_s, u"感冒指数: 早晚温差大，注意增减衣服。"_s,
                           u"穿衣指数: 建议穿厚外套加毛衣。"_s}
            << 条目表() << QStringList{u"^天气回答中缺少 (templow|最低气温)$"_s};
        const QString n = u"https://demo.invalid/nest/%1.html"_s;
        QTest::newRow("news records holding lists of titles")
            << "news_nested_titles.html" << QString() << demoWeather
            << 条目表{{u"河道清淤工程完工，沿岸步道重新开放"_s, n.arg(u"0001")},
                      {u"专题：春季赏花线路一览"_s, n.arg(u"0002")},
                      {u"老旧小区加装电梯进度过半"_s, n.arg(u"0003")},
                      {u"夜间公交新增三条线路"_s, n.arg(u"0004")},
                      {u"市民热线上线方言服务"_s, n.arg(u"0005")},
                      {u"图书漂流站走进地铁站"_s, n.arg(u"0006")},
                      {u"城市绿道新增驿站二十处"_s, n.arg(u"0007")},
                      {u"农贸市场完成智慧化改造"_s, n.arg(u"0008")},
                      {u"中小学课后服务延长半小时"_s, n.arg(u"0009")},
                      {u"社区医院开设夜间门诊"_s, n.arg(u"0010")}}
            << QStringList();
        const QString b = u"https://demo.invalid/bare/%1.html"_s;
        // A record without a usable absolute link, whether it has none, an empty one or a relative
        // one, keeps its headline and gets an empty href.
        QTest::newRow("news records without a url, an empty one, a relative one")
            << "news_without_url.html" << QString() << demoWeather
            << 条目表{{u"港口集装箱吞吐量创同期新高"_s, b.arg(u"0001")},
                      {u"直播：马拉松比赛现场"_s, QString()},
                      {u"视频：跨海大桥合龙瞬间"_s, QString()},
                      {u"新能源公交车占比超过九成"_s, b.arg(u"0004")},
                      {u"站内相对链接的新闻"_s, QString()},
                      {u"湿地公园迎来首批候鸟"_s, b.arg(u"0006")},
                      {u"直播：新图书馆开馆仪式"_s, QString()},
                      {u"老字号餐馆推出线上点餐"_s, b.arg(u"0008")},
                      {u"全市启动春季防火检查"_s, b.arg(u"0009")},
                      {u"少年宫开设人工智能兴趣班"_s, b.arg(u"0010")}}
            << QStringList();
        const QString e = u"https://demo.invalid/esc/%1.html"_s;
        // Expected titles hold the decoded characters, quotes, slashes and backslashes included;
        // 链接行 escapes only < and >.
        QTest::newRow("news titles and links with JSON escapes")
            << "news_escaped_titles.html" << QString() << demoWeather
            << 条目表{{u"\"春风\"行动招聘会今日开幕"_s, e.arg(u"0001")},
                      {u"“家门口”就业服务站开张"_s, e.arg(u"0002")},
                      {u"地铁A/B两线同日试运行"_s, e.arg(u"0003")},
                      {u"备份目录写作C:\\data也能找到"_s, e.arg(u"0004")},
                      {u"R&D投入再创新高"_s, e.arg(u"0005")},
                      {u"<新>版公交线路图发布"_s, e.arg(u"0006")},
                      {u"标题里有逗号,\"引号\"和冒号:也无妨"_s, e.arg(u"0007")},
                      {u"春节返程客流平稳"_s, e.arg(u"0008")},
                      {u"全市启动春季防火检查"_s, e.arg(u"0009")},
                      {u"少年宫开设人工智能兴趣班"_s, e.arg(u"0010")}}
            << QStringList();
    }
    void realAnswerShapes()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, city);
        QFETCH(QStringList, weather);
        QFETCH(条目表, items);
        QFETCH(QStringList, warnings);

        QTemporaryDir root;
        // Each case serves its own copy of the build's demo, so the fixture written next cannot
        // affect other cases or m_demo.
        复制目录(测试::构建文件(u"demo"_s), root.path());
        // News rows pass an empty city, for which codes.value gives an empty code; it is unused,
        // because those fixtures do not start with "weather".
        static const QHash<QString, QString> codes{{u"龙岗"_s, u"101280606"_s}, {u"北京"_s, u"101010100"_s}};
        测试::写入(fixture.startsWith(u"weather") ? 天气文件(root.path(), codes.value(city)) : root.path() + 新闻路径,
                   夹具(fixture));
        服务器 server(root.path());
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        // Settings are written for this case's server, after the ones init wrote for m_demo.
        server.写入设置();

        QStringList args{u"--report"_s, u"links"_s, u"--out"_s, u"r.txt"_s};
        // --city is passed only when the row names one; news rows run with the default city.
        if (!city.isEmpty())
            args << u"--city"_s << city;
        const 运行结果 r = 运行(args, m_dir->path());
        QCOMPARE(r.退出码, 0);
        const QStringList said = 警告行(r);
        QCOMPARE(said.size(), warnings.size());
        // Warnings are matched in order, each against its own pattern; contains is used, so a
        // pattern must anchor itself with ^ and $ when it has to cover the whole warning.
        for (qsizetype i = 0; i < said.size(); ++i)
            QVERIFY2(said[i].contains(QRegularExpression(warnings[i])), qPrintable(said[i]));
        const QStringList lines = 早报行(m_dir->filePath(u"r.txt"_s));
        QCOMPARE(天气行(lines), weather);
        const QStringList headlines = 标题行(lines);
        // Ten headlines are required even in the weather rows, whose news comes from the demo page
        // and is otherwise unchecked.
        QCOMPARE(headlines.size(), 10);
        if (!items.isEmpty())
            QCOMPARE(headlines, 十行(items));
        // No line may carry record fields or JSON punctuation, which would show that part of a
        // record leaked into the text.
        for (const QString &line : headlines) // nothing of a record but its title and link
            QVERIFY2(!line.contains(u"url"_s) && !line.contains(u'{') && !line.contains(u"skip"_s), qPrintable(line));
        for (const QString &line : 天气行(lines))
            QVERIFY2(!line.contains(u'{') && !line.contains(u'"') && !line.contains(u"iname"_s), qPrintable(line));
    }

    // The weather service's error answers come with HTTP 200: after a good
    // run the kept weather of the city is shown with its age, the service's
    // own words are the warning, and --strict says the report is not fresh.
    void serviceErrorAfterAGoodRun_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("warning"); // before "；数据截至"
        // The expected warning is the same whether status is a JSON string or a number, and
        // whatever the field order or whitespace.
        QTest::newRow("status as a string")
            << QByteArray(R"({"status":"101","msg":"APPKEY不存在","result":""})") << "天气服务回答 101：APPKEY不存在";
        QTest::newRow("status as a number")
            << QByteArray(R"({"status":101,"msg":"APPKEY不存在","result":""})") << "天气服务回答 101：APPKEY不存在";
        QTest::newRow("result first") << QByteArray(R"({"result":"","status":"104","msg":"请求超过次数限制"})")
                                      << "天气服务回答 104：请求超过次数限制";
        QTest::newRow("result an empty object, spaces and line breaks")
            << QByteArray("{\n  \"status\": 102,\n  \"msg\": \"APPKEY已过期\",\n  \"result\": {}\n}\n")
            << "天气服务回答 102：APPKEY已过期";
    }
    void serviceErrorAfterAGoodRun()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, warning);

        QTemporaryDir root;
        复制目录(测试::构建文件(u"demo"_s), root.path());
        服务器 server(root.path());
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        server.写入设置();
        // --strict is also given to the good run, so exit code 0 and no warnings show a fresh
        // report passes strict mode.
        const 运行结果 good =
            运行({u"--report"_s, u"links"_s, u"--strict"_s, u"--out"_s, u"good.txt"_s}, m_dir->path());
        QCOMPARE(good.退出码, 0);
        QCOMPARE(警告行(good), QStringList());
        const QStringList before = 天气行(早报行(m_dir->filePath(u"good.txt"_s)));
        QCOMPARE(before.value(0), u"龙岗天气: 多云"_s);

        // Overwrites the answer for the default city's code; the service error still comes with
        // HTTP 200.
        测试::写入(天气文件(root.path(), u"101280606"_s), answer);
        const 运行结果 r = 运行({u"--report"_s, u"links"_s, u"--strict"_s, u"--out"_s, u"r.txt"_s}, m_dir->path());
        QCOMPARE(r.退出码, 3);
        const QStringList lines = 早报行(m_dir->filePath(u"r.txt"_s));
        // The five weather lines equal the good run's, so the kept weather is shown.
        QCOMPARE(天气行(lines), before);
        QVERIFY2(lines.value(0).contains(u"天气截至 "_s), qPrintable(lines.value(0)));
        const QStringList warnings = 警告行(r);
        QCOMPARE(warnings.size(), 2);
        static const QRegularExpression age(u"^(.*)；数据截至 \\d\\d-\\d\\d \\d\\d:\\d\\d(（[^）]*）)?$"_s);
        const auto said = age.match(warnings[0]);
        QVERIFY2(said.hasMatch(), qPrintable(warnings[0]));
        QCOMPARE(said.captured(1), warning);
        QVERIFY2(warnings[1].startsWith(u"早报不完整或不新鲜：天气来自上次数据（数据截至 "_s), qPrintable(warnings[1]));
        // One weather request per run, two in all: the error answer was not retried.
        QCOMPARE(server.次数(天气路径), 2);
    }

    // A feed setting that is no https address with a host is refused as it
    // stands: neither the feed nor the news page is asked.
    void feedSettingThatIsNoHttpsAddress_data()
    {
        QTest::addColumn<QString>("feed"); // "{origin}": the feed server's scheme, host and port
        // Port 1 is only part of the refused text and is never connected to; the assertions below
        // require that nothing is asked.
        QTest::newRow("http") << "http://127.0.0.1:1/feeds/zh/rss20.xml";
        QTest::newRow("ftp") << "ftp://127.0.0.1/feeds/zh/rss20.xml";
        QTest::newRow("a path alone") << "/feeds/zh/rss20.xml";
        QTest::newRow("a host alone") << "127.0.0.1";
        QTest::newRow("no host") << "https:///feeds/zh/rss20.xml";
        QTest::newRow("a user before the host") << "https://me@127.0.0.1/feeds/zh/rss20.xml";
        QTest::newRow("a blank inside") << "https://127.0.0.1/feeds/zh/rss 20.xml";
    }
    void feedSettingThatIsNoHttpsAddress()
    {
        QFETCH(QString, feed);
        测试::写入设置项(u"news_feed"_s, feed);
        // The plain report is used, whose headline lines are "N:".
        const 运行结果 r = 运行({u"--report"_s, u"plain"_s, u"--out"_s, u"r.txt"_s}, m_dir->path());
        QCOMPARE(r.退出码, 0);
        QCOMPARE(警告行(r), QStringList{u"新闻来源设置无效"_s});
        // The first headline is "1:" with nothing after it, so no news was taken from any source.
        QCOMPARE(标题行(早报行(m_dir->filePath(u"r.txt"_s))).value(0), u"1:"_s);
        QCOMPARE(m_demo->次数(新闻路径), 0);
        QCOMPARE(m_feeds->次数(u"/feeds/zh/rss20.xml"_s), 0);
    }
};

// The Q_OBJECT class lives in this .cpp, so the .moc include that follows is needed for its
// signals and slots to be generated.
MORVANE_TEST_GUILESS_MAIN(ReportSourcesTest)
#include "tst_report_sources.moc"
