#include "captions.h"

#include "platform/secret.h"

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

QString 天气城市(const 早报状态 &状态)
{
    bool shown = false;
    for (int i = 0; i < 天气页::项数; ++i)
        shown = shown || 天气页::按序字段(状态.天气, i).has_value();
    return shown && !状态.天气城市.isEmpty() ? 状态.天气城市 : 状态.城市;
}

} // namespace 显示文字

namespace 生成早报 {

QList<旧来源> 旧数据(const 早报状态 &状态)
{
    QList<旧来源> stale;
    const std::pair<const 数据来历 &, QString> origins[] = {{状态.新闻来历, QStringLiteral("新闻")},
                                                            {状态.天气来历, QStringLiteral("天气")},
                                                            {状态.一言来历, QStringLiteral("每日一言")}};
    for (const auto &[origin, source] : origins) {
        switch (origin.类) {
        case 数据来历::类别::新鲜:
            break;
        case 数据来历::类别::旧存:
            stale.append({source, origin.时间});
            break;
        case 数据来历::类别::无:
            stale.append({source, {}});
            break;
        }
    }
    return stale;
}

早报内容 内容(const 早报状态 &状态, const QString &日期, const QDateTime &现在)
{
    const auto &f = 状态.天气;
    const auto caption = [&f](const std::optional<QString> &field) { return 显示文字::字段标题(f, field); };
    早报内容 c;
    c.日期 = 日期;
    c.城市 = 显示文字::天气城市(状态);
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
    for (const 早报状态::城市天气 &city : 状态.更多城市) {
        const auto value = [](const std::optional<QString> &v) { return v.value_or(QString()); };
        const 天气页::天气字段 &w = city.天气;
        c.更多城市.append({city.城市, value(w.weather), value(w.templow), value(w.temphigh), value(w.winddirect),
                           value(w.windpower), city.来历.类 == 数据来历::类别::旧存 ? city.来历.时间 : QDateTime(),
                           // the report goes to files and chats: never a secret
                           平台::隐去机密(city.说明)});
    }
    c.每日一言 = 状态.每日一言;
    c.旧数据 = 旧数据(状态);
    c.现在 = 现在;
    return c;
}

QStringList 早报行(const 早报状态 &状态, 种类 类, const QString &日期, const QDateTime &现在)
{
    const 早报内容 c = 内容(状态, 日期, 现在);
    return 类 == 种类::链接 ? 链接早报行(c) : 普通早报行(c);
}

} // namespace 生成早报
