#pragma once

// "测试连接" of the settings dialog: each source that is set is asked once,
// as the steps ask it, and the outcome is told in a few words per source.

#include "morning/steps.h"

#include <QList>
#include <QString>

#include <functional>

namespace 来源测试 {

struct 结果
{
    enum class 状况 { 未设置, 正常, 失败 };
    QString 来源; // "新闻", "天气", a city of more_cities, "数据库"
    状况 况 = 状况::未设置;
    QString 说明; // never holds a URL or the key

    // "来源：说明", as the dialog shows it.
    QString 文字() const { return 来源 + QStringLiteral("：") + 说明; }
};

// Asks the news page, the weather of 城市 (by its code in the city table),
// the weather of each city of more_cities (a row each, named for the city:
// "杭州：正常") and the sayings database's download, each once through
// 环境.获取 with the caps of the steps. 每项 is told each outcome as soon as
// it is known.
QList<结果> 测试全部(const 步骤环境 &环境, const QString &城市, const std::function<void(const 结果 &)> &每项 = {});

} // namespace 来源测试
