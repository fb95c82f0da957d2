#pragma once

// The last good data: each source's values from its last fresh fetch, kept
// in one small file of the data folder, 上次数据.json, so that a source that
// fails can still be shown as it was, with its time said. The file holds
// data only, never a setting or the weather key. A file that does not read
// as one of ours is taken as none and replaced at the next fresh fetch.

#include "morning/morning.h"
#include "platform/datafolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace 上次数据 {

QString 文件路径(const QString &数据夹 = 平台::数据文件夹());

struct 新闻记录
{
    std::array<新闻条目, 早报状态::新闻条数> 条目;
    QDateTime 时间; // when the page was fetched
    bool operator==(const 新闻记录 &) const = default;
};

struct 天气记录
{
    QString 城市;          // as it was typed
    天气页::天气字段 字段; // with the answer's own updatetime
    QDateTime 时间;        // when the answer was fetched
    bool operator==(const 天气记录 &) const = default;
};

struct 一言记录
{
    QString 文本;
    QDateTime 时间;
    bool operator==(const 一言记录 &) const = default;
};

struct 内容
{
    std::optional<新闻记录> 新闻;
    QMap<QString, 天气记录> 天气; // by city code
    std::optional<一言记录> 一言;
    // Read from a file of the first format (the weather under the window's
    // label names): written again in today's at the next chance.
    bool 旧格式 = false;
    bool operator==(const 内容 &) const = default;
};

// The most cities whose weather is kept: the main city and each of
// more_cities (平台::设置::最多城市). The oldest go first, never a city just
// fetched.
inline constexpr int 天气城市数 = 9;

// The file is read up to this size; a bigger one is none.
inline constexpr qint64 文件上限 = 1 << 20;

// The most characters each kept text may have. Even with every text at its
// cap, 天气城市数 cities, and each character written as JSON's longest escape
// (\u00XX, six bytes) the file stays under 文件上限, so what is written always
// reads back. A longer text is cut; a link, a city code or an updatetime,
// which cut would name something else, is not kept at all.
namespace 上限 {
inline constexpr int 标题 = 1000;
inline constexpr int 链接 = 2048;
inline constexpr int 城市 = 100;
inline constexpr int 城市编码 = 64;
inline constexpr int 天气值 = 500; // each of the seventeen values, and updatetime
inline constexpr int 一言 = 4000;
} // namespace 上限

// How far ahead of now a time may be and still be taken as now: clocks are
// seldom set to the second. A kept time further ahead has no age: its values
// are never shown and are the first to go.
inline constexpr int 时钟误差秒 = 5 * 60;

// The file's bytes (JSON, UTF-8), and back. 解码 gives nothing for bytes
// that are not such a file as a whole.
QByteArray 编码(const 内容 &数据);
std::optional<内容> 解码(const QByteArray &字节);

// The kept data of the data folder; empty when there is no file, or it
// cannot be read, is not a regular file, or is damaged. Never fails.
内容 读取(const QString &数据夹);
// Replaces the file in one step (平台::原子写入), each text held to its cap.
// A failure names the file and says why; bytes over 文件上限 (more cities
// than a merge keeps) are a failure, and the old file stays.
void 写入(const 内容 &数据, const QString &数据夹);

// Takes the state's fresh values into 数据: the news when they have a
// headline, the weather of the city and of each of 更多城市 under its
// city's code, the saying. Weather that may
// not be shown (older than 保留天数 days, or of a time with no age) goes, but
// for the fresh ones, and beyond 天气城市数 cities the oldest, never a fresh
// one. Then each text is held to its cap (上限); 截短, when given, gets a
// status message for each text cut or left out. Returns whether 数据 changed.
bool 并入(内容 &数据, const 早报状态 &状态, int 保留天数, const QDateTime &现在, QStringList *截短 = nullptr);

// Holds each text of 数据 to its cap (上限): a longer one is cut, a link,
// city code or updatetime left out (a city whose code is too long goes).
// Returns a status message for each, in the order of the file.
QStringList 限制长度(内容 &数据);

// Whether a time has an age: it is valid and not more than 时钟误差秒 ahead
// of 现在.
bool 有年龄(const QDateTime &时间, const QDateTime &现在);

// Whether values of that time may still be shown after 保留天数 days: it has
// an age, and that is at most 保留天数 days (never with 0).
bool 未过期(const QDateTime &时间, int 保留天数, const QDateTime &现在);

// 数据 without the values whose time has no age: what the steps may show.
内容 可显示部分(内容 数据, const QDateTime &现在);

// "数据截至 12-12 07:31": how the status line says the time of values
// shown from before (with the year when it is not this one).
QString 截至说明(const QDateTime &时间, const QDateTime &现在);

} // namespace 上次数据
