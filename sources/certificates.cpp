#include "sources/certificates.h"

#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>

namespace 页面获取 {

namespace {

// The certificates of a ca_file, or none when it cannot be read as one. Only
// a regular file of a sensible size is read: a FIFO would block, a device
// like /dev/zero would never end, and Qt, given a path that is no file,
// walks through the whole folder around it looking for one.
QList<QSslCertificate> 读取证书(const QString &文件)
{
    const QFileInfo info(文件);
    if (!info.isFile() || info.size() > 证书文件上限)
        return {};
    QFile file(文件);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pem = file.read(证书文件上限 + 1);
    if (pem.size() > 证书文件上限)
        return {};
    return QSslCertificate::fromData(pem, QSsl::Pem);
}

} // namespace

std::optional<QSslConfiguration> 证书配置(const QString &ca_file)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!ca_file.isEmpty()) {
        const QList<QSslCertificate> cas = 读取证书(ca_file);
        if (cas.isEmpty())
            return std::nullopt;
        tls.addCaCertificates(cas);
    }
    return tls;
}

} // namespace 页面获取
