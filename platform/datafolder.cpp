#include "datafolder.h"

#include "native.h"

namespace 平台 {

QString 数据文件夹()
{
    return 本机::数据文件夹路径();
}

QString 数据文件(const QString &文件名, const QString &数据夹)
{
    return 数据夹 + QLatin1Char('/') + 文件名;
}

} // namespace 平台
