#pragma once

// The demo morning as the report reads it, for the posting tests and the
// posting runs they start: a title with markup characters, a link with a
// blank, a headline without link and one whose link is too long for the
// linked report.

#include "deliver/message.h"

#include <QDateTime>
#include <QTimeZone>

namespace 测试 {

inline 生成早报::早报内容 演示内容()
{
    生成早报::早报内容 c;
    c.日期 = QStringLiteral("2026/12/13");
    c.城市 = QStringLiteral("龙岗");
    c.天气 = QStringLiteral("多云");
    c.平均气温 = QStringLiteral("18℃");
    c.最低气温 = QStringLiteral("14℃");
    c.最高气温 = QStringLiteral("22℃");
    c.紫外线指数2 = QStringLiteral("紫外线强度较弱，外出可不必防护。");
    c.感冒指数2 = QStringLiteral("昼夜温差较大，注意适当增减衣物。");
    c.穿衣指数2 = QStringLiteral("建议穿薄外套或牛仔衫裤等服装。");
    c.标题 = {QStringLiteral("城市地铁新线今日开通"),
              QStringLiteral("本周末全市气温回升"),
              QStringLiteral("[快讯] 多家企业发布新产品 <AI> & 芯片"),
              QStringLiteral("科技馆推出冬季特展"),
              QStringLiteral("社区开展义诊活动 @everyone"),
              QStringLiteral("高校毕业季招聘会举行"),
              QStringLiteral("新能源汽车销量创新高"),
              QStringLiteral("图书馆延长开放时间"),
              QStringLiteral("市民公园完成改造"),
              QStringLiteral("夜间经济活动持续升温")};
    for (int i = 0; i < 10; ++i)
        c.链接[size_t(i)] = QStringLiteral("https://news.example/a/%1.html?x=1&y=(2)").arg(i + 1);
    c.链接[1] = QStringLiteral("https://news.example/a/2 b.html");
    c.链接[5] = QString();
    c.链接[7] = QStringLiteral("https://news.example/") + QString(130, QLatin1Char('z'));
    c.每日一言 = QStringLiteral("千里之行，始于足下。 ");
    return c;
}

// Posted at 07:30 of its day, everything fresh.
inline 发送早报::待发早报 演示早报()
{
    const QDateTime at(QDate(2026, 12, 13), QTime(7, 30), QTimeZone::systemTimeZone());
    生成早报::早报内容 c = 演示内容();
    c.现在 = at;
    return {c, at, {}, {}};
}

} // namespace 测试
