#include "settings.h"

#include "datafolder.h"
#include "native.h"
#include "textfile.h"

#include <QSettings>

#include <optional>

namespace 平台 {

QString 设置::文件路径()
{
    return 数据文件(QStringLiteral("设置.ini"));
}

namespace {

// A whole number of days, 0 or more; anything else gives the default.
int 保留天数(const QString &文字)
{
    bool ok = false;
    const int days = 文字.toInt(&ok);
    return ok && days >= 0 ? days : 默认保留天数;
}

} // namespace

设置 设置::读取()
{
    设置 s;
    // QSettings would wait for ever on a pipe and read a device to its end.
    std::optional<QSettings> ini;
    if (是特殊文件(文件路径()))
        s.问题 = QStringLiteral("设置.ini 不是普通文件，使用默认设置");
    else
        ini.emplace(文件路径(), QSettings::IniFormat);
    auto text = [&](const char *key, const QString &fallback = {}) {
        const QString value = ini ? ini->value(QLatin1String(key)).toString().trimmed() : QString();
        return value.isEmpty() ? fallback : value;
    };
    s.news_host = text("news_host");
    s.weather_host = text("weather_host");
    s.files_host = text("files_host");
    s.weather_appkey = text("weather_appkey", QString::fromLatin1(默认天气密钥));
    s.ca_file = text("ca_file");
    s.report_viewer = text("report_viewer", 本机::默认查看器());
    bool ok = false;
    const int timeout = text("timeout_s").toInt(&ok);
    s.timeout_s = ok && timeout > 0 ? timeout : 默认超时秒数;
    s.cache_days = 保留天数(text("cache_days"));
    return s;
}

} // namespace 平台
