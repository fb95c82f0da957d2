#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace 生成早报 {

// What the window shows at the moment of a click; the report reads nothing else.
struct 早报内容
{
    QString 日期;   // today in the user's short date format
    QString 城市;
    QString 天气;
    QString 平均气温;
    QString 最低气温;
    QString 最高气温;
    QString 紫外线指数2;
    QString 感冒指数2;
    QString 穿衣指数2;
    std::array<QString, 10> 标题;
    std::array<QString, 10> 链接;
    QString 每日一言;
};

// Headlines whose link has this many characters or more are left out of the
// linked report (they would not survive being pasted into a chat). Counted on
// the link as the page gave it, before percent-encoding, so encoding never
// changes which headlines appear.
inline constexpr qsizetype 链接长度上限 = 120;

// The lines of the report, without line ends: the plain report always has 20,
// the linked one 10 plus one per headline with a short enough link. CR, LF and
// NUL in any caption become one space each. In the linked report a title's < and
// > become &lt; and &gt;, and a link's ", <, >, blanks and control characters
// are percent-encoded (UTF-8, %XX); & stays as it is in both.
QStringList 普通早报行(const 早报内容 &内容);
QStringList 链接早报行(const 早报内容 &内容);

} // namespace 生成早报
