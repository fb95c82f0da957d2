#include "source_server.h"
#include "sources/feed.h"
#include "sources/fetch.h"
#include "sources/html_entities.h"
#include "testenv.h"

#include <QStringEncoder>

using namespace Qt::StringLiterals;
using 服务器 = 测试::来源服务器;

namespace {

// The feeds of the rows, each modelled on what real feeds of its kind send.
// The ones in other encodings were written as UTF-8 and converted with
// iconv (GBK for gb2312.xml and gbk_undeclared.xml, GB18030, BIG5-HKSCS,
// CP1252 for the Latin-1 one); utf16le_bom.xml is UTF-16LE after FF FE.
QString 夹具目录()
{
    return 测试::源文件(QStringLiteral("tests/sources/fixtures/feeds"));
}

QByteArray 夹具(const QString &名称)
{
    return 测试::读取(夹具目录() + u'/' + 名称);
}

// The feed's own URL in the rows: relative links with no xml:base resolve
// against it. Only a name: nothing is fetched from it.
const QString 源 = QStringLiteral("https://feeds.example/zh/rss.xml");

QStringList 十个(const QString &格式, int 从 = 1)
{
    QStringList out;
    for (int i = 从; i < 从 + 10; ++i)
        out << 格式.arg(i);
    return out;
}

QStringList 各条标题(const 新闻源::读取结果 &r)
{
    QStringList out;
    for (const auto &e : r.各条)
        out << e.标题;
    return out;
}

QStringList 各条链接(const 新闻源::读取结果 &r)
{
    QStringList out;
    for (const auto &e : r.各条)
        out << e.链接;
    return out;
}

} // namespace

class FeedTest : public QObject
{
    Q_OBJECT

private slots:
    void feeds_data();
    void feeds();
    void encodingChoice_data();
    void encodingChoice();
    void notFeeds_data();
    void notFeeds();
    void acrossPieces_data();
    void acrossPieces();
    void mendedAcrossPieces_data();
    void mendedAcrossPieces();
    void anyPieceSize_data();
    void anyPieceSize();

    void htmlText_data();
    void htmlText();
    void tidyTitle_data();
    void tidyTitle();
    void contentTypeCharset_data();
    void contentTypeCharset();
    void entityTable();

    void fetchedFromLocalServer_data();
    void fetchedFromLocalServer();
};

