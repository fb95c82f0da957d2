#include "cut.h"

#include "platform/failure.h"

#include <algorithm>

namespace 标记扫描 {

qsizetype 查找(QStringView 文本, QStringView 标记, qsizetype 起点)
{
    const qsizetype from = std::max<qsizetype>(起点, 1) - 1;
    if (from > 文本.size())
        return 0;
    return 文本.indexOf(标记, from, Qt::CaseSensitive) + 1;
}

const QString &切取结果::取值() const
{
    if (!成立())
        throw morvane::Failure(QStringLiteral("页面内容无法解析"));
    return 值;
}

切取结果 切取于(QStringView 文本, qsizetype 起始标记位置, qsizetype 跳过, QStringView 结束标记, qsizetype 回退)
{
    切取结果 r;
    r.起始标记位置 = 起始标记位置;
    r.值起点 = 起始标记位置 + 跳过;
    r.结束标记位置 = 查找(文本, 结束标记, r.值起点);
    r.长度 = (r.结束标记位置 - 回退) - r.值起点;
    if (r.成立() && r.值起点 >= 1)
        r.值 = 文本.mid(r.值起点 - 1, r.长度).toString();
    return r;
}

切取结果 切取(QStringView 文本, QStringView 起始标记, qsizetype 跳过, QStringView 结束标记, qsizetype 回退,
              qsizetype 搜索起点)
{
    return 切取于(文本, 查找(文本, 起始标记, 搜索起点), 跳过, 结束标记, 回退);
}

} // namespace 标记扫描
