#include "platform/folder_lock.h"

#include <QDir>

namespace 平台 {

数据夹锁::数据夹锁(const QString &数据夹, int 等待毫秒) : m_锁(数据夹 + QStringLiteral("/.锁"))
{
    QDir().mkpath(数据夹);
    m_锁.tryLock(等待毫秒);
}

} // namespace 平台