void FeedTest::feeds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("charset"); // the server's; empty: none
    QTest::addColumn<QString>("base");       // the feed's URL
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QByteArray>("encoding");

    QTest::newRow("RSS 0.91, Latin-1 label with windows-1252 quotes, HTML entities, channel image")
        << "rss091_latin1.xml" << QByteArray() << 源 << "RSS"
        << QStringList{u"Café & crème : la fête d’été"_s, u"Météo : pluie à Zürich, soleil à Genève"_s,
                       u"Prix en hausse — 5 € le kilo…"_s, u"“Le marché ouvre tôt”, dit le maire"_s}
        << QStringList{"http://gazette.example/2024/06/fete.html", "http://gazette.example/2024/06/meteo.html",
                       "http://gazette.example/2024/06/prix.html", "http://gazette.example/2024/06/marche.html"}
        << true << QByteArray("windows-1252");
    QTest::newRow("RSS 0.90 (RDF), image beside the items")
        << "rss090.rdf" << QByteArray() << 源 << "RSS"
        << QStringList{"Harbour bridge reopens after repairs", "Library adds Sunday hours"}
        << QStringList{"http://oldwire.example/stories/bridge", "http://oldwire.example/stories/library"} << true
        << QByteArray("UTF-8");
    QTest::newRow("RSS 1.0 (RDF): items beside the channel, dc:title and textinput not taken")
        << "rss10.rdf" << QByteArray() << 源 << "RSS"
        << QStringList{u"深海探测器抵达海沟底部"_s, u"新型电池充电五分钟续航四百公里"_s, u"候鸟迁徙路线首次全程记录"_s}
        << QStringList{"https://kexue.example/a/101", "https://kexue.example/a/102", "https://kexue.example/a/103"}
        << true << QByteArray("UTF-8");
    QTest::newRow("RSS 2.0: ten of twelve, CDATA titles, media and atom titles and links not taken")
        << "rss20.xml" << QByteArray() << 源 << "RSS"
        << QStringList{u"国务院部署夏季防汛工作"_s,   u"高考首日：全国1342万考生赴考"_s,
                       u"央行宣布下调存款准备金率"_s, u"“618”消费数据出炉，线上增长两成"_s,
                       u"多地出台措施支持青年就业"_s, u"长江流域进入主汛期"_s,
                       u"国产大飞机开通新航线"_s,     u"文化遗产日：百座博物馆免费开放"_s,
                       u"夏粮收购进度过半"_s,         u"气象台发布高温橙色预警"_s}
        << QStringList{"https://news.example/2024/06/01/article1.html",
                       "https://news.example/2024/06/02/article2.html",
                       "https://news.example/2024/06/03/article3.html",
                       "https://news.example/2024/06/04/article4.html",
                       "https://news.example/2024/06/05/article5.html",
                       "https://news.example/2024/06/06/article6.html",
                       "https://news.example/2024/06/07/article7.html",
                       "https://news.example/2024/06/08/article8.html",
                       "https://news.example/2024/06/09/article9.html",
                       "https://news.example/2024/06/10/article10.html"}
        << true << QByteArray("UTF-8");
    QTest::newRow("RSS 2.0 in a default namespace")
        << "rss20_userland.xml" << QByteArray() << 源 << "RSS"
        << QStringList{"Scripting news of the day", "Outliners, again"}
        << QStringList{"http://ul.example/2024/06/01#a1", "http://ul.example/2024/06/01#a2"} << true
        << QByteArray("UTF-8");
    QTest::newRow("Atom: alternate links by type, the three title types, xml:base, an entry's source")
        << "atom.xml" << QByteArray() << 源 << "Atom"
        << QStringList{u"城市书展开幕 <b>文字标题不剥标签</b>"_s,
                       u"独家：新能源车销量创新高 & 出口翻番"_s,
                       u"地铁三号线延长段<今日>通车"_s,
                       u"女排三比零胜对手"_s,
                       u"只有相关链接的条目"_s,
                       u"转载：图书馆延长开放时间"_s,
                       u"多行 标题"_s}
        << QStringList{"https://dongtai.example/news/2024/06/shuzhan.html",
                       "https://dongtai.example/abs/path/xinnengyuan",
                       "https://dongtai.example/news/entry3.html",
                       "https://tiyu.example/sport/2024/nvpai.html",
                       "",
                       "https://dongtai.example/news/tushuguan",
                       "https://dongtai.example/news/report.pdf"}
        << true << QByteArray("UTF-8");
    QTest::newRow("GB2312 label, characters only GBK has")
        << "gb2312.xml" << QByteArray() << 源 << "RSS"
        << QStringList{u"张喆当选市青年联合会主席"_s, u"李堃团队获科技进步奖"_s, u"“犇犇”牌农机下乡 惠农"_s}
        << QStringList{"http://difang.example/n/1.shtml", "http://difang.example/n/2.shtml",
                       "http://difang.example/n/3.shtml"}
        << true << QByteArray("GB18030");
    QTest::newRow("GBK without a declaration, named by the server")
        << "gbk_undeclared.xml" << QByteArray("GBK") << 源 << "RSS"
        << QStringList{u"张喆当选市青年联合会主席"_s, u"李堃团队获科技进步奖"_s, u"“犇犇”牌农机下乡 惠农"_s}
        << QStringList{"http://difang.example/n/1.shtml", "http://difang.example/n/2.shtml",
                       "http://difang.example/n/3.shtml"}
        << true << QByteArray("GB18030");
    QTest::newRow("GB18030 with four-byte characters")
        << "gb18030.xml" << QByteArray() << 源 << "RSS"
        << QStringList{u"𠮷祥物评选结果揭晓"_s, u"欧元汇率：1€兑7.8元"_s, u"ǹ与ḿ：方言拼音新规"_s}
        << QStringList{"https://shenghuo.example/1", "https://shenghuo.example/2", "https://shenghuo.example/3"} << true
        << QByteArray("GB18030");
    QTest::newRow("Big5 label, a character only Big5-HKSCS has")
        << "big5.xml" << QByteArray() << 源 << "RSS"
        << QStringList{u"颱風警報解除　渡輪恢復航行"_s, u"茶餐廳老闆：好食㗎！"_s}
        << QStringList{"https://gangao.example/a/1.html", "https://gangao.example/a/2.html"} << true
        << QByteArray("Big5-HKSCS");
    QTest::newRow("UTF-16 with a byte-order mark")
        << "utf16le_bom.xml" << QByteArray() << 源 << "Atom" << QStringList{u"UTF-16 编码的条目"_s, u"第二条 𝄞 音符"_s}
        << QStringList{"https://u16.example/1", "https://u16.example/2"} << true << QByteArray("UTF-16LE");
    QTest::newRow("UTF-16 declared over single-byte text")
        << "utf16_declared_utf8_bytes.xml" << QByteArray() << 源 << "RSS" << QStringList{u"声明 UTF-16 但是单字节"_s}
        << QStringList{"https://jia.example/1"} << true << QByteArray("UTF-8");
    QTest::newRow("an encoding no one knows is UTF-8")
        << "unknown_encoding.xml" << QByteArray() << 源 << "RSS" << QStringList{u"声明了不存在的编码"_s}
        << QStringList{"https://wz.example/1"} << true << QByteArray("UTF-8");
    QTest::newRow("undeclared HTML entities and character references")
        << "entities.xml" << QByteArray() << 源 << "RSS" << QStringList{u"“引号” 与…省略—破折"_s,
                                                                        u"©2024 ™ €5 ½ °C"_s,
                                                                        u"École à Österreich, naïve"_s,
                                                                        u"“数字” — – A"_s,
                                                                        u"未知 &foo; 与 &bar; 照原样"_s,
                                                                        u"两次转义 空格’s"_s,
                                                                        u"αβγ → ♥ '单引号'"_s}
        << QStringList{"https://shiti.example/s?q=1&lang=zh&n=%E4%B8%AD",
                       "https://shiti.example/2",
                       "https://shiti.example/3",
                       "https://shiti.example/4",
                       "https://shiti.example/5",
                       "https://shiti.example/6",
                       "https://shiti.example/7"}
        << true << QByteArray("UTF-8");
    QTest::newRow("titles holding markup, escaped, in CDATA or as elements")
        << "markup_titles.xml" << QByteArray() << 源 << "RSS" << QStringList{u"加粗的标题"_s,
                                                                             u"链接里的标题"_s,
                                                                             u"第一行 第二行"_s,
                                                                             u"没有注释"_s,
                                                                             u"数学：a < b 且 c > d，<3 也在"_s,
                                                                             u"AT&T 与 Q&A"_s,
                                                                             u"多余 空白 换行"_s,
                                                                             u"百分之百 & 纯"_s,
                                                                             u"真的标签在里面"_s,
                                                                             u"未闭合的标签"_s}
        << 十个(QStringLiteral("https://biaoji.example/%1")) << true << QByteArray("UTF-8");
    QTest::newRow("xml:base on the document, the channel, an item and a link")
        << "xml_base.xml" << QByteArray() << 源 << "RSS"
        << QStringList{u"相对于频道"_s, u"相对于条目"_s, u"链接自带基址"_s, u"上级目录"_s,
                       u"查询与片段"_s, u"协议相对"_s,   u"绝对链接不变"_s, u"带空白的链接"_s}
        << QStringList{"https://base.example/root/channel/a.html",
                       "https://base.example/item/b.html",
                       "https://other.example/x/c.html",
                       "https://base.example/root/up.html",
                       "https://base.example/root/channel/?page=2#top",
                       "https://cdn.example/v.html",
                       "http://abs.example/z.html",
                       "https://base.example/root/channel/d.html"}
        << true << QByteArray("UTF-8");
    QTest::newRow("relative links against the feed's URL")
        << "relative.xml" << QByteArray() << 源 << "RSS" << QStringList{u"同目录"_s, u"根目录"_s, u"绝对"_s}
        << QStringList{"https://feeds.example/zh/news/1.html", "https://feeds.example/top/2.html",
                       "https://abs.example/3.html"}
        << true << QByteArray("UTF-8");
    QTest::newRow("relative links with no URL to resolve against are dropped")
        << "relative.xml" << QByteArray() << QString() << "RSS" << QStringList{u"同目录"_s, u"根目录"_s, u"绝对"_s}
        << QStringList{"", "", "https://abs.example/3.html"} << true << QByteArray("UTF-8");
    QTest::newRow("missing links, guids, and links that are not http or https")
        << "links.xml" << QByteArray() << 源 << "RSS"
        << QStringList{u"没有链接"_s,       u"只有永久标识"_s,    u"标识不是永久链接"_s, u"标识只是编号"_s,
                       u"脚本链接"_s,       u"数据链接"_s,        u"邮件链接"_s,         u"文件传输链接"_s,
                       u"中文路径和空格"_s, u"大写的协议和主机"_s}
        << QStringList{"",
                       "https://lianjie.example/p/2",
                       "",
                       "",
                       "",
                       "",
                       "",
                       "",
                       "https://lianjie.example/%E6%96%B0%E9%97%BB/%E4%BB%8A%E6%97%A5%20%E8%A6%81%E9%97%BB.html",
                       "https://lianjie.example/A"}
        << true << QByteArray("UTF-8");
    QTest::newRow("stops at the tenth item: the fault after it is never read")
        << "many_items.xml" << QByteArray() << 源 << "RSS" << 十个(QStringLiteral("第%1条"))
        << 十个(QStringLiteral("https://duo.example/%1")) << true << QByteArray("UTF-8");
    QTest::newRow("cut short in the fifth item: the four before it")
        << "rss20_cut.xml" << QByteArray() << 源 << "RSS"
        << QStringList{u"国务院部署夏季防汛工作"_s, u"高考首日：全国1342万考生赴考"_s, u"央行宣布下调存款准备金率"_s,
                       u"“618”消费数据出炉，线上增长两成"_s}
        << QStringList{"https://news.example/2024/06/01/article1.html", "https://news.example/2024/06/02/article2.html",
                       "https://news.example/2024/06/03/article3.html", "https://news.example/2024/06/04/article4.html"}
        << false << QByteArray("UTF-8");
    QTest::newRow("a fault in the fourth item: the three before it")
        << "broken_after_three.xml" << QByteArray() << 源 << "RSS" << QStringList{u"第一条"_s, u"第二条"_s, u"第三条"_s}
        << QStringList{"https://huai.example/1", "https://huai.example/2", "https://huai.example/3"} << false
        << QByteArray("UTF-8");
    QTest::newRow("bare ampersands in text and links; in CDATA they are text")
        << "bare_ampersands.xml" << QByteArray() << 源 << "RSS"
        << QStringList{u"AT&T 与 Q&A 栏目"_s, u"CDATA 里的 & 号"_s, u"实体照样 解码 & 转义"_s}
        << QStringList{"https://q.example/s?a=1&b=2", "https://q.example/c?x=1&y=2", "https://q.example/3"} << true
        << QByteArray("UTF-8");
    QTest::newRow("prefixes without a namespace")
        << "undeclared_prefix.xml" << QByteArray() << 源 << "RSS" << QStringList{u"媒体前缀未声明"_s, u"第二条"_s}
        << QStringList{"https://p.example/1", "https://p.example/2"} << true << QByteArray("UTF-8");
    QTest::newRow("blank lines before the declaration")
        << "leading_blank_lines.xml" << QByteArray() << 源 << "RSS" << QStringList{u"声明前有空行"_s}
        << QStringList{"https://kong.example/1"} << true << QByteArray("UTF-8");
    QTest::newRow("control characters: tab-like ones blank, others U+FFFD")
        << "control_chars.xml" << QByteArray() << 源 << "RSS"
        << QStringList{u"垂直 制表 换页"_s, u"替换\uFFFD字符\uFFFD"_s}
        << QStringList{"https://kz.example/1", "https://kz.example/2"} << true << QByteArray("UTF-8");
    QTest::newRow("declared entities expand, an external one is never read")
        << "entities_declared.xml" << QByteArray() << 源 << "RSS" << QStringList{u"晨光日报创刊"_s, u"外部实体不读"_s}
        << QStringList{"https://cg.example/1", "https://cg.example/2"} << true << QByteArray("UTF-8");
    QTest::newRow("a channel without items") << "empty_channel.xml" << QByteArray() << 源 << "RSS" << QStringList()
                                             << QStringList() << true << QByteArray("UTF-8");
}

