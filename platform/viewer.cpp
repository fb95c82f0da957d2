#include "viewer.h"

#include "failure.h"
#include "native.h"

#include <QDir>

namespace 平台 {

void 打开报告(const QString &文件路径, const QString &查看器)
{
    if (!本机::启动程序(查看器, QDir::toNativeSeparators(文件路径)))
        throw morvane::Failure(
            QStringLiteral("无法启动 %1 打开早报，早报已保存在 %2").arg(查看器, QDir::toNativeSeparators(文件路径)));
}

} // namespace 平台
