#pragma once

// The host rule of every online source: a setting names a host and an
// optional port, nothing else.

#include <QString>
#include <QUrl>

namespace 页面获取 {

// "https://" + 主机 + 路径, with the host setting taken as the URL's
// authority only, so it cannot change the scheme, the path or the query. An
// empty (invalid) URL when the setting is no plain host[:port].
QUrl 主机地址(const QString &主机, const QString &路径);

} // namespace 页面获取