void FeedTest::feeds()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, charset);
    QFETCH(QString, base);
    QFETCH(QString, format);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, links);
    QFETCH(bool, complete);
    QFETCH(QByteArray, encoding);

    const 新闻源::读取结果 r = 新闻源::读取(夹具(file), charset, QUrl(base));
    QCOMPARE(r.失败, QString());
    QCOMPARE(r.格式, format);
    QCOMPARE(各条标题(r), titles);
    QCOMPARE(各条链接(r), links);
    QCOMPARE(r.完整, complete);
    QCOMPARE(r.编码, encoding);
}

// Which encoding wins when the byte-order mark, the declaration and the
// server's charset say different things.
void FeedTest::encodingChoice_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("title"); // the first; empty: not looked at (the text is garbled)

    QTest::newRow("the declaration wins over a server's Latin-1 default")
        << "gb2312.xml" << QByteArray("ISO-8859-1") << QByteArray("GB18030") << u"张喆当选市青年联合会主席"_s;
    QTest::newRow("the server's quoted, upper-case label when nothing is declared")
        << "gbk_undeclared.xml" << QByteArray("\"GBK\"") << QByteArray("GB18030") << u"张喆当选市青年联合会主席"_s;
    QTest::newRow("nothing declared, no charset: UTF-8")
        << "gbk_undeclared.xml" << QByteArray() << QByteArray("UTF-8") << QString();
    QTest::newRow("a stale declaration and a server saying UTF-8: the bytes are UTF-8")
        << "stale_declaration.xml" << QByteArray("utf-8") << QByteArray("UTF-8") << u"转成 UTF-8 后忘了改声明"_s;
    QTest::newRow("a stale declaration and no charset: the declaration counts")
        << "stale_declaration.xml" << QByteArray() << QByteArray("GB18030") << QString();
    QTest::newRow("declared UTF-8 stays against a server's Latin-1 when the bytes are UTF-8")
        << "rss20.xml" << QByteArray("iso-8859-1") << QByteArray("UTF-8") << u"国务院部署夏季防汛工作"_s;
    QTest::newRow("declared GB2312 stays against a server's UTF-8 when the bytes are not UTF-8")
        << "gb2312.xml" << QByteArray("utf-8") << QByteArray("GB18030") << u"张喆当选市青年联合会主席"_s;
    QTest::newRow("two legacy encodings: the declaration")
        << "big5.xml" << QByteArray("GBK") << QByteArray("Big5-HKSCS") << u"颱風警報解除　渡輪恢復航行"_s;
    QTest::newRow("the byte-order mark beats the declaration and the server")
        << "bom_beats_declaration.xml" << QByteArray("gbk") << QByteArray("UTF-8") << u"标记说是 UTF-8"_s;
    QTest::newRow("a server's label no one knows is passed over")
        << "rss091_latin1.xml" << QByteArray("x-unknown") << QByteArray("windows-1252")
        << u"Café & crème : la fête d’été"_s;
    QTest::newRow("a server's UTF-16 over single-byte text is passed over")
        << "rss20.xml" << QByteArray("utf-16") << QByteArray("UTF-8") << u"国务院部署夏季防汛工作"_s;
}

