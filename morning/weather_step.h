#pragma once

// The weather frame: the weather of the city in the state.

#include "morning/env.h"
#include "morning/morning.h"

namespace 获取天气 {
// Whether the weather the state holds belongs to the city 城市 of code 编码:
// by the code where both have one (two names of one code are one city),
// else by the name as typed.
bool 同一城市(const 早报状态 &状态, const QString &城市, const QString &编码);
// Makes the state's weather that of 城市: another city's values go.
void 归于城市(早报状态 &状态, const QString &城市, const QString &编码);
// Looks up the code of the state's city and refreshes the weather fields.
// Each caption then holds that city's value or is empty: the values of
// another city go first, whatever comes of the request. A failed request
// (no answer, or a status other than 200 and 404 without weather) is a
// failure and changes nothing more. An answer that does not scan brings
// the box; the fields cut before the failed cut take their new values, the
// others keep this city's earlier ones (said with their time), 天气 is
// emptied after the box.
void 刷新天气(早报状态 &状态, const 步骤环境 &环境);
// Why a city has no code, for the status line: a name the city table does
// not have ("“火星城”不在城市表中"), or a city file read in the wrong code
// page (what could not be read shows as U+FFFD).
QString 不在城市表(const QString &城市, const 步骤环境 &环境);
// "数据截至 <fetched>" for the weather the state holds, with the answer's
// own time when it has one: "（天气更新于 07:30）".
QString 截至说明(const 早报状态 &状态, const QDateTime &现在);
// How many days an answer may be old by its own time: cache_days, and at
// least one (cache_days 0 keeps kept weather from being shown; this
// morning's answer is still fresh with it).
int 答案保留天数(int 保留天数);
// Whether an answer of that updatetime was made more than 答案保留天数 days
// before 现在. Such an answer is shown as weather from before, with its time.
bool 答案过旧(const std::optional<QString> &updatetime, int 保留天数, const QDateTime &现在);
} // namespace 获取天气
