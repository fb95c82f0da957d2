#include "datafolder.h"

#include "failure.h"
#include "native.h"

#include <QDir>

namespace 平台 {

QString 数据文件夹()
{
    return 本机::数据文件夹路径();
}

QString 数据文件(const QString &文件名)
{
    return 数据文件夹() + QLatin1Char('/') + 文件名;
}

void 确保数据文件夹()
{
    if (!QDir().mkpath(数据文件夹()))
        throw morvane::Failure(QStringLiteral("无法创建数据文件夹 %1").arg(QDir::toNativeSeparators(数据文件夹())));
}

} // namespace 平台
