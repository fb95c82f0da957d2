#include "host.h"

namespace 页面获取 {

QUrl 主机地址(const QString &主机, const QString &路径)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(主机, QUrl::StrictMode);
    url.setPath(路径);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    return url;
}

} // namespace 页面获取
