#pragma once

// From the morning state to the texts the window shows and the report reads:
// the one place that knows which field goes under which caption.

#include "morning/morning.h"
#include "report/compose.h"

#include <array>

namespace 显示文字 {

// The weather labels of the window by object name, in the scan order of
// 天气页::按序字段.
inline constexpr std::array<const char16_t *, 天气页::项数> 天气标签名 = {
    u"天气",        u"风向",      u"风速",      u"风力",      u"平均气温",  u"最高气温",
    u"最低气温",    u"空调指数1", u"空调指数2", u"运动指数1", u"运动指数2", u"紫外线指数1",
    u"紫外线指数2", u"感冒指数1", u"感冒指数2", u"穿衣指数1", u"穿衣指数2",
};

// The caption of one field of 字段 (a reference into it): empty when the
// answer did not give it, a temperature ends in ℃.
QString 字段标题(const 天气页::天气字段 &字段, const std::optional<QString> &值);

// The captions of those labels: a field the answer did not give is empty,
// a temperature ends in ℃.
std::array<QString, 天气页::项数> 天气标题(const 天气页::天气字段 &字段);

// The city whose weather the captions hold, as the weather heading names
// it: the city of the last weather refresh when the state holds weather
// values of one, else the city typed (the weather of no known city, set as
// a whole, is taken as that city's).
QString 天气城市(const 早报状态 &状态);

} // namespace 显示文字

namespace 生成早报 {

enum class 种类 { 普通, 链接 };

// The sources whose values are not from this run, in the report's order:
// kept ones with the time they were fetched, and those with none (not set,
// failed with nothing kept, or not asked yet) with an invalid time.
QList<旧来源> 旧数据(const 早报状态 &状态);

// What the report reads from the state: the captions the window shows for
// it, the weather's city (显示文字::天气城市), the headlines, links and
// saying, and the sources that are not fresh, whose age line 1 says as of
// 现在.
早报内容 内容(const 早报状态 &状态, const QString &日期, const QDateTime &现在);

// The lines of the report of that kind.
QStringList 早报行(const 早报状态 &状态, 种类 类, const QString &日期, const QDateTime &现在);

} // namespace 生成早报
