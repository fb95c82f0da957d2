#pragma once

// The morning as a value: what the window shows and what the reports are
// made of. The steps fill it, the window renders it in one place, and the
// command line writes its report from it without any window.

#include "sources/news_page.h"
#include "sources/weather.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>

// Where the values of one source came from.
struct 数据来历
{
    enum class 类别 {
        无,   // nothing yet: the source was not asked, or failed with nothing kept
        新鲜, // fetched in this run
        旧存, // kept from an earlier good fetch
    };
    类别 类 = 类别::无;
    QDateTime 时间; // when the values were fetched; invalid for 无

    bool operator==(const 数据来历 &) const = default;
};

// A headline and the link of its article (empty when the page had none).
using 新闻条目 = 新闻页::新闻条目;

struct 早报状态
{
    static constexpr int 新闻条数 = 新闻页::条数;

    // The city as the user typed it (the text box 城市s): the weather is
    // looked up for it and the report names it. The design's start text,
    // which is also the default city.
    QString 城市 = QStringLiteral("龙岗");

    std::array<新闻条目, 新闻条数> 新闻;
    数据来历 新闻来历;

    // The weather and the city it belongs to: the city it was last asked
    // for and that city's code (empty when the city table has none for it
    // or could not be read). Values of one city never stay under another:
    // see 获取天气::同一城市.
    天气页::天气字段 天气;
    QString 天气城市;
    QString 天气编码;
    数据来历 天气来历;

    QString 每日一言; // as the database gives it, with its closing blank
    数据来历 一言来历;

    // The weather of the cities of more_cities, one each, in their order.
    struct 城市天气
    {
        QString 城市; // as the setting names it
        QString 编码; // its code in the city table; empty when it has none
        天气页::天气字段 天气;
        数据来历 来历;
        QString 说明; // what its weather step said: why it has none, or how old it is
        bool operator==(const 城市天气 &) const = default;
    };
    QList<城市天气> 更多城市;

    // What went wrong in the current action, one entry per message, in order.
    QStringList 状态消息;

    // The link of headline N is entry N - 1; a failure (subscript out of
    // range) outside 0 to 9.
    const QString &新闻链接(int 下标) const;

    bool operator==(const 早报状态 &) const = default;
};
