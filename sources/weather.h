#pragma once

// The weather service's answer and the scan that reads it: seventeen values
// cut by fixed key markers, named as the answer names them.

#include <QString>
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

} // namespace 天气页
