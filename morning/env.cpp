#include "morning/env.h"

#include <QDir>

const 上次数据::内容 &步骤环境::旧存() const
{
    if (!m_旧存)
        m_旧存 = 上次数据::可显示部分(上次数据::读取(数据夹), 现在());
    return *m_旧存;
}

QString 未设置来源(const QString &来源, const QString &数据夹)
{
    return QStringLiteral("未设置%1来源：按 Ctrl+, 设置（或编辑 %2）")
        .arg(来源, QDir::toNativeSeparators(平台::设置::文件路径(数据夹)));
}
