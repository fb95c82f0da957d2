#pragma once

#include <QString>

namespace 平台 {

// 设置.ini in the data folder. A missing file or key gives the default, and so
// does a 设置.ini that is not a regular file (then 问题 says so).
struct 设置
{
    QString news_host;    // host[:port] of the news channel; empty: no news
    QString weather_host; // host[:port] of the weather service; empty: no weather
    QString files_host;   // host[:port] serving the databases; empty: bundled copies
    QString weather_appkey;
    QString ca_file;      // extra trusted CA certificates (PEM)
    int timeout_s = 60;   // request time limit in seconds
    QString report_viewer;
    int cache_days = 3;   // how old kept weather may be to be shown, in days; 0: never shown
    QString 问题;         // why the file was not read, for the status line; empty when it was (or is missing)

    static 设置 读取();
    static QString 文件路径();
};

inline constexpr char 默认天气密钥[] = "b8f2c61d07a94e3f5c2d8a1b96e0f47c";
inline constexpr int 默认超时秒数 = 60;
inline constexpr int 默认保留天数 = 3;

} // namespace 平台
