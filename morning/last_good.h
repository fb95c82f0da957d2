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

// The most cities whose weather is kept; the oldest go first.
inline constexpr int 天气城市数 = 8;

// The file's bytes (JSON, UTF-8), and back. 解码 gives nothing for bytes
// that are not such a file as a whole.
QByteArray 编码(const 内容 &数据);
std::optional<内容> 解码(const QByteArray &字节);

// The kept data of the data folder; empty when there is no file, or it
// cannot be read, is not a regular file, or is damaged. Never fails.
内容 读取(const QString &数据夹);
// Replaces the file in one step (平台::原子写入). A failure names the file
// and says why.
void 写入(const 内容 &数据, const QString &数据夹);

// Takes the state's fresh values into 数据: the news when they have a
// headline, the weather under its city's code, the saying. Weather older than
// 保留天数 days goes (but for the fresh one), and beyond 天气城市数 cities the
// oldest. Returns whether 数据 changed.
bool 并入(内容 &数据, const 早报状态 &状态, int 保留天数, const QDateTime &现在);

// Whether values of that time may still be shown after 保留天数 days.
bool 未过期(const QDateTime &时间, int 保留天数, const QDateTime &现在);

// "数据截至 12-12 07:31": how the status line says the time of values
// shown from before (with the year when it is not this one).
QString 截至说明(const QDateTime &时间, const QDateTime &现在);

} // namespace 上次数据
