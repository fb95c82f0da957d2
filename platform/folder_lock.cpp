#include "platform/folder_lock.h"

#include "platform/native.h"

#include <QDir>

namespace 平台 {

数据夹锁::数据夹锁(const QString &数据夹, int 等待毫秒)
{
    QDir().mkpath(数据夹);
    m_句柄 = 本机::锁定文件(数据夹 + QStringLiteral("/.锁"), 等待毫秒);
}

数据夹锁::~数据夹锁()
{
    本机::解锁文件(m_句柄);
}

} // namespace 平台
