#include "compose.h"

namespace 生成早报 {

namespace {

const QString 星号行 = QString(33, QLatin1Char('*'));

QStringList 开头(const 早报内容 &c)
{
    return {
        c.日期 + QStringLiteral(" 早报"),
        c.城市 + QStringLiteral("天气: ") + c.天气,
        QStringLiteral("平均气温:") + c.平均气温 + QStringLiteral("  最低:") + c.最低气温
            + QStringLiteral("  最高:") + c.最高气温,
        QStringLiteral("紫外线指数: ") + c.紫外线指数2,
        QStringLiteral("感冒指数: ") + c.感冒指数2,
        QStringLiteral("穿衣指数: ") + c.穿衣指数2,
        星号行,
    };
}

QStringList 结尾(const 早报内容 &c)
{
    return {星号行, QStringLiteral("每日一言："), QStringLiteral("    ") + c.每日一言};
}

} // namespace

QStringList 普通早报行(const 早报内容 &内容)
{
    QStringList lines = 开头(内容);
    for (int i = 0; i < 10; ++i)
        lines << QString::number(i + 1) + QLatin1Char(':') + 内容.标题[i];
    return lines + 结尾(内容);
}

QStringList 链接早报行(const 早报内容 &内容)
{
    QStringList lines = 开头(内容);
    int n = 1;
    for (int i = 0; i < 10; ++i) {
        if (内容.链接[i].size() >= 链接长度上限)
            continue;
        lines << QString::number(n++) + QStringLiteral("<a href=\"") + 内容.链接[i]
                     + QStringLiteral("\">") + 内容.标题[i] + QStringLiteral("</a>");
    }
    return lines + 结尾(内容);
}

} // namespace 生成早报
