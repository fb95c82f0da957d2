#include "card.h"

#include <algorithm>

namespace 生成早报 {

namespace {

using 类别 = 卡片行::类别;

const QString 缺值 = QStringLiteral("—");

// On one line, without blanks around, and cut to the card's length at a
// whole character.
QString 卡片文字(const QString &文字)
{
    QString line = 单行文字(文字).trimmed();
    if (line.size() <= 卡片字数上限)
        return line;
    qsizetype end = 卡片字数上限 - 1;
    if (line.at(end).isLowSurrogate())
        --end;
    return line.left(end) + QStringLiteral("…");
}

// A value, or the dash that says it is missing.
QString 值或缺(const QString &值)
{
    const QString line = 卡片文字(值);
    return line.isEmpty() ? 缺值 : line;
}

bool 全空(std::initializer_list<QString> 值)
{
    return std::all_of(值.begin(), 值.end(), [](const QString &v) { return 卡片文字(v).isEmpty(); });
}

} // namespace

QList<卡片行> 卡片版面(const 卡片资料 &资料)
{
    const 早报内容 &c = 资料.内容;
    QList<卡片行> lines;
    lines.append({类别::日期, 卡片文字(普通早报行(c).constFirst()), {}});

    lines.append({类别::小标题, QStringLiteral("新闻热点"), {}});
    if (std::all_of(c.标题.begin(), c.标题.end(), [](const QString &t) { return 卡片文字(t).isEmpty(); })) {
        lines.append({类别::淡, QStringLiteral("暂无新闻"), {}});
    } else {
        // Numbered as the reports number them, so "第 3 条" means the same.
        for (size_t i = 0; i < c.标题.size(); ++i)
            lines.append({类别::新闻, 值或缺(c.标题[i]), QString::number(i + 1)});
    }

    const QString city = 卡片文字(c.城市);
    lines.append({类别::小标题, city + QStringLiteral("天气"), {}});
    bool anyIndex = false;
    for (const 指数说明 &index : 资料.指数)
        anyIndex = anyIndex || !全空({index.值, index.说明});
    if (!anyIndex && 全空({c.天气, c.平均气温, c.最低气温, c.最高气温, 资料.风向, 资料.风速, 资料.风力})) {
        lines.append({类别::淡, QStringLiteral("暂无天气"), {}});
    } else {
        lines.append({类别::正文, QStringLiteral("天气情况：") + 值或缺(c.天气), {}});
        lines.append({类别::正文,
                      QStringLiteral("平均气温：%1  最低气温：%2  最高气温：%3")
                          .arg(值或缺(c.平均气温), 值或缺(c.最低气温), 值或缺(c.最高气温)),
                      {}});
        lines.append({类别::正文,
                      QStringLiteral("风向：%1  风速：%2  风力：%3")
                          .arg(值或缺(资料.风向), 值或缺(资料.风速), 值或缺(资料.风力)),
                      {}});
        for (const 指数说明 &index : 资料.指数) {
            lines.append({类别::指数, 值或缺(index.值), 卡片文字(index.名称) + QStringLiteral("：")});
            if (const QString advice = 卡片文字(index.说明); !advice.isEmpty())
                lines.append({类别::淡, advice, {}});
        }
    }
    qsizetype extras = 0;
    for (const QString &extra : 资料.附加行) {
        const QString line = 卡片文字(extra);
        if (line.isEmpty())
            continue;
        if (++extras <= 卡片附加行上限)
            lines.append({类别::正文, line, {}});
    }
    if (extras > 卡片附加行上限)
        lines.append({类别::淡, QStringLiteral("（另有 %1 行未列出）").arg(extras - 卡片附加行上限), {}});

    lines.append({类别::小标题, QStringLiteral("每日一言"), {}});
    const QString saying = 卡片文字(c.每日一言);
    lines.append(saying.isEmpty() ? 卡片行{类别::淡, QStringLiteral("暂无"), {}} : 卡片行{类别::正文, saying, {}});
    return lines;
}

QString 卡片路径(const QString &数据夹)
{
    return 平台::数据文件(QStringLiteral("早报.png"), 数据夹);
}

} // namespace 生成早报
