#include "viewer.h"

#include "failure.h"
#include "native.h"
#include "settings.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace 平台 {

void 打开报告(const QString &文件路径)
{
    const QString viewer = 设置::读取().report_viewer;
    if (!本机::启动程序(viewer, QDir::toNativeSeparators(文件路径)))
        throw morvane::Failure(QStringLiteral("无法启动 %1 打开早报，早报已保存在 %2")
                                   .arg(viewer, QDir::toNativeSeparators(文件路径)));
}

bool 打开链接(const QString &链接)
{
    const QUrl url(链接, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace 平台
