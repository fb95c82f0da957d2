#pragma once

#include "platform/datafolder.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace 平台 {

inline constexpr char 默认天气密钥[] = "b8f2c61d07a94e3f5c2d8a1b96e0f47c";
inline constexpr int 默认超时秒数 = 60;
inline constexpr int 默认保留天数 = 3;
inline constexpr int 最多城市 = 8; // of more_cities

// The names a value of more_cities gives, all of them: parted by "," or
// "，", blanks around each trimmed, empty names and repeats left out. The
// setting takes the first 最多城市.
QStringList 城市名单(const QString &文字);

// 设置.ini in the data folder. A missing file or key gives the default, and so
// does a 设置.ini that is not a regular file (then 问题 says so).
struct 设置
{
    QString news_host;    // host[:port] of the news channel; empty: no news
    QString news_feed;    // https URL of an RSS or Atom feed taken instead of the news page; empty: the page
    QString weather_host; // host[:port] of the weather service; empty: no weather
    QString files_host;   // host[:port] serving the databases; empty: bundled copies
    QString weather_appkey;
    QString ca_file;              // extra trusted CA certificates (PEM)
    int timeout_s = 默认超时秒数; // request time limit in seconds
    QString report_viewer;
    QStringList more_cities;       // up to 8 more cities whose weather the reports add, one line each
    int cache_days = 默认保留天数; // how old kept weather may be to be shown, in days; 0: never shown
    QString 问题;                  // why the file was not read, for the status line; empty when it was (or is missing)

    // 设置.ini of the data folder 数据夹.
    static 设置 读取(const QString &数据夹 = 数据文件夹());
    static QString 文件路径(const QString &数据夹 = 数据文件夹());
    // The settings that these values of the keys stand for, as 读取 takes
    // them from the file: 值 gives a key's value as written (empty when it
    // is not set); what is empty or not valid gives the default.
    static 设置 从值(const std::function<QString(const QString &键)> &值);
};

} // namespace 平台

namespace 平台 {

// Changing 设置.ini from the program (the settings dialog). The file is the
// user's as well: lines the program does not change stay byte for byte,
// comments, unknown keys and other sections included.

// What 设置.ini says for these keys of [General], as 设置::读取 reads them
// (trimmed, before any default); a key the file does not set is missing. An
// unreadable file sets none.
QHash<QString, QString> 设置原值(const QStringList &键, const QString &数据夹 = 数据文件夹());

// The text of an INI file with these keys of [General] set: each line of a
// key is replaced in place (a comment after its value stays), a key without
// a line gets one at the end of [General] (made at the end of the file when
// there is none), and every other line stays as it is. Values are written
// so that QSettings reads them back exactly.
QByteArray 改写设置文本(const QByteArray &原文, const QList<std::pair<QString, QString>> &键值);
// The same for the keys of another section (e.g. "chat.team"), whose
// header is found as QSettings reads headers; a section not there is made
// at the end of the file. Fails (morvane::Failure) only when the file ends
// inside quotes, which would take a new section in.
QByteArray 改写设置文本(const QByteArray &原文, const QString &节, const QList<std::pair<QString, QString>> &键值);
// The text without the section: each of its headers and every line up to
// the next section's header, and the empty lines before it when nothing
// follows. Every other line stays as it is; [General] is never removed.
QByteArray 删去设置节(const QByteArray &原文, const QString &节);

// Sets these keys in 设置.ini in one step (平台::原子写入): either the old
// file stays or the new one is complete. A failure says why; a 设置.ini
// that is not a regular file is never replaced.
void 保存设置(const QList<std::pair<QString, QString>> &键值, const QString &数据夹 = 数据文件夹());
// Changes 设置.ini by a function of its text (empty when there is no file),
// as 保存设置 writes it.
void 改写设置(const std::function<QByteArray(const QByteArray &原文)> &改写, const QString &数据夹 = 数据文件夹());

} // namespace 平台
