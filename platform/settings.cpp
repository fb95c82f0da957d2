#include "settings.h"

#include "datafolder.h"
#include "native.h"

#include <QSettings>

namespace 平台 {

QString 设置::文件路径()
{
    return 数据文件(QStringLiteral("设置.ini"));
}

设置 设置::读取()
{
    const QSettings ini(文件路径(), QSettings::IniFormat);
    auto text = [&](const char *key, const QString &fallback = {}) {
        const QString value = ini.value(QLatin1String(key)).toString().trimmed();
        return value.isEmpty() ? fallback : value;
    };
    设置 s;
    s.news_host = text("news_host");
    s.weather_host = text("weather_host");
    s.files_host = text("files_host");
    s.weather_appkey = text("weather_appkey", QString::fromLatin1(默认天气密钥));
    s.ca_file = text("ca_file");
    s.report_viewer = text("report_viewer", 本机::默认查看器());
    bool ok = false;
    const int timeout = text("timeout_s").toInt(&ok);
    s.timeout_s = ok && timeout > 0 ? timeout : 默认超时秒数;
    return s;
}

} // namespace 平台
