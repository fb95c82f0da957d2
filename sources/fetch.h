#pragma once

// The blocking HTTPS GET that every online source uses: the news page, the
// weather answer, the database files.
//
//     const auto 应答 = 页面获取::获取(url, QStringLiteral("天气请求"));
//     const QString 页 = 格式转换::字节转字符串(应答.正文);
//
// While it waits the window keeps painting, user input is held back and the
// wait cursor shows. Certificates are always verified, against the system's
// store plus the setting ca_file.

#include <QByteArray>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace 页面获取 {

struct 应答
{
    int 状态码 = 0;   // the HTTP status, e.g. 200 or 404
    QByteArray 正文;  // the whole body, whatever the status
};

struct 选项
{
    int 超时秒数 = 60;   // a transfer time-out: so long without any data
    QString ca_file;     // extra trusted CA certificates (PEM); empty: none

    // timeout_s and ca_file from 设置.ini.
    static 选项 来自设置();
};

// "https://" + 主机 + 路径, with the host setting taken as the URL's
// authority only, so it cannot change the scheme, the path or the query. An
// empty (invalid) URL when the setting is no plain host[:port].
QUrl 主机地址(const QString &主机, const QString &路径);

// One GET. An HTTP answer of any status is returned with its body. No
// connection, an unknown host, a certificate that does not check out, the
// time limit or a body cut short is a failure (morvane::Failure) whose message
// is 事项 + "失败：" + a few words, e.g. "新闻请求失败：连接超时". The message
// never holds the URL, so a key in its query stays private.
应答 获取(const QUrl &地址, const QString &事项, const 选项 &设定 = 选项::来自设置());

// The one network access manager of the run; it lives as long as the
// application object, so connections and TLS sessions are reused.
QNetworkAccessManager &网络管理器();

} // namespace 页面获取
