#include "captions.h"

namespace 显示文字 {

QString 字段标题(const 天气页::天气字段 &字段, const std::optional<QString> &值)
{
    if (!值)
        return {};
    if (&值 == &字段.temp || &值 == &字段.temphigh || &值 == &字段.templow)
        return *值 + QChar(0x2103); // ℃
    return *值;
}

std::array<QString, 天气页::项数> 天气标题(const 天气页::天气字段 &字段)
{
    std::array<QString, 天气页::项数> captions;
    for (int i = 0; i < 天气页::项数; ++i)
        captions[size_t(i)] = 字段标题(字段, 天气页::按序字段(字段, i));
    return captions;
}

} // namespace 显示文字

namespace 生成早报 {

早报内容 内容(const 早报状态 &状态, const QString &日期)
{
    const auto &f = 状态.天气;
    const auto caption = [&f](const std::optional<QString> &field) { return 显示文字::字段标题(f, field); };
    早报内容 c;
    c.日期 = 日期;
    c.城市 = 状态.城市;
    c.天气 = caption(f.weather);
    c.平均气温 = caption(f.temp);
    c.最低气温 = caption(f.templow);
    c.最高气温 = caption(f.temphigh);
    c.紫外线指数2 = caption(f.紫外线指数.detail);
    c.感冒指数2 = caption(f.感冒指数.detail);
    c.穿衣指数2 = caption(f.穿衣指数.detail);
    for (int i = 0; i < 早报状态::新闻条数; ++i) {
        c.标题[size_t(i)] = 状态.新闻[size_t(i)].标题;
        c.链接[size_t(i)] = 状态.新闻[size_t(i)].链接;
    }
    c.每日一言 = 状态.每日一言;
    return c;
}

QStringList 早报行(const 早报状态 &状态, 种类 类, const QString &日期)
{
    const 早报内容 c = 内容(状态, 日期);
    return 类 == 种类::链接 ? 链接早报行(c) : 普通早报行(c);
}

} // namespace 生成早报