void FeedTest::encodingChoice()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, title);

    const 新闻源::读取结果 r = 新闻源::读取(夹具(file), charset, QUrl(源));
    QCOMPARE(r.编码, encoding);
    QVERIFY(!r.各条.isEmpty());
    if (!title.isEmpty())
        QCOMPARE(r.各条.first().标题, title);
}

void FeedTest::notFeeds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("failure");

    QTest::newRow("empty") << "empty.xml" << u"内容为空"_s;
    QTest::newRow("only blanks") << "blank.xml" << u"内容为空"_s;
    QTest::newRow("junk bytes") << "junk.bin" << u"不是 XML 文档"_s;
    QTest::newRow("the news page's JSON") << "news_page.json" << u"不是 XML 文档"_s;
    QTest::newRow("an HTML page (not well formed further on)")
        << "page.html" << u"不是 RSS 或 Atom 文档（根元素为 html）"_s;
    QTest::newRow("another XML document") << "opml.xml" << u"不是 RSS 或 Atom 文档（根元素为 opml）"_s;
    QTest::newRow("feed without Atom's namespace")
        << "atom_without_namespace.xml" << u"不是 RSS 或 Atom 文档（根元素为 feed）"_s;
    QTest::newRow("rss without a channel") << "rss_without_channel.xml" << u"不是 RSS 或 Atom 文档（没有频道）"_s;
    QTest::newRow("cut short in the first item") << "rss20_cut_before_items.xml" << u"文档不完整"_s;
    QTest::newRow("a fault before the first item") << "fault_before_items.xml" << u"XML 格式有误（第 2 行）"_s;
    QTest::newRow("entities that grow without end") << "entity_bomb.xml" << u"XML 格式有误（第 14 行）"_s;
}

