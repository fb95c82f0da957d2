#pragma once

// The weather service's answer: read by its structure when it is well-formed
// JSON, else by the scan that cuts seventeen values by fixed key markers;
// the values named as the answer names them.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace 天气页 {

inline constexpr auto 路径 = u"/jisuapi/weather";
inline constexpr int 项数 = 17;

// https://<host[:port]>/jisuapi/weather, without a query. A failure when the
// setting is no plain host[:port].
QUrl 服务地址(const QString &主机);

// The service address with the query city=&cityid=&citycode=<code>&appkey=<key>.
// Code and key are percent-encoded (digits and hex stay as they are), so
// neither can add parameters of its own.
QUrl 天气地址(const QUrl &服务地址, const QString &城市编码, const QString &密钥);

// One entry of the answer's index list: its level and its advice.
struct 指数
{
    std::optional<QString> ivalue;
    std::optional<QString> detail;
    bool operator==(const 指数 &) const = default;
};

// The values of one answer, as they stand between their quotes; a value the
// scan did not reach is absent.
struct 天气字段
{
    std::optional<QString> weather;
    std::optional<QString> winddirect;
    std::optional<QString> windspeed;
    std::optional<QString> windpower;
    std::optional<QString> temp;
    std::optional<QString> temphigh;
    std::optional<QString> templow;
    // By iname; the air-conditioning index is the first entry of the list,
    // whatever its name says.
    指数 空调指数;
    指数 运动指数;
    指数 紫外线指数;
    指数 感冒指数;
    指数 穿衣指数;
    // When the service made the answer ("2025-03-14 07:45:00"); absent when
    // the answer does not say.
    std::optional<QString> updatetime;

    bool operator==(const 天气字段 &) const = default;
};

struct 扫描结果
{
    天气字段 字段;
    int 已取项数 = 0;            // cuts that succeeded, in scan order
    std::optional<QString> 失败; // why the scan stopped before the seventeenth cut
    bool 完整() const { return !失败; }
};

// The seventeen cuts, in order: weather, winddirect, windspeed, windpower,
// temp, temphigh, templow, then ivalue and detail of the air-conditioning,
// sport, ultraviolet, cold and dressing indices. The first cut that fails
// ends the scan; the values cut before it are kept in the result, unless
// 按结构读取 finds them all: then the result is complete with its values.
扫描结果 扫描(QStringView 页面);

// The seventeen values and updatetime read by the answer's structure; 扫描
// falls back to it when a cut fails, as the last one does when the service
// writes the air quality before the index. Only for a well-formed JSON answer
// whose result has an "aqi" and holds every value as a string: weather,
// winddirect, windspeed, windpower, temp, temphigh, templow, and ivalue and
// detail of the first index entry and of the first entries named 运动指数,
// 紫外线指数, 感冒指数 and 穿衣指数; otherwise nothing. Each value is the text
// between its quotes with its escapes as written ("\u4e2d" stays six
// characters), so it equals what the cuts give for the same answer in the
// usual order. updatetime is absent when the result has no string of that name.
std::optional<天气字段> 按结构读取(QStringView 页面);

// The value of field 序号 (0 to 16, in scan order) in 字段.
std::optional<QString> &按序字段(天气字段 &字段, int 序号);
const std::optional<QString> &按序字段(const 天气字段 &字段, int 序号);

// The name of field 序号 (0 to 16, in scan order): its key ("temphigh"), or
// for an index value the entry's iname and the key ("运动指数.detail").
QString 字段名(int 序号);

// The service's own word that a request failed, sent with HTTP 200.
struct 服务错误
{
    QString 状态; // the status as text ("101"); empty when it is neither a number nor a string
    QString 消息; // its "msg" ("APPKEY不存在"); empty when there is none
    // The statuses that say the city is unknown or has no weather: 201
    // (city, city id and code all empty), 202 (no such city), 203 (no
    // weather for it), 210 (no data). The others are not about the city: 101
    // (no such key), 102 (key expired), 104 (request limit reached), and any
    // the service may add.
    bool 关于城市() const;
    bool operator==(const 服务错误 &) const = default;
};

// What an answer holds, read the way its shape allows.
struct 应答结果
{
    // Read by the answer's JSON structure. When false, the answer is no
    // well-formed JSON and 扫描 holds what the cuts gave, as 扫描() does.
    bool 按结构 = false;
    // By the structure: the answer's status was there and was not 0 (the
    // number or the string). Nothing else is read then.
    std::optional<服务错误> 错误;
    // By the structure with no error: each value from its own key of
    // "result", absent when the key is not there or holds no string or
    // number; by the scan: 扫描.字段.
    天气字段 字段;
    // By the structure with no error: the names (字段名) of the seventeen
    // values that are absent, in scan order. updatetime is not counted.
    QStringList 缺少;
    // Not by the structure: what 扫描() gives. By the structure: unused.
    扫描结果 扫描;

    // All seventeen values are there.
    bool 完整() const { return 按结构 ? !错误 && 缺少.isEmpty() : 扫描.完整(); }
};

// Reads an answer. A well-formed JSON answer (结构读取::文档) by its
// structure: its "status" (absent counts as 0) and "msg"; with status 0 the
// values of "result": weather, winddirect, windspeed, windpower, temp,
// temphigh, templow and updatetime from their own keys, escapes decoded, a
// number as its text; the indices from "index" by iname: the first entry
// named 运动指数, 紫外线指数, 感冒指数, 穿衣指数 for theirs, and for the
// air-conditioning index the first entry named 空调指数, else the list's first
// entry. A value of an entry that is not there is absent. Any other answer by
// 扫描, unchanged. On an answer of the usual shape both give the same fields.
应答结果 读取应答(QStringView 页面);

// The answer's own time, "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd HH:mm", as
// local time; invalid for any other text.
QDateTime 解析更新时间(QStringView 文字);

} // namespace 天气页
