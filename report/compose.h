#pragma once

#include "sources/news_page.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace 生成早报 {

// A source whose values the report shows are not from this morning: kept
// from an earlier fetch, or none at all.
struct 旧来源
{
    QString 名称;   // "新闻", "天气", "每日一言"
    QDateTime 截至; // when the values shown were fetched; invalid: there are none

    bool operator==(const 旧来源 &) const = default;
};

// The weather of one city of more_cities, for its line after the weather
// lines ("杭州: 小雨 10～15℃ 东北风2级").
struct 城市天气行
{
    QString 城市;
    // The answer's values as it gave them (no ℃); empty when it gave none.
    QString 天气;
    QString 最低气温;
    QString 最高气温;
    QString 风向;
    QString 风力;
    QDateTime 截至; // kept values: when they were fetched; invalid for fresh ones
    QString 原因;   // why there is no weather, said only when no value is there

    bool operator==(const 城市天气行 &) const = default;
};

// What the window shows at the moment of a click; the report reads nothing else.
struct 早报内容
{
    QString 日期; // today in the user's short date format
    QString 城市;
    QString 天气;
    QString 平均气温;
    QString 最低气温;
    QString 最高气温;
    QString 紫外线指数2;
    QString 感冒指数2;
    QString 穿衣指数2;
    // The cities of more_cities, a line each after the weather lines.
    QList<城市天气行> 更多城市;
    std::array<QString, 新闻页::条数> 标题;
    std::array<QString, 新闻页::条数> 链接;
    QString 每日一言;
    // The sources that are not fresh, in the order line 1 names them; empty
    // for a fresh report, whose line 1 is the date alone.
    QList<旧来源> 旧数据;
    // When the report is made: the time of old data is written with its
    // year when that is another one.
    QDateTime 现在;
};

// Headlines whose link has this many characters or more are left out of the
// linked report (they would not survive being pasted into a chat). Counted on
// the link as the page gave it, before percent-encoding, so encoding never
// changes which headlines appear.
inline constexpr qsizetype 链接长度上限 = 120;

// "12-12 07:31", with the year ("2025-12-12 07:31") when it is not the year
// of 现在: how a time of old data is written wherever it is shown.
QString 时刻文字(const QDateTime &时间, const QDateTime &现在);

// What line 1 says after "早报" when data are old, in one run:
// "（新闻截至 12-12 07:31，暂无天气）"; empty when 旧数据 is.
QString 旧数据说明(const 早报内容 &内容);

// One city's line: "杭州: 小雨 10～15℃ 东北风2级", a value that is missing left
// out with its blank (one temperature alone is "10℃"), kept values with
// their age at the end ("（截至 12-12 07:30）", as of 现在), and a city with
// none of them "杭州: 暂无天气（<原因>）". On one line by the rules below.
QString 城市天气文字(const 城市天气行 &城市, const QDateTime &现在);
// The lines of 内容.更多城市, in their order.
QStringList 更多城市行(const 早报内容 &内容);

// The lines of the report, without line ends: the plain report has 20 plus
// one per city of 更多城市, the linked one 10 plus one per headline with a
// short enough link plus one per city; the cities' lines come right after
// the weather lines (after 穿衣指数), before the asterisks. In any
// caption a line break (CR, LF, VT, FF, NEL, U+2028, U+2029, and 1C to 1E)
// and NUL become one space each, and direction controls (U+202A to U+202E,
// U+2066 to U+2069, and the marks U+200E, U+200F, U+061C) are dropped. In the
// linked report only an http or https link with a host goes into the href,
// any other gives an empty one; a title's < and > become &lt; and &gt;, and a
// link's ", <, >, blanks, control characters and direction controls are
// percent-encoded (UTF-8, %XX); & stays as it is in both.
QStringList 普通早报行(const 早报内容 &内容);
// A caption on one line by those rules, as every report writes it.
QString 单行文字(const QString &文字);
QStringList 链接早报行(const 早报内容 &内容);

// The report for chats that show only text: the plain report's lines, each
// headline followed by a blank and its link ("1:标题 https://…"). The link is
// written as the linked report writes it into the href, and only when that
// one would hold it (an http or https link with a host, shorter than
// 链接长度上限); any other headline is "N:标题" alone.
QStringList 文字早报行(const 早报内容 &内容);

// The linked report by its parts: the lines before the headlines, each
// headline it keeps, and the lines after them. 链接早报行 writes it as text,
// 链接早报HTML as HTML; neither reads the other.
struct 链接标题
{
    int 编号;     // 1, 2, ... without gaps
    QString 链接; // as the report writes it into the href (percent-encoded; empty unless http or https)
    QString 标题; // the caption on one line, not yet escaped
};
struct 链接早报
{
    QStringList 开头;
    QList<链接标题> 标题;
    QStringList 结尾;
};
链接早报 链接早报结构(const 早报内容 &内容);

// The report's text: each line followed by a line break ("\n"; the
// clipboard of Windows makes CR LF of it).
QString 早报文本(const QStringList &行);

// The linked report as an HTML fragment: each headline it keeps as
// <a href="…">title</a>, with the href and the title's text just as the
// report writes them, so both read the same; every other line as text, all
// of it escaped. Lines are parted by <br>, and runs of blanks stay.
QString 链接早报HTML(const 早报内容 &内容);

} // namespace 生成早报