void FeedTest::notFeeds()
{
    QFETCH(QString, file);
    QFETCH(QString, failure);

    const 新闻源::读取结果 r = 新闻源::读取(夹具(file), {}, QUrl(源));
    QCOMPARE(r.失败, failure);
    QCOMPARE(r.格式, QString());
    QVERIFY(r.各条.isEmpty());
}

// A feed far longer than the pieces it is decoded in: titles, links and
// multi-byte characters run across the pieces' ends.
void FeedTest::acrossPieces_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("mark"); // the byte-order mark it starts with

    QTest::newRow("UTF-8") << QByteArray("UTF-8") << QByteArray();
    QTest::newRow("GB18030") << QByteArray("GB18030") << QByteArray();
    QTest::newRow("Big5-HKSCS") << QByteArray("Big5-HKSCS") << QByteArray();
    QTest::newRow("UTF-16LE with its mark") << QByteArray("UTF-16LE") << QByteArray("\xFF\xFE");
}

void FeedTest::acrossPieces()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, mark);

    QStringList titles, links;
    QString text = u"<?xml version=\"1.0\" encoding=\"%1\"?>\n<rss version=\"2.0\"><channel><title>长</title>\n"_s.arg(
        QString::fromLatin1(encoding));
    for (int i = 1; i <= 12; ++i) {
        // 9973 characters: no title ends at a round number of bytes
        const QString title = u"第%1条"_s.arg(i) + QString(9973, i % 2 ? u'長' : u'中');
        const QString link = u"https://chang.example/%1/"_s.arg(i) + QString(3001, u'a');
        if (i <= 10)
            titles << title, links << link;
        text += u"<item><title><![CDATA["_s + title.first(5000) + u"]]>"_s + title.sliced(5000)
                + u"</title><description>"_s + QString(20011, u'文') + u"</description><link>"_s + link
                + u"</link></item>\n"_s;
    }
    text += u"</channel></rss>\n"_s;
    QStringEncoder encoder(encoding.constData());
    QVERIFY(encoder.isValid());
    const QByteArray bytes = mark + QByteArray(encoder(text));
    QVERIFY(!encoder.hasError());
    QVERIFY(bytes.size() > 500 * 1024);

    const 新闻源::读取结果 r = 新闻源::读取(bytes, {}, QUrl(源));
    QCOMPARE(r.编码, encoding);
    QCOMPARE(各条标题(r), titles);
    QCOMPARE(各条链接(r), links);
    QVERIFY(r.完整);
}

