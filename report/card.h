#pragma once

// The report as a picture card: what goes on it, in which order, and how
// each line is set (the date, a heading, a headline with its number, an
// index with its name, muted advice). Plain data: the window layer paints
// it, and nothing here knows pixels or fonts.

#include "report/compose.h"

#include "platform/datafolder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace 生成早报 {

// One weather index as the window shows it: "空调指数", "较少开启", and the
// advice under it.
struct 指数说明
{
    QString 名称;
    QString 值;
    QString 说明;

    bool operator==(const 指数说明 &) const = default;
};

inline constexpr int 卡片指数数 = 5;

// What the card is made of: the report's content (its first line is the
// card's date line, so the card says what the report says of old data),
// the wind and the five indices the window shows, and the lines that go
// after the weather (further cities).
struct 卡片资料
{
    早报内容 内容;
    QString 风向;
    QString 风速;
    QString 风力;
    std::array<指数说明, 卡片指数数> 指数; // in the window's order: 空调, 运动, 紫外线, 感冒, 穿衣
    QStringList 附加行;
};

struct 卡片行
{
    enum class 类别 {
        日期,   // the report's first line, the card's title
        小标题, // 新闻热点, <city>天气, 每日一言
        新闻,   // a headline; 标记 is its number
        指数,   // an index: 标记 its name with the colon, 文字 its value
        正文,
        淡, // advice, and what stands for a missing value: muted
    };
    类别 类 = 类别::正文;
    QString 文字;
    QString 标记;

    bool operator==(const 卡片行 &) const = default;
};

// The most characters of one text on the card (a longer one ends in "…"),
// and the most extra lines (the rest are counted in one line): no page can
// make a card too big to post (2 MB) or to read.
inline constexpr qsizetype 卡片字数上限 = 120;
inline constexpr qsizetype 卡片附加行上限 = 10;

// The card's lines, top to bottom. Every text is on one line as the reports
// write it (单行文字) and at most 卡片字数上限 long; a value that is missing
// shows as "—", a source with nothing at all as one muted line. Empty extra
// lines are left out.
QList<卡片行> 卡片版面(const 卡片资料 &资料);

// What paints a card: its PNG bytes, empty when it could not be made. The
// window layer has the one painter; a run without Qt Gui has none.
using 卡片画法 = std::function<QByteArray(const QList<卡片行> &版面)>;

// The card file of the data folder, beside the report file.
QString 卡片路径(const QString &数据夹 = 平台::数据文件夹());

} // namespace 生成早报
