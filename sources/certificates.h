#pragma once

// Which servers the requests trust: the system's store, plus the CA
// certificates of the setting ca_file. Certificates are always verified.

#include <QSslConfiguration>
#include <QString>

#include <optional>

namespace 页面获取 {

// The most a ca_file may hold; anything bigger is not a list of CAs.
constexpr qint64 证书文件上限 = 1 << 20;

// The TLS settings of a request: peers verified against the system's store
// and the certificates of ca_file (none when it is empty). Nothing when
// ca_file cannot be read as a list of certificates.
std::optional<QSslConfiguration> 证书配置(const QString &ca_file);

} // namespace 页面获取