// A feed with bare ampersands is read again with them mended, a piece of
// 64 KiB at a time: a piece that ends inside a reference, a CDATA section's
// start or end, or a comment's, must mend as the whole text would. Links
// show a wrong mend (a reference escaped once more) where titles, read as
// HTML, would hide it.
void FeedTest::mendedAcrossPieces_data()
{
    QTest::addColumn<QString>("item"); // the second item, as written
    QTest::addColumn<int>("cut");      // its characters in the first piece
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("link");

    const auto rows = [](const char *name, const QString &item, const QString &around, const QString &title,
                         const QString &link) {
        const qsizetype from = item.indexOf(around);
        for (qsizetype cut = from; cut <= from + around.size(); ++cut)
            QTest::addRow("%s, piece ends after %d characters", name, int(cut)) << item << int(cut) << title << link;
    };
    rows("CDATA in the title", u"<item><title><![CDATA[A&B]]></title><link>https://a.example/2?c&d</link></item>"_s,
         u"<![CDATA[A&B]]>"_s, u"A&B"_s, u"https://a.example/2?c&d"_s);
    rows("references in the link",
         u"<item><title>R</title><link>https://a.example/2?x=1&amp;y=2&#38;z=3&w</link></item>"_s,
         u"&amp;y=2&#38;z=3&w"_s, u"R"_s, u"https://a.example/2?x=1&y=2&z=3&w"_s);
    rows("CDATA in the link", u"<item><title>L</title><link><![CDATA[https://a.example/2?a&b&amp;c]]></link></item>"_s,
         u"<![CDATA[https://a.example/2?a&b&amp;c]]>"_s, u"L"_s, u"https://a.example/2?a&b&amp;c"_s);
    rows("comment in the title", u"<item><title>F<!-- & -->G</title><link>https://a.example/2?c&d</link></item>"_s,
         u"<!-- & -->"_s, u"FG"_s, u"https://a.example/2?c&d"_s);
}

