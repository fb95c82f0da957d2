// Report composition and its bytes on disk.

#include "testenv.h"

#include "platform/textfile.h"
#include "report/compose.h"

#include <QtTest>

using namespace 生成早报;

namespace {

// Every byte test encodes with this code page, and the fixture files are stored in it as well, so
// the comparisons hold byte for byte.
const 平台::代码页 GB18030("GB18030");

// Fills every field of a report with fixed text. The fixtures must match what the three report
// forms make from this content.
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
    // Gives each headline its own web link, numbered 1 to 10.
    for (int i = 0; i < 10; ++i)
        c.链接[size_t(i)] = QStringLiteral("https://n.example/a/%1.html").arg(i + 1);
    // Replaces links 3 and 7 with strings of 120 and 150 letters that carry no scheme. By the
    // length rule checked below, where 119 characters are kept and 120 dropped, the linked report
    // leaves out headlines 3 and 7. The plain report still lists all ten.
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
        // QList::value returns 0 past the end of the list, so a list shorter than ten leaves the
        // remaining links empty. Links made only of 'h' are never web links, so every href written
        // from them is empty.
        c.链接[size_t(i)] = QString(长度.value(i), QLatin1Char('h'));
    }
    return c;
}

// Example: a 20-line report gives mid(7, 10), all ten headlines. A 19-line linked report with one
// headline dropped gives nine. A 10-line report gives mid(7, 0), an empty list.
QStringList 标题块(const QStringList &行)
{
    // seven head lines, three tail lines
    return 行.mid(7, 行.size() - 10);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows that QFETCH
// reads in the slot of the same name.
class ReportTest : public QObject
{
    Q_OBJECT
private slots:
    // Builds one report form from the sample content, encodes it and compares the bytes with a
    // stored fixture file.
    void exampleBytes()
    {
        QFETCH(QString, 固定文件);
        QFETCH(bool, 含链接);
        const 早报内容 c = 示例();
        // The "text" test comes before the flag because the text row sets 含链接 to true. Without
        // that order, the text row would be checked against the linked report.
        const QStringList lines = 固定文件.contains(u"text") ? 文字早报行(c) : 含链接 ? 链接早报行(c) : 普通早报行(c);
        const QByteArray bytes = 平台::编码文本行(lines, GB18030).字节;
        // QFINDTESTDATA locates the fixture by its relative path. A missing file reads as no
        // bytes, so the comparison fails rather than passing.
        QCOMPARE(bytes, 测试::读取(QFINDTESTDATA(固定文件)));
    }
    void exampleBytes_data()
    {
        QTest::addColumn<QString>("固定文件");
        QTest::addColumn<bool>("含链接");
        QTest::newRow("plain") << "fixtures/example_plain.gb18030.txt" << false;
        QTest::newRow("linked") << "fixtures/example_linked.gb18030.txt" << true;
        QTest::newRow("text with links") << "fixtures/example_text.gb18030.txt" << true;
    }

    // Checks the tail of the plain report and the line ends on disk, apart from any fixture.
    void tailBytes()
    {
        // "每日一言：" with its full-width colon, and the asterisk line.
        const QByteArray bytes = 平台::编码文本行(普通早报行(示例()), GB18030).字节;
        // The expected sequence ends in CR LF, so the label must close its own line, with the
        // saying on the line after it.
        QVERIFY(bytes.contains(QByteArray::fromHex("C3BFC8D5D2BBD1D4A3BA0D0A")));
        // Thirty-three asterisks make up the separator line around the headline block.
        QVERIFY(bytes.contains(QByteArray(33, '*') + "\r\n"));
        // The last line also gets CR LF. The encoder ends every line, not only the ones between
        // lines.
        QVERIFY(bytes.endsWith("\r\n"));
        // No UTF-8 byte order mark, since the file is GB18030.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    }

    // Line 1 names the sources that are not fresh with the time of what is
    // shown, in one run after the date; a fresh report's line 1 is the date.
    void lineOneSaysTheAgeOfOldData_data()
    {
        // Each stale source is a name with the time its kept data dates from. A null time means
        // there is no data at all.
        QTest::addColumn<QList<旧来源>>("old");
        QTest::addColumn<QString>("line");
        // The report's 现在 is set to 07:30 on the next day in the test below. A time in the same
        // year prints as month-day and time, with no year.
        const QDateTime yesterday(QDate(2026, 12, 12), QTime(7, 31));
        QTest::newRow("fresh") << QList<旧来源>{} << "2026/12/13 早报";
        QTest::newRow("news kept") << QList<旧来源>{{QStringLiteral("新闻"), yesterday}}
                                   << "2026/12/13 早报（新闻截至 12-12 07:31）";
        // A time from an earlier year than 现在 adds the year in front of month and day.
        QTest::newRow("kept from last year")
            << QList<旧来源>{{QStringLiteral("天气"), QDateTime(QDate(2025, 12, 31), QTime(23, 5))}}
            << "2026/12/13 早报（天气截至 2025-12-31 23:05）";
        // A null time prints 暂无 followed by the source name, instead of an age.
        QTest::newRow("none at all") << QList<旧来源>{{QStringLiteral("天气"), {}}} << "2026/12/13 早报（暂无天气）";
        // Several sources share one pair of full-width parentheses, joined by full-width commas in
        // list order. The weather time is 60 seconds earlier, so it shows 07:30.
        QTest::newRow("all three") << QList<旧来源>{{QStringLiteral("新闻"), yesterday},
                                                    {QStringLiteral("天气"), yesterday.addSecs(-60)},
                                                    {QStringLiteral("每日一言"), {}}}
                                   << "2026/12/13 早报（新闻截至 12-12 07:31，天气截至 12-12 07:30，暂无每日一言）";
    }
    void lineOneSaysTheAgeOfOldData()
    {
        QFETCH(QList<旧来源>, old);
        QFETCH(QString, line);
        早报内容 c = 示例();
        c.日期 = QStringLiteral("2026/12/13");
        c.现在 = QDateTime(QDate(2026, 12, 13), QTime(7, 30));
        const QStringList freshPlain = 普通早报行(c);
        const QStringList freshLinked = 链接早报行(c);
        const QStringList freshText = 文字早报行(c);
        c.旧数据 = old;
        // The same checks run over the plain, linked and text forms. Each is paired with its fresh
        // version.
        for (const auto &[lines, fresh] :
             {std::pair{普通早报行(c), freshPlain}, {链接早报行(c), freshLinked}, {文字早报行(c), freshText}}) {
            QCOMPARE(lines[0], line);
            // the rest as in a fresh report: line counts stay
            QCOMPARE(lines.size(), fresh.size());
            QCOMPARE(lines.mid(1), fresh.mid(1));
        }
        // The HTML copy carries the same line with its characters escaped, closed by <br>.
        QVERIFY(链接早报HTML(c).contains(line.toHtmlEscaped() + QStringLiteral("<br>")));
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
        // Empty temperatures keep their labels and the two spaces after each value, so the line's
        // shape does not depend on the data.
        QCOMPARE(lines[2], QStringLiteral("平均气温:  最低:  最高:"));
        QCOMPARE(lines[3], QStringLiteral("紫外线指数: "));
        QCOMPARE(lines[4], QStringLiteral("感冒指数: "));
        QCOMPARE(lines[5], QStringLiteral("穿衣指数: "));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(lines[7 + i], QStringLiteral("%1:").arg(i + 1));
        QCOMPARE(lines[18], QStringLiteral("每日一言："));
        // The saying line starts with four spaces even when the saying is empty.
        QCOMPARE(lines[19], QStringLiteral("    "));
    }

    // In the linked report, headlines whose links are too long disappear. The remaining headlines
    // are numbered again from 1.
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
        // links of h only are no web links: the headlines stay, their hrefs are empty
        QTest::newRow("119 written, 120 skipped")
            << QList<int>{119, 120, 0, 0, 0, 0, 0, 0, 0, 0}
            << QStringList{"1<a href=\"\">T1</a>", "2<a href=\"\">T3</a>", "3<a href=\"\">T4</a>",
                           "4<a href=\"\">T5</a>", "5<a href=\"\">T6</a>", "6<a href=\"\">T7</a>",
                           "7<a href=\"\">T8</a>", "8<a href=\"\">T9</a>", "9<a href=\"\">T10</a>"};
        // With every link too long, the headline block is empty.
        QTest::newRow("all links long") << QList<int>(10, 120) << QStringList{};
        // Links of 200 and 121 characters drop T2 and T5, leaving eight headlines numbered 1 to 8.
        QTest::newRow("links 2 and 5 long")
            << QList<int>{1, 200, 1, 1, 121, 1, 1, 1, 1, 1}
            << QStringList{"1<a href=\"\">T1</a>", "2<a href=\"\">T3</a>", "3<a href=\"\">T4</a>",
                           "4<a href=\"\">T6</a>", "5<a href=\"\">T7</a>", "6<a href=\"\">T8</a>",
                           "7<a href=\"\">T9</a>", "8<a href=\"\">T10</a>"};
    }

    // Ten dropped headlines take the linked report from 20 lines to 10. Links of five characters
    // drop none.
    void linkedLineCount()
    {
        QCOMPARE(链接早报行(带链接长度(QList<int>(10, 120))).size(), 10);
        QCOMPARE(链接早报行(带链接长度(QList<int>(10, 5))).size(), 20);
        const QStringList lines = 链接早报行(带链接长度(QList<int>(10, 120)));
        QCOMPARE(lines[6], lines[7]); // the two asterisk lines meet
    }

    // The report for chats that show only text: the plain report, each
    // headline followed by its link where the linked report would write one.
    void textReportHeadline_data()
    {
        // The text form writes the headline, a space, then the link as plain text. The link
        // appears only if it passes the same web-link and length tests as in the linked report;
        // otherwise the headline stands alone.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("line");
        QTest::newRow("https") << "头条"
                               << "https://n.example/a/1.html"
                               << "1:头条 https://n.example/a/1.html";
        // Plain text, so ampersands stay unescaped in both the title and the link.
        QTest::newRow("http, query with ampersands") << "A & B"
                                                     << "http://n.example/p?a=1&b=2"
                                                     << "1:A & B http://n.example/p?a=1&b=2";
        QTest::newRow("video without a link") << "视频"
                                              << ""
                                              << "1:视频";
        QTest::newRow("javascript") << "脚本"
                                    << "javascript:alert(1)"
                                    << "1:脚本";
        QTest::newRow("relative") << "相对"
                                  << "news/1.html"
                                  << "1:相对";
        QTest::newRow("https without host") << "无主机"
                                            << "https:///1.html"
                                            << "1:无主机";
        // A blank, a quote and an ideographic space are percent-encoded as their UTF-8 bytes, so
        // the link stays one unbroken word.
        QTest::newRow("blanks and quote in the link are encoded") << "T"
                                                                  << "https://n.example/a b\"c\u3000d"
                                                                  << "1:T https://n.example/a%20b%22c%E3%80%80d";
        QTest::newRow("override in the link")
            << "T" << QStringLiteral("https://n.example/\u202Egpj.exe") << "1:T https://n.example/%E2%80%AEgpj.exe";
        // CR and LF each become one space, hence the two spaces between 上 and 下.
        QTest::newRow("line break in the title") << "上\r\n下"
                                                 << "https://n.example/c"
                                                 << "1:上  下 https://n.example/c";
        QTest::newRow("tags in the title stay text") << "<b>粗</b>"
                                                     << "https://n.example/b"
                                                     << "1:<b>粗</b> https://n.example/b";
        const QString longest = QStringLiteral("https://n.example/") + QString(链接长度上限 - 1 - 18, u'x');
        QTest::newRow("link one short of the limit") << "长" << longest << "1:长 " + longest;
        // At the limit the text form keeps the headline and drops only the link. The linked report
        // leaves out the whole headline.
        QTest::newRow("link at the limit: the headline alone") << "长" << longest + u'x' << "1:长";
    }
    // Changes only headline 1 of the sample and checks that the text form differs from the plain
    // form only in its headline lines.
    void textReportHeadline()
    {
        QFETCH(QString, title);
        QFETCH(QString, link);
        QFETCH(QString, line);
        早报内容 c = 示例();
        c.标题[0] = title;
        c.链接[0] = link;
        const QStringList text = 文字早报行(c);
        QCOMPARE(text.size(), 20);
        QCOMPARE(text[7], line);
        // everything but the headlines as the plain report has it
        const QStringList plain = 普通早报行(c);
        QCOMPARE(text.mid(0, 7), plain.mid(0, 7));
        QCOMPARE(text.mid(17), plain.mid(17));
        for (int i = 7; i < 17; ++i)
            QVERIFY2(text[i] == plain[i] || text[i].startsWith(plain[i] + u' '), qPrintable(text[i]));
    }

    // CR, LF and NUL in a caption never split or end a line: one space each.
    void captionsStayOnTheirLine()
    {
        // Puts one value into one field and checks the line it lands on, in both the plain and
        // linked forms.
        QFETCH(QString, 字段);
        QFETCH(QString, 值);
        QFETCH(int, 行号);
        QFETCH(QString, 普通行);
        QFETCH(QString, 链接行);
        // Five-character links keep all ten headlines, so both forms have 20 lines and fixed
        // positions. Their hrefs are empty.
        早报内容 c = 带链接长度(QList<int>(10, 5));
        c.城市 = QStringLiteral("龙岗");
        // The field is picked by name. Any other name, here "标题", falls through to headline 1.
        QString *const field = 字段 == u"城市"       ? &c.城市
                               : 字段 == u"天气"     ? &c.天气
                               : 字段 == u"最高气温" ? &c.最高气温
                               : 字段 == u"穿衣指数" ? &c.穿衣指数2
                               : 字段 == u"一言"     ? &c.每日一言
                               : 字段 == u"日期"     ? &c.日期
                                                     : &c.标题[0];
        *field = 值;
        const QStringList plain = 普通早报行(c);
        const QStringList linked = 链接早报行(c);
        QCOMPARE(plain.size(), 20);
        QCOMPARE(linked.size(), 20);
        QCOMPARE(plain[行号], 普通行);
        QCOMPARE(linked[行号], 链接行);
        // the bytes on disk: 20 lines, each ended by CR LF, and no NUL
        const QByteArray bytes = 平台::编码文本行(plain, GB18030).字节;
        // Exactly 20 CR LF pairs and 20 each of CR and LF: the only line breaks are the ones the
        // encoder writes.
        QCOMPARE(bytes.count("\r\n"), 20);
        QCOMPARE(bytes.count('\n'), 20);
        QCOMPARE(bytes.count('\r'), 20);
        QVERIFY(!bytes.contains('\0'));
    }
    void captionsStayOnTheirLine_data()
    {
        QTest::addColumn<QString>("字段");
        QTest::addColumn<QString>("值");
        QTest::addColumn<int>("行号");
        QTest::addColumn<QString>("普通行");
        QTest::addColumn<QString>("链接行"); // the same line of the linked report
        // A one-character string holding U+0000. A literal would end at the NUL.
        const QString nul(1, QChar(0));
        QTest::newRow("CR in a title") << "标题" << QStringLiteral("甲\r乙") << 7 << QStringLiteral("1:甲 乙")
                                       << QStringLiteral("1<a href=\"\">甲 乙</a>");
        QTest::newRow("LF in a title") << "标题" << QStringLiteral("甲\n乙") << 7 << QStringLiteral("1:甲 乙")
                                       << QStringLiteral("1<a href=\"\">甲 乙</a>");
        // Each of the four characters of the two CR LF pairs becomes its own space, so each pair
        // gives two spaces.
        QTest::newRow("CRLF in a title") << "标题" << QStringLiteral("甲\r\n乙\r\n") << 7
                                         << QStringLiteral("1:甲  乙  ")
                                         << QStringLiteral("1<a href=\"\">甲  乙  </a>");
        QTest::newRow("NUL in a title") << "标题" << QStringLiteral("甲") + nul + QStringLiteral("乙") << 7
                                        << QStringLiteral("1:甲 乙") << QStringLiteral("1<a href=\"\">甲 乙</a>");
        QTest::newRow("CRLF in the weather")
            << "天气" << QStringLiteral("多云\r\n转晴") << 1 << QStringLiteral("龙岗天气: 多云  转晴")
            << QStringLiteral("龙岗天气: 多云  转晴");
        QTest::newRow("LF in a temperature")
            << "最高气温" << QStringLiteral("30\n℃") << 2 << QStringLiteral("平均气温:  最低:  最高:30 ℃")
            << QStringLiteral("平均气温:  最低:  最高:30 ℃");
        // The NUL becomes a space, hence two spaces after the label. Compare the single space in
        // the row for direction controls.
        QTest::newRow("NUL in an index") << "穿衣指数" << nul + QStringLiteral("短袖") << 5
                                         << QStringLiteral("穿衣指数:  短袖") << QStringLiteral("穿衣指数:  短袖");
        QTest::newRow("CR in the saying") << "一言" << QStringLiteral("千里\r之行") << 19
                                          << QStringLiteral("    千里 之行") << QStringLiteral("    千里 之行");
        QTest::newRow("CRLF at the end of the saying")
            << "一言" << QStringLiteral("始于足下。\r\n") << 19 << QStringLiteral("    始于足下。  ")
            << QStringLiteral("    始于足下。  ");
        QTest::newRow("LF in the city") << "城市" << QStringLiteral("龙\n岗") << 1 << QStringLiteral("龙 岗天气: ")
                                        << QStringLiteral("龙 岗天气: ");
        QTest::newRow("NUL in the city") << "城市" << QStringLiteral("龙岗") + nul << 1 << QStringLiteral("龙岗 天气: ")
                                         << QStringLiteral("龙岗 天气: ");
        // The date's CR LF gives two spaces, and the line's own space before 早报 makes three.
        QTest::newRow("CRLF in the date") << "日期" << QStringLiteral("2024/5/6\r\n") << 0
                                          << QStringLiteral("2024/5/6   早报") << QStringLiteral("2024/5/6   早报");
        // other line and paragraph ends: one space each as well
        QTest::newRow("VT and FF in a title")
            << "标题" << QStringLiteral("甲\v乙\f丙") << 7 << QStringLiteral("1:甲 乙 丙")
            << QStringLiteral("1<a href=\"\">甲 乙 丙</a>");
        QTest::newRow("NEL in a title") << "标题" << QStringLiteral("甲\u0085乙") << 7 << QStringLiteral("1:甲 乙")
                                        << QStringLiteral("1<a href=\"\">甲 乙</a>");
        QTest::newRow("line separator in the weather")
            << "天气" << QStringLiteral("多云\u2028转晴") << 1 << QStringLiteral("龙岗天气: 多云 转晴")
            << QStringLiteral("龙岗天气: 多云 转晴");
        QTest::newRow("paragraph separator in the saying")
            << "一言" << QStringLiteral("千里\u2029之行") << 19 << QStringLiteral("    千里 之行")
            << QStringLiteral("    千里 之行");
        // The information separators U+001C to U+001E also become one space each. The trailing one
        // leaves a space before 天气.
        QTest::newRow("information separators in the city")
            << "城市" << QStringLiteral("龙\u001C岗\u001D区\u001E") << 1 << QStringLiteral("龙 岗 区 天气: ")
            << QStringLiteral("龙 岗 区 天气: ");
        // direction controls are dropped
        QTest::newRow("override in a title")
            << "标题" << QStringLiteral("bidi \u202Eexe.txt") << 7 << QStringLiteral("1:bidi exe.txt")
            << QStringLiteral("1<a href=\"\">bidi exe.txt</a>");
        // Embeddings, overrides and isolates are removed without leaving a space, so the index
        // text closes up.
        QTest::newRow("embeddings and isolates in an index")
            << "穿衣指数" << QStringLiteral("\u202A短\u202B袖\u202C\u202D\u2066或\u2067\u2068薄\u2069外套") << 5
            << QStringLiteral("穿衣指数: 短袖或薄外套") << QStringLiteral("穿衣指数: 短袖或薄外套");
        QTest::newRow("marks in a temperature")
            << "最高气温" << QStringLiteral("\u200F-5\u200E℃\u061C") << 2
            << QStringLiteral("平均气温:  最低:  最高:-5℃") << QStringLiteral("平均气温:  最低:  最高:-5℃");
        QTest::newRow("override in the date") << "日期" << QStringLiteral("\u202E2024/5/6") << 0
                                              << QStringLiteral("2024/5/6 早报") << QStringLiteral("2024/5/6 早报");
        QTest::newRow("isolate and a line break in the saying")
            << "一言" << QStringLiteral("\u2067始于\u2028足下\u2069") << 19 << QStringLiteral("    始于 足下")
            << QStringLiteral("    始于 足下");
        // neither a line end nor a direction control: stays
        QTest::newRow("tab and zero width joiner stay")
            << "标题" << QStringLiteral("甲\t乙\u200D丙") << 7 << QStringLiteral("1:甲\t乙\u200D丙")
            << QStringLiteral("1<a href=\"\">甲\t乙\u200D丙</a>");
    }

    // A linked headline read as HTML shows its title and opens its link, whatever
    // characters the page gave them. The plain report writes both as they are.
    void linkedLineIsSafeHtml()
    {
        // The linked form escapes the title and percent-encodes the link. The plain form writes
        // the title exactly as given.
        QFETCH(QString, 标题);
        QFETCH(QString, 链接);
        QFETCH(QString, 期望);
        早报内容 c;
        c.标题[0] = 标题;
        c.链接[0] = 链接;
        const QStringList linked = 链接早报行(c);
        QCOMPARE(linked.size(), 20);
        QCOMPARE(linked[7], 期望);
        QCOMPARE(普通早报行(c)[7], QStringLiteral("1:") + 标题);
    }
    void linkedLineIsSafeHtml_data()
    {
        QTest::addColumn<QString>("标题");
        QTest::addColumn<QString>("链接");
        QTest::addColumn<QString>("期望");
        // The quote in the link becomes %22, so it cannot close the href attribute. The title's
        // angle brackets become entities, so the title shows as text.
        QTest::newRow("quote in the link, tag in the title")
            << QStringLiteral("<img src=x onerror=alert(1)>")
            << QStringLiteral("https://a.example/x\"onmouseover=\"alert(1)\".html")
            << QStringLiteral("1<a href=\"https://a.example/x%22onmouseover=%22alert(1)%22.html\">"
                              "&lt;img src=x onerror=alert(1)&gt;</a>");
        QTest::newRow("angle brackets in a Chinese title")
            << QStringLiteral("发布<暴雨>预警") << QStringLiteral("https://n.example/a/1.html")
            << QStringLiteral("1<a href=\"https://n.example/a/1.html\">发布&lt;暴雨&gt;预警</a>");
        // Neither title nor href escapes ampersands, so an existing "&amp;" is written unchanged.
        QTest::newRow("ampersands stay") << QStringLiteral("A&B &amp; C")
                                         << QStringLiteral("https://n.example/p?a=1&b=2&amp;c=%20")
                                         << QStringLiteral(
                                                "1<a href=\"https://n.example/p?a=1&b=2&amp;c=%20\">A&B &amp; C</a>");
        // Each blank or control is percent-encoded from its UTF-8 bytes: tab %09, U+3000
        // %E3%80%80, NBSP %C2%A0, U+0001 %01, DEL %7F, and angle brackets %3C and %3E.
        QTest::newRow("blanks and controls in the link")
            << QStringLiteral("T") << QStringLiteral("https://n.example/a b\tc\u3000d\u00a0e\u0001f\u007fg<h>")
            << QStringLiteral("1<a href=\"https://n.example/a%20b%09c%E3%80%80d%C2%A0e%01f%7Fg%3Ch%3E\">T</a>");
        QTest::newRow("line breaks in the link")
            << QStringLiteral("T") << QStringLiteral("https://n.example/\r\n\u2028x.html")
            << QStringLiteral("1<a href=\"https://n.example/%0D%0A%E2%80%A8x.html\">T</a>");
        // "L" is not a web link, so the href is empty. In the title only angle brackets are
        // escaped; quotes, the ampersand and the tab stay.
        QTest::newRow("quotes, tags, entity and tab in the title")
            << QStringLiteral("He said \"<b>&amp;</b>\"\tnext") << QStringLiteral("L")
            << QStringLiteral("1<a href=\"\">He said \"&lt;b&gt;&amp;&lt;/b&gt;\"\tnext</a>");
        // Chinese characters in a link are written unencoded.
        QTest::newRow("Chinese in the link stays")
            << QStringLiteral("T") << QStringLiteral("https://n.example/新闻/1.html")
            << QStringLiteral("1<a href=\"https://n.example/新闻/1.html\">T</a>");
    }

    // Only a web address goes into an href, in the file and on the clipboard
    // alike; any other link leaves it empty and the headline stays.
    void hrefOnlyForWebLinks()
    {
        // The same line must appear in the linked lines and, between <br> tags, in the HTML. The
        // plain line ignores the link.
        QFETCH(QString, 链接);
        QFETCH(QString, href);
        早报内容 c;
        c.标题[0] = QStringLiteral("T");
        c.链接[0] = 链接;
        const QString line = QStringLiteral("1<a href=\"") + href + QStringLiteral("\">T</a>");
        QCOMPARE(链接早报行(c)[7], line);
        const QString html = 链接早报HTML(c);
        QVERIFY2(html.contains(QStringLiteral("<br>") + line + QStringLiteral("<br>")), qPrintable(html));
        QCOMPARE(普通早报行(c)[7], QStringLiteral("1:T"));
    }
    void hrefOnlyForWebLinks_data()
    {
        QTest::addColumn<QString>("链接");
        QTest::addColumn<QString>("href"); // as written
        // A null QString, so a refused link gives href="".
        const QString none;
        QTest::newRow("javascript") << "javascript:alert(1)" << none;
        QTest::newRow("javascript in capitals") << "JavaScript:alert(document.cookie)" << none;
        // A leading blank, a control character or a tab inside the scheme still does not make a
        // web link.
        QTest::newRow("javascript after a blank") << " javascript:alert(1)" << none;
        QTest::newRow("javascript after a control") << QStringLiteral("\u0001javascript:alert(1)") << none;
        QTest::newRow("javascript split by a tab") << "java\tscript:alert(1)" << none;
        QTest::newRow("javascript that mentions https") << "javascript:alert('https://n.example/')" << none;
        QTest::newRow("vbscript") << "vbscript:msgbox(1)" << none;
        QTest::newRow("data") << "data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==" << none;
        QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe" << none;
        QTest::newRow("file on a share") << "file://server/share/x.exe" << none;
        // Relative, root-relative and scheme-relative links have no http or https scheme and are
        // refused.
        QTest::newRow("relative") << "news/1.html" << none;
        QTest::newRow("from the root") << "/a/1.html" << none;
        QTest::newRow("without scheme") << "//evil.example/x.html" << none;
        QTest::newRow("ftp") << "ftp://n.example/1.html" << none;
        // The scheme needs two forward slashes after it. Missing slashes and backslashes are both
        // refused.
        QTest::newRow("https without slashes") << "https:n.example/1.html" << none;
        QTest::newRow("https with backslashes") << "https:\\\\evil.example/1.html" << none;
        // A host is required; a user or a port alone does not count as one.
        QTest::newRow("https without host") << "https:///1.html" << none;
        QTest::newRow("https with a user only") << "https://user@/1.html" << none;
        QTest::newRow("https with a port only") << "https://:443/1.html" << none;
        // Ports above 65535 are refused.
        QTest::newRow("port out of range") << "https://n.example:70000/1.html" << none;
        // A blank or direction control in the host refuses the link. The same characters in the
        // path are only encoded.
        QTest::newRow("blank in the host") << "https://n.exa mple/1.html" << none;
        QTest::newRow("override in the host") << QStringLiteral("https://n.\u202Eelpmaxe/1.html") << none;
        QTest::newRow("https") << "https://n.example/a/1.html"
                               << "https://n.example/a/1.html";
        QTest::newRow("http") << "http://n.example/a/1.html"
                              << "http://n.example/a/1.html";
        // The scheme is matched without regard to case, and the link is written as given.
        QTest::newRow("scheme in capitals") << "HTTPS://N.example/a"
                                            << "HTTPS://N.example/a";
        QTest::newRow("user, port, query and fragment") << "https://u@n.example:8443/a?b=1&c=2#d"
                                                        << "https://u@n.example:8443/a?b=1&c=2#d";
        QTest::newRow("host alone") << "https://n.example"
                                    << "https://n.example";
        QTest::newRow("Chinese host") << "https://新闻.example/1.html"
                                      << "https://新闻.example/1.html";
        // "javascript:" inside the query does not matter; only the start of the link decides.
        QTest::newRow("query right after the host") << "https://n.example?x=javascript:1"
                                                    << "https://n.example?x=javascript:1";
        QTest::newRow("override in the path")
            << QStringLiteral("https://n.example/\u202Egpj.exe") << "https://n.example/%E2%80%AEgpj.exe";
        // Direction controls and marks in the path are kept, but percent-encoded as UTF-8 bytes.
        QTest::newRow("isolates and marks in the path")
            << QStringLiteral("https://n.example/a\u2066b\u2069c\u200Ed\u200Fe\u061Cf\u202Ag\u202Ch")
            << "https://n.example/a%E2%81%A6b%E2%81%A9c%E2%80%8Ed%E2%80%8Fe%D8%9Cf%E2%80%AAg%E2%80%ACh";
        QTest::newRow("other line ends in the path") << QStringLiteral("https://n.example/a\vb\fc\u0085d\u2029e")
                                                     << "https://n.example/a%0Bb%0Cc%C2%85d%E2%80%A9e";
    }

    // The length rule does not look at the kind of link: a refused link under
    // the limit keeps its headline, one at the limit leaves it out.
    void refusedLinksKeepTheLengthRule()
    {
        // Starts with every headline dropped. Only the links changed below decide which headlines
        // remain.
        早报内容 c = 带链接长度(QList<int>(10, 120));
        const QString script = QStringLiteral("javascript:");
        // A javascript link one short of the limit keeps its headline, with an empty href. One
        // exactly at the limit drops its headline, like any long link.
        c.链接[0] = script + QString(链接长度上限 - 1 - script.size(), u'x');
        c.链接[1] = script + QString(链接长度上限 - script.size(), u'x');
        QCOMPARE(标题块(链接早报行(c)), QStringList{"1<a href=\"\">T1</a>"});
        // Adds an https link of limit minus 1 characters. It is written in full as the second
        // headline.
        c.链接[2] = QStringLiteral("https://n.example/") + QString(链接长度上限 - 1 - 18, u'x');
        QCOMPARE(标题块(链接早报行(c)), (QStringList{"1<a href=\"\">T1</a>", "2<a href=\"" + c.链接[2] + "\">T3</a>"}));
        // One more character reaches the limit and drops T3 again.
        c.链接[2] += u'x';
        QCOMPARE(标题块(链接早报行(c)), QStringList{"1<a href=\"\">T1</a>"});
    }

    // The prefix is 18 characters and the 'h' run 82, making 100. Nineteen blanks bring the link
    // to 119, under the limit. Encoded, each blank grows to three characters and the href reaches
    // 157, but only the raw length counts.
    void linkLengthCountedBeforeEncoding()
    {
        // 119 characters, 19 of them blanks: written, though encoded it is longer
        const QString start = QStringLiteral("https://n.example/") + QString(82, QLatin1Char('h'));
        早报内容 c = 带链接长度(QList<int>(10, 120));
        c.链接[3] = start + QString(19, QLatin1Char(' '));
        QCOMPARE(c.链接[3].size(), 119);
        QCOMPARE(标题块(链接早报行(c)),
                 QStringList{"1<a href=\"" + start + QStringLiteral("%20").repeated(19) + "\">T4</a>"});
        // At 120 characters all ten headlines are dropped, leaving 10 lines.
        c.链接[3] += QLatin1Char('h'); // 120 characters
        QCOMPARE(链接早报行(c).size(), 10);
    }

    // ISO-8859-1 has no euro sign. The encoder writes '?' in its place and sets 无损 to false, and
    // the line still ends in CR LF.
    void unrepresentableBecomesQuestionMark()
    {
        const 平台::编码结果 r = 平台::编码文本行({QStringLiteral("a€b")}, 平台::代码页("ISO-8859-1"));
        QCOMPARE(r.字节, QByteArray("a?b\r\n"));
        QVERIFY(!r.无损);
    }

    // One headline of the linked report in HTML: the link the report writes,
    // the title as the window shows it, both escaped.
    void linkedHtmlHeadline_data()
    {
        // The HTML copy writes the same link as the report and escapes the title as the window
        // shows it.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("html");
        QTest::newRow("plain") << "头条"
                               << "https://n.example/a.html"
                               << "1<a href=\"https://n.example/a.html\">头条</a>";
        QTest::newRow("ampersands") << "A & B"
                                    << "https://n.example/a?x=1&y=2"
                                    << "1<a href=\"https://n.example/a?x=1&y=2\">A & B</a>";
        QTest::newRow("tags in the title are text") << "<b>粗</b>"
                                                    << "https://n.example/b"
                                                    << "1<a href=\"https://n.example/b\">&lt;b&gt;粗&lt;/b&gt;</a>";
        // The title "&lt;" is written unchanged, as in the linked file, so both read the same when
        // shown as HTML.
        QTest::newRow("an entity in the title reads as in the file") << "&lt;"
                                                                     << ""
                                                                     << "1<a href=\"\">&lt;</a>";
        QTest::newRow("quote, blank and bracket in the link as the report encodes them")
            << "t"
            << "https://n.example/a b\"c<d"
            << "1<a href=\"https://n.example/a%20b%22c%3Cd\">t</a>";
        // The two spaces from CR LF become a space and &nbsp;, so HTML does not fold them into
        // one.
        QTest::newRow("line break in the title") << "上\r\n下"
                                                 << "https://n.example/c"
                                                 << "1<a href=\"https://n.example/c\">上 &nbsp;下</a>";
        QTest::newRow("video without a link") << "视频"
                                              << ""
                                              << "1<a href=\"\">视频</a>";
    }
    void linkedHtmlHeadline()
    {
        QFETCH(QString, title);
        QFETCH(QString, link);
        QFETCH(QString, html);
        生成早报::早报内容 c;
        c.标题[0] = title;
        c.链接[0] = link;
        const QString got = 生成早报::链接早报HTML(c);
        QVERIFY2(got.contains(QStringLiteral("<br>") + html + QStringLiteral("<br>")), qPrintable(got));
    }

    // One line per city of more_cities: what the answer gave, a missing
    // value left out with its blank, kept values with their age, none with
    // why.
    void cityLine_data()
    {
        // The fields are set in this order: city, weather, low, high, wind direction, wind power,
        // kept-since time and reason.
        QTest::addColumn<城市天气行>("city");
        QTest::addColumn<QString>("line");
        const 城市天气行 hangzhou{QStringLiteral("杭州"),
                                  QStringLiteral("小雨"),
                                  QStringLiteral("10"),
                                  QStringLiteral("15"),
                                  QStringLiteral("东北风"),
                                  QStringLiteral("2级"),
                                  {},
                                  {}};
        // Copies the full Hangzhou row and applies one change, so each row varies a single field.
        const auto with = [&](auto change) {
            城市天气行 c = hangzhou;
            change(c);
            return c;
        };
        QTest::newRow("fresh, every value") << hangzhou << "杭州: 小雨 10～15℃ 东北风2级";
        QTest::newRow("no weather word") << with([](城市天气行 &c) { c.天气.clear(); }) << "杭州: 10～15℃ 东北风2级";
        // A temperature alone is shown with ℃ and without the ～ range sign.
        QTest::newRow("low temperature alone")
            << with([](城市天气行 &c) { c.最高气温.clear(); }) << "杭州: 小雨 10℃ 东北风2级";
        QTest::newRow("high temperature alone")
            << with([](城市天气行 &c) { c.最低气温.clear(); }) << "杭州: 小雨 15℃ 东北风2级";
        QTest::newRow("no temperature") << with([](城市天气行 &c) { c.最低气温.clear(), c.最高气温.clear(); })
                                        << "杭州: 小雨 东北风2级";
        // Wind direction and power are joined without a space. Without a direction, only the power
        // remains.
        QTest::newRow("wind power alone") << with([](城市天气行 &c) { c.风向.clear(); }) << "杭州: 小雨 10～15℃ 2级";
        QTest::newRow("no wind") << with([](城市天气行 &c) { c.风向.clear(), c.风力.clear(); }) << "杭州: 小雨 10～15℃";
        QTest::newRow("negative low") << with([](城市天气行 &c) { c.最低气温 = QStringLiteral("-2"); })
                                      << "杭州: 小雨 -2～15℃ 东北风2级";
        // A kept time adds an age in full-width parentheses. The year appears only when it differs
        // from the reference time.
        QTest::newRow("kept this year") << with([](城市天气行 &c) {
            c.截至 = QDateTime(QDate(2026, 12, 12), QTime(7, 30));
        }) << "杭州: 小雨 10～15℃ 东北风2级（截至 12-12 07:30）";
        QTest::newRow("kept last year") << with([](城市天气行 &c) {
            c.截至 = QDateTime(QDate(2025, 12, 31), QTime(7, 30));
        }) << "杭州: 小雨 10～15℃ 东北风2级（截至 2025-12-31 07:30）";
        QTest::newRow("no weather, with why") << 城市天气行{QStringLiteral("杭州"),
                                                            {},
                                                            {},
                                                            {},
                                                            {},
                                                            {},
                                                            {},
                                                            QStringLiteral("天气请求失败：服务器回答 500")}
                                              << "杭州: 暂无天气（天气请求失败：服务器回答 500）";
        QTest::newRow("no weather, nothing said")
            << 城市天气行{QStringLiteral("杭州"), {}, {}, {}, {}, {}, {}, {}} << "杭州: 暂无天气";
        // With no values the kept time is ignored, so no age is shown.
        QTest::newRow("no weather: no age said")
            << 城市天气行{QStringLiteral("杭州"), {}, {}, {}, {}, {}, QDateTime(QDate(2026, 12, 12), QTime(7, 30)), {}}
            << "杭州: 暂无天气";
        // When values are present the reason is not printed.
        QTest::newRow("values win over a reason")
            << with([](城市天气行 &c) { c.原因 = QStringLiteral("天气回答中缺少 temp"); })
            << "杭州: 小雨 10～15℃ 东北风2级";
        // The same line cleaning as the report applies: LF and each of CR and LF become a space,
        // and the override is removed.
        QTest::newRow("line breaks and overrides stay on the line") << with([](城市天气行 &c) {
            c.城市 = QStringLiteral("杭\n州");
            c.天气 = QStringLiteral("小\r\n雨\u202E");
        }) << "杭 州: 小  雨 10～15℃ 东北风2级";
        QTest::newRow("a reason on one line")
            << 城市天气行{QStringLiteral("杭州"), {}, {}, {}, {}, {}, {}, QStringLiteral("甲\u2028乙")}
            << "杭州: 暂无天气（甲 乙）";
    }
    void cityLine()
    {
        QFETCH(城市天气行, city);
        QFETCH(QString, line);
        // The reference time is passed in, so the year test does not depend on the clock.
        QCOMPARE(城市天气文字(city, QDateTime(QDate(2026, 12, 13), QTime(8, 0))), line);
    }

    // The cities' lines come right after the weather lines in every form of
    // the report, and add one line each; without them nothing moves.
    void cityLinesFollowTheWeather()
    {
        // Takes every form without extra cities first, so each form with cities can be compared
        // against it.
        早报内容 c = 示例();
        c.现在 = QDateTime(QDate(2026, 12, 13), QTime(8, 0));
        const QStringList plainBefore = 普通早报行(c), linkedBefore = 链接早报行(c), textBefore = 文字早报行(c);
        const QString htmlBefore = 链接早报HTML(c);
        c.更多城市 = {{QStringLiteral("杭州"),
                       QStringLiteral("小雨"),
                       QStringLiteral("10"),
                       QStringLiteral("15"),
                       QStringLiteral("东北风"),
                       QStringLiteral("2级"),
                       {},
                       {}},
                      {QStringLiteral("青岛"), {}, {}, {}, {}, {}, {}, QStringLiteral("“青岛”不在城市表中")}};
        const QStringList cities{QStringLiteral("杭州: 小雨 10～15℃ 东北风2级"),
                                 QStringLiteral("青岛: 暂无天气（“青岛”不在城市表中）")};
        QCOMPARE(更多城市行(c), cities);
        const auto inserted = [&](QStringList lines) {
            for (int i = 0; i < cities.size(); ++i)
                lines.insert(6 + i, cities[i]);
            return lines;
        };
        QCOMPARE(普通早报行(c), inserted(plainBefore));
        // Two cities turn the 20-line plain report into 22 lines.
        QCOMPARE(普通早报行(c).size(), 22);
        QCOMPARE(链接早报行(c), inserted(linkedBefore));
        QCOMPARE(文字早报行(c), inserted(textBefore));
        // In the linked structure, the head part holds the city lines at positions 6 and 7 and has
        // nine lines in all.
        const 链接早报 parts = 链接早报结构(c);
        QCOMPARE(parts.开头.mid(6, 2), cities);
        QCOMPARE(parts.开头.size(), 9);
        // the HTML: the same lines, escaped, in the same place
        const QString html = 链接早报HTML(c);
        // In the HTML, the city lines follow the clothing index line and come before the 33
        // asterisks, each closed by <br>.
        QVERIFY2(html.contains(QStringLiteral("穿衣指数: 建议穿短袖或薄外套。<br>杭州: 小雨 10～15℃ 东北风2级<br>"
                                              "青岛: 暂无天气（“青岛”不在城市表中）<br>")
                               + QString(33, u'*')),
                 qPrintable(html));
        // Exactly two more <br> tags, one for each city.
        QCOMPARE(html.count(QStringLiteral("<br>")), htmlBefore.count(QStringLiteral("<br>")) + 2);
    }

    // Line for line the linked report: a headline whose link is too long is
    // left out and the numbers go on; blanks and markup in the other lines
    // stay text.
    void linkedHtmlFollowsTheReport()
    {
        生成早报::早报内容 c;
        c.日期 = QStringLiteral("2025/3/14");
        c.城市 = QStringLiteral("<i>城</i>");
        c.平均气温 = QStringLiteral("20℃");
        c.每日一言 = QStringLiteral("一言 ");
        for (int i = 0; i < 10; ++i) {
            c.标题[size_t(i)] = QStringLiteral("标题%1").arg(i + 1);
            c.链接[size_t(i)] = QStringLiteral("https://n.example/%1").arg(i + 1);
        }
        // This link is 18 characters plus the limit, so headline 2 is dropped and the report has
        // 19 lines.
        c.链接[1] = QStringLiteral("https://n.example/") + QString(生成早报::链接长度上限, u'x');
        const QStringList report = 生成早报::链接早报行(c);
        const QString html = 生成早报::链接早报HTML(c);
        QVERIFY(html.startsWith(QStringLiteral("<meta charset=\"utf-8\">")));
        // Cutting at the first '>' drops the meta tag, and splitting on <br> gives one entry per
        // line. Equal counts also mean no <br> follows the last line.
        const QStringList lines = html.mid(html.indexOf(u'>') + 1).split(QStringLiteral("<br>"));
        QCOMPARE(lines.size(), report.size());
        QCOMPARE(lines.size(), 19);
        QCOMPARE(lines[0], QStringLiteral("2025/3/14 早报"));
        // Markup in the city name is escaped, so it shows as text.
        QCOMPARE(lines[1], QStringLiteral("&lt;i&gt;城&lt;/i&gt;天气: "));
        // A pair of spaces becomes a space and &nbsp;, so the gap survives in HTML.
        QCOMPARE(lines[2], QStringLiteral("平均气温:20℃ &nbsp;最低: &nbsp;最高:"));
        QCOMPARE(lines[7], QStringLiteral("1<a href=\"https://n.example/1\">标题1</a>"));
        // After the dropped headline the numbering continues, so 标题3 is number 2 and 标题10 is
        // number 9.
        QCOMPARE(lines[8], QStringLiteral("2<a href=\"https://n.example/3\">标题3</a>"));
        QCOMPARE(lines[15], QStringLiteral("9<a href=\"https://n.example/10\">标题10</a>"));
        QCOMPARE(lines[16], QString(33, u'*'));
        // The four leading spaces all become &nbsp;, while the single trailing space stays as it
        // is.
        QCOMPARE(lines[18], QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;一言 "));
        QVERIFY(!html.contains(QStringLiteral("标题2")));
    }
};

MORVANE_TEST_GUILESS_MAIN(ReportTest)
#include "tst_report.moc"
