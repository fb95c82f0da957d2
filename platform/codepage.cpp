#include "codepage.h"

#include "native.h"

namespace 平台 {

代码页 代码页::系统()
{
    return 代码页(本机::系统代码页名称());
}

代码页::代码页(QByteArray 名称) : m_名称(std::move(名称)) {}

编码结果 代码页::编码(QStringView 文本) const
{
    return 本机::编码(m_名称, 文本);
}

QString 代码页::解码(QByteArrayView 字节) const
{
    return 本机::解码(m_名称, 字节);
}

} // namespace 平台