void FeedTest::mendedAcrossPieces()
{
    QFETCH(QString, item);
    QFETCH(int, cut);
    QFETCH(QString, title);
    QFETCH(QString, link);

    constexpr qsizetype piece = 新闻源::每段字节; // the text is ASCII here
    const QString head = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>\n"
                         "<item><title>AT&T</title><link>https://a.example/1?a=1&b=2</link></item>\n"_s;
    const QString text = head + QString(piece - head.size() - cut, u'\n') + item + u"\n</channel></rss>\n"_s;
    QCOMPARE(text.indexOf(item) + cut, piece);

    const 新闻源::读取结果 r = 新闻源::读取(text.toUtf8(), {}, QUrl(源));
    QCOMPARE(各条标题(r), (QStringList{u"AT&T"_s, title}));
    QCOMPARE(各条链接(r), (QStringList{u"https://a.example/1?a=1&b=2"_s, link}));
    QVERIFY(r.完整);
}

// Every fixture, read a few bytes at a time, reads as it does in pieces of
// 64 KiB: the declaration, references, CDATA and multi-byte characters cut
// anywhere.
void FeedTest::anyPieceSize_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qsizetype>("piece");

    const QStringList files = QDir(夹具目录()).entryList(QDir::Files, QDir::Name);
    QVERIFY(files.size() > 30);
    for (const QString &file : files)
        for (const qsizetype piece : {1, 2, 3, 5, 8, 13, 100})
            QTest::addRow("%s, %lld bytes", qPrintable(file), static_cast<long long>(piece)) << file << piece;
}

void FeedTest::anyPieceSize()
{
    QFETCH(QString, file);
    QFETCH(qsizetype, piece);

    const QByteArray bytes = 夹具(file);
    const 新闻源::读取结果 whole = 新闻源::读取(bytes, {}, QUrl(源));
    const 新闻源::读取结果 r = 新闻源::读取(bytes, {}, QUrl(源), piece);
    QCOMPARE(r.各条, whole.各条);
    QCOMPARE(r.格式, whole.格式);
    QCOMPARE(r.失败, whole.失败);
    QCOMPARE(r.完整, whole.完整);
}

void FeedTest::htmlText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::newRow("a quoted '>' inside a tag") << u"<a title=\"x>y\" href='a>b'>链接</a>"_s << u"链接"_s;
    QTest::newRow("a quote inside an unquoted value") << u"<a title=it's>t</a>'s"_s << u"t's"_s;
    QTest::newRow("a tag never closed takes the rest") << u"前 <img src=\"x\" alt=后"_s << u"前 "_s;
    QTest::newRow("a comment never closed takes the rest") << u"前<!-- 后"_s << u"前"_s;
    QTest::newRow("'<' that starts no tag") << u"1 < 2, <3, <=, < /p>"_s << u"1 < 2, <3, <=, < /p>"_s;
    QTest::newRow("processing instruction and doctype") << u"<?php echo 1 ?>甲<!DOCTYPE html>乙"_s << u"甲乙"_s;
    QTest::newRow("line-breaking tags are blanks, others nothing")
        << u"a<br>b<P>c</p>d<span>e</span><BR/>f"_s << u"a b c de f"_s;
    QTest::newRow("references of no character")
        << u"&#0;|&#x110000;|&#xD800;|&#99999999999999999999;"_s << u"\uFFFD|\uFFFD|\uFFFD|\uFFFD"_s;
    QTest::newRow("numeric reference without its semicolon") << u"&#65B &#x4e2d"_s << u"AB 中"_s;
    QTest::newRow("a character above U+FFFF") << u"&#x1F600;&#128512;"_s << u"😀😀"_s;
    QTest::newRow("a name needs its semicolon, and its case")
        << u"&amp &ampx; &Nbsp; &NBSP; &amp;"_s << u"&amp &ampx; &Nbsp; &NBSP; &"_s;
    QTest::newRow("'&' that starts nothing") << u"& &# &#x; &;"_s << u"& &# &#x; &;"_s;
}

void FeedTest::htmlText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(新闻源::HTML转文本(html), text);
}

void FeedTest::tidyTitle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");

    QTest::newRow("runs of blanks, line breaks and no-break spaces") << u" a \t\n b\u00A0\u00A0c\r\n"_s << u"a b c"_s;
    QTest::newRow("an ideographic space stays") << u"标题\u3000副标题"_s << u"标题\u3000副标题"_s;
    QTest::newRow("C1 controls as windows-1252 has them")
        << u"\u0093引\u0094 \u0096 \u0080 \u0081"_s << u"“引” – € \uFFFD"_s;
    QTest::newRow("other controls, as character references give them")
        << u"a\u0001b\u000Fc\u007Fd\uFFFEe"_s << u"a\uFFFDb\uFFFDc\uFFFDd\uFFFDe"_s;
    QTest::newRow("line and paragraph separators, next line") << u"a\u2028b\u2029c\u0085d"_s << u"a b c d"_s;
    QTest::newRow("nothing but blanks") << u" \u00A0\n "_s << QString();
}

void FeedTest::tidyTitle()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QCOMPARE(新闻源::整理标题(text), title);
}

void FeedTest::contentTypeCharset_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("charset");

    QTest::newRow("plain") << QByteArray("text/xml; charset=GBK") << QByteArray("GBK");
    QTest::newRow("quoted, no blank") << QByteArray("application/rss+xml;charset=\"utf-8\"") << QByteArray("utf-8");
    QTest::newRow("name in any case, blanks around '='")
        << QByteArray("text/xml; Charset = gb2312 ; q=1") << QByteArray("gb2312");
    QTest::newRow("after another parameter") << QByteArray("text/xml; format=x; charset=big5") << QByteArray("big5");
    QTest::newRow("none") << QByteArray("text/xml") << QByteArray();
    QTest::newRow("no header") << QByteArray() << QByteArray();
    QTest::newRow("a parameter that only starts alike") << QByteArray("text/xml; charsets=utf-8") << QByteArray();
}

void FeedTest::contentTypeCharset()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, charset);
    QCOMPARE(新闻源::内容类型字符集(contentType), charset);
}

void FeedTest::entityTable()
{
    // The lookup is a binary search: every entity must be found by its own
    // name, so the table is in order and has no name twice.
    const auto all = HTML实体::全部();
    QCOMPARE(all.size(), size_t(253));
    for (const auto &e : all)
        QCOMPARE(HTML实体::查找(QString::fromLatin1(e.名称)), e.字符);
    QCOMPARE(HTML实体::查找(u"nbsp"), u'\u00A0');
    QCOMPARE(HTML实体::查找(u"rsquo"), u'\u2019');
    QCOMPARE(HTML实体::查找(u"apos"), u'\'');
    for (const char16_t *none : {u"", u"Nbsp", u"nbs", u"nbspx", u"thetasymx", u"zzzz", u"AAAA"})
        QCOMPARE(HTML实体::查找(QStringView(none)), char16_t(0));
}

// What the news step will do: the feed fetched from a server as the other
// sources are (the news page's cap, compressed or not), then read, with
// relative links resolved against the address it was fetched from.
void FeedTest::fetchedFromLocalServer_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("gzip");
    QTest::addColumn<QString>("firstTitle");
    QTest::addColumn<QString>("firstLink"); // %1: the server's address

    QTest::newRow("RSS 2.0") << "rss20.xml" << false << u"国务院部署夏季防汛工作"_s
                             << "https://news.example/2024/06/01/article1.html";
    QTest::newRow("RSS 2.0, gzip") << "rss20.xml" << true << u"国务院部署夏季防汛工作"_s
                                   << "https://news.example/2024/06/01/article1.html";
    QTest::newRow("GB2312") << "gb2312.xml" << false << u"张喆当选市青年联合会主席"_s
                            << "http://difang.example/n/1.shtml";
    QTest::newRow("relative links resolve against the server's address")
        << "relative.xml" << false << u"同目录"_s << "%1/news/1.html";
}

void FeedTest::fetchedFromLocalServer()
{
    QFETCH(QString, file);
    QFETCH(bool, gzip);
    QFETCH(QString, firstTitle);
    QFETCH(QString, firstLink);

    服务器 server(夹具目录());
    QVERIFY2(server.已启动(), qPrintable(server.错误()));
    const QString path = u'/' + file;
    if (gzip)
        server.设置行为(path, 服务器::行为::gzip压缩);
    页面获取::客户端 client;
    client.设定({60, 服务器::CA文件()});
    const QUrl url(server.地址(path));
    const auto answer = client.获取({url, QStringLiteral("新闻请求"), qint64(32) << 20});
    QCOMPARE(answer.状态码, 200);

    const 新闻源::读取结果 r = 新闻源::读取(answer.正文, {}, url);
    QCOMPARE(r.失败, QString());
    QCOMPARE(r.各条, 新闻源::读取(夹具(file), {}, url).各条);
    QCOMPARE(r.各条.first().标题, firstTitle);
    QCOMPARE(r.各条.first().链接, firstLink.replace(u"%1"_s, server.地址(QString())));
}

MORVANE_TEST_GUILESS_MAIN(FeedTest)
#include "tst_feed.moc"
