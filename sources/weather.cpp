#include "weather.h"

#include "cut.h"
#include "host.h"
#include "json_page.h"
#include "platform/failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace 天气页 {

namespace {

// Where a cut's start marker comes from.
enum class 起点 {
    键,       // a key, searched from the start: skip "key":"
    名称,     // an index name as the value of "iname": skip "name","ivalue":"
    上行详情, // the "detail" that ended the row before: skip "detail":"
};

struct 切项
{
    起点 类;
    const char16_t *名; // key or index name, without quotes; unused for 上行详情
    const char16_t *终; // end marker key, without quotes
    qsizetype 回退;     // 2: ", before a key; 4: "},{ or "}], after a detail
};

// In scan order; 按序字段 maps the same order to the fields.
constexpr 切项 表[项数] = {
    {起点::键, u"weather", u"temp", 2},         {起点::键, u"winddirect", u"windpower", 2},
    {起点::键, u"windspeed", u"winddirect", 2}, {起点::键, u"windpower", u"updatetime", 2},
    {起点::键, u"temp", u"temphigh", 2},        {起点::键, u"temphigh", u"templow", 2},
    {起点::键, u"templow", u"img", 2},          {起点::键, u"ivalue", u"detail", 2},
    {起点::键, u"detail", u"iname", 4},         {起点::名称, u"运动指数", u"detail", 2},
    {起点::上行详情, nullptr, u"iname", 4},     {起点::名称, u"紫外线指数", u"detail", 2},
    {起点::上行详情, nullptr, u"iname", 4},     {起点::名称, u"感冒指数", u"detail", 2},
    {起点::上行详情, nullptr, u"iname", 4},     {起点::名称, u"穿衣指数", u"detail", 2},
    {起点::上行详情, nullptr, u"aqi", 4},
};

QString 带引号(const char16_t *名)
{
    return QLatin1Char('"') + QString::fromUtf16(名) + QLatin1Char('"');
}

const QString 详情键 = 带引号(u"detail");
constexpr qsizetype 名称后缀 = 11; // ,"ivalue":"  between an index name and its level

// "updatetime":"<value>": the value up to its closing quote.
std::optional<QString> 更新时间(QStringView 页面)
{
    const auto cut = 标记扫描::切取(页面, u"\"updatetime\":\"", 14, u"\"", 0);
    if (cut.起始标记位置 == 0 || cut.结束标记位置 == 0 || !cut.成立())
        return std::nullopt;
    return cut.值;
}

// The answer with each escape written as the JSON for its own two characters:
// \u4e2d becomes \\u4e2d, \" becomes \\\". Parsed, every string then gives
// the text between its quotes, as a cut does, not what the escapes stand
// for. Only for well-formed JSON, where a backslash always starts an escape.
QByteArray 转义保留(QStringView 页面)
{
    QString out;
    out.reserve(页面.size() + 32);
    for (qsizetype i = 0; i < 页面.size(); ++i) {
        const QChar c = 页面[i];
        if (c != u'\\' || i + 1 == 页面.size()) {
            out += c;
            continue;
        }
        const QChar escaped = 页面[++i];
        out += QLatin1String("\\\\");
        if (escaped == u'"' || escaped == u'\\')
            out += u'\\';
        out += escaped;
    }
    return out.toUtf8();
}

std::optional<QString> 文字(const QJsonValue &v)
{
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

指数 指数项(const QJsonValue &v)
{
    const QJsonObject entry = v.toObject();
    return {文字(entry.value(u"ivalue")), 文字(entry.value(u"detail"))};
}

// The indices other than the air-conditioning one, by the name the service
// gives each.
constexpr const char16_t *指数名[] = {u"运动指数", u"紫外线指数", u"感冒指数", u"穿衣指数"};

std::optional<QJsonObject> 指数条目(const QJsonArray &index, QStringView 名)
{
    for (const QJsonValue &v : index) {
        const QJsonObject entry = v.toObject();
        const QJsonValue iname = entry.value(u"iname");
        if (iname.isString() && iname.toString() == 名)
            return entry;
    }
    return std::nullopt;
}

指数 读指数(const std::optional<QJsonObject> &entry)
{
    if (!entry)
        return {};
    return {结构读取::文字(entry->value(u"ivalue")), 结构读取::文字(entry->value(u"detail"))};
}

应答结果 按结构读取应答(const QJsonObject &answer)
{
    应答结果 r;
    r.按结构 = true;
    const QJsonValue status = answer.value(u"status");
    if (!status.isUndefined()) {
        const std::optional<QString> code = 结构读取::文字(status);
        if (code != u"0") {
            r.错误 = 服务错误{code.value_or(QString()), 结构读取::文字(answer.value(u"msg")).value_or(QString())};
            return r;
        }
    }
    const QJsonObject result = answer.value(u"result").toObject();
    天气字段 &f = r.字段;
    const auto value = [&](QStringView key) { return 结构读取::文字(result.value(key)); };
    f.weather = value(u"weather");
    f.winddirect = value(u"winddirect");
    f.windspeed = value(u"windspeed");
    f.windpower = value(u"windpower");
    f.temp = value(u"temp");
    f.temphigh = value(u"temphigh");
    f.templow = value(u"templow");
    f.updatetime = value(u"updatetime");
    const QJsonArray index = result.value(u"index").toArray();
    std::optional<QJsonObject> conditioning = 指数条目(index, u"空调指数");
    if (!conditioning && !index.isEmpty())
        conditioning = index.first().toObject();
    f.空调指数 = 读指数(conditioning);
    指数 *const named[] = {&f.运动指数, &f.紫外线指数, &f.感冒指数, &f.穿衣指数};
    for (size_t i = 0; i < std::size(named); ++i)
        *named[i] = 读指数(指数条目(index, 指数名[i]));
    for (int i = 0; i < 项数; ++i)
        if (!按序字段(f, i))
            r.缺少 << 字段名(i);
    return r;
}

} // namespace

QUrl 服务地址(const QString &主机)
{
    const QUrl url = 页面获取::主机地址(主机, QString::fromUtf16(路径));
    if (url.isEmpty())
        throw morvane::Failure(QStringLiteral("天气来源设置无效"));
    return url;
}

QUrl 天气地址(const QUrl &服务地址, const QString &城市编码, const QString &密钥)
{
    QUrl url = 服务地址;
    url.setQuery(QStringLiteral("city=&cityid=&citycode=") + QString::fromLatin1(QUrl::toPercentEncoding(城市编码))
                     + QStringLiteral("&appkey=") + QString::fromLatin1(QUrl::toPercentEncoding(密钥)),
                 QUrl::StrictMode);
    return url;
}

std::optional<QString> &按序字段(天气字段 &f, int 序号)
{
    std::optional<QString> *const 表[项数] = {
        &f.weather,         &f.winddirect,        &f.windspeed,         &f.windpower,       &f.temp,
        &f.temphigh,        &f.templow,           &f.空调指数.ivalue,   &f.空调指数.detail, &f.运动指数.ivalue,
        &f.运动指数.detail, &f.紫外线指数.ivalue, &f.紫外线指数.detail, &f.感冒指数.ivalue, &f.感冒指数.detail,
        &f.穿衣指数.ivalue, &f.穿衣指数.detail,
    };
    if (序号 < 0 || 序号 >= 项数)
        throw morvane::Failure(QStringLiteral("天气字段序号越界：%1").arg(序号));
    return *表[序号];
}

const std::optional<QString> &按序字段(const 天气字段 &f, int 序号)
{
    return 按序字段(const_cast<天气字段 &>(f), 序号);
}

QString 字段名(int 序号)
{
    if (序号 < 0 || 序号 >= 项数)
        throw morvane::Failure(QStringLiteral("天气字段序号越界：%1").arg(序号));
    if (序号 < 7)
        return QString::fromUtf16(表[序号].名);
    // After the seven values, a level and a detail per index.
    const int entry = (序号 - 7) / 2;
    const QString name = entry == 0 ? QStringLiteral("空调指数") : QString::fromUtf16(指数名[entry - 1]);
    return name + ((序号 - 7) % 2 == 0 ? QStringLiteral(".ivalue") : QStringLiteral(".detail"));
}

bool 服务错误::关于城市() const
{
    return 状态 == u"201" || 状态 == u"202" || 状态 == u"203" || 状态 == u"210";
}

应答结果 读取应答(QStringView 页面)
{
    if (const auto doc = 结构读取::文档(页面))
        return 按结构读取应答(doc->object());
    应答结果 r;
    r.扫描 = 扫描(页面);
    r.字段 = r.扫描.字段;
    return r;
}

QDateTime 解析更新时间(QStringView 文字)
{
    const QString text = 文字.toString();
    for (const char16_t *format : {u"yyyy-MM-dd HH:mm:ss", u"yyyy-MM-dd HH:mm"}) {
        const QDateTime t = QDateTime::fromString(text, QStringView(format));
        if (t.isValid())
            return t;
    }
    return {};
}

std::optional<天气字段> 按结构读取(QStringView 页面)
{
    QJsonParseError error;
    QJsonDocument::fromJson(页面.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    const QJsonObject result = QJsonDocument::fromJson(转义保留(页面)).object().value(u"result").toObject();
    // Only the place of the air quality was seen to change; an answer
    // without any keeps the failure of the cut that ends at it.
    if (!result.contains(u"aqi"))
        return std::nullopt;

    天气字段 f;
    f.weather = 文字(result.value(u"weather"));
    f.winddirect = 文字(result.value(u"winddirect"));
    f.windspeed = 文字(result.value(u"windspeed"));
    f.windpower = 文字(result.value(u"windpower"));
    f.temp = 文字(result.value(u"temp"));
    f.temphigh = 文字(result.value(u"temphigh"));
    f.templow = 文字(result.value(u"templow"));
    f.updatetime = 文字(result.value(u"updatetime"));
    const QJsonArray index = result.value(u"index").toArray();
    f.空调指数 = 指数项(index.at(0));
    const std::pair<指数 *, QStringView> named[] = {{&f.运动指数, u"运动指数"},
                                                    {&f.紫外线指数, u"紫外线指数"},
                                                    {&f.感冒指数, u"感冒指数"},
                                                    {&f.穿衣指数, u"穿衣指数"}};
    for (const auto &[entry, name] : named) {
        const auto found = std::find_if(index.begin(), index.end(), [name = name](const QJsonValue &v) {
            return v.toObject().value(u"iname").toString() == name;
        });
        if (found != index.end())
            *entry = 指数项(*found);
    }
    for (int i = 0; i < 项数; ++i)
        if (!按序字段(f, i))
            return std::nullopt;
    return f;
}

扫描结果 扫描(QStringView 页面)
{
    扫描结果 r;
    qsizetype lastDetail = 0;
    for (const 切项 &item : 表) {
        const QString end = 带引号(item.终);
        标记扫描::切取结果 cut;
        if (item.类 == 起点::上行详情) {
            cut = 标记扫描::切取于(页面, lastDetail, 详情键.size() + 2, end, item.回退);
        } else {
            const QString start = 带引号(item.名);
            const qsizetype skip = start.size() + (item.类 == 起点::键 ? 2 : 名称后缀);
            cut = 标记扫描::切取(页面, start, skip, end, item.回退);
        }
        if (!cut.成立()) {
            r.失败 = QStringLiteral("页面内容无法解析");
            break;
        }
        按序字段(r.字段, r.已取项数++) = cut.值;
        lastDetail = cut.结束标记位置;
    }
    r.字段.updatetime = 更新时间(页面);
    if (r.失败) {
        // The service also writes the air quality before the index, where
        // the last cut cannot find it; such an answer holds every value all
        // the same.
        if (auto f = 按结构读取(页面))
            r = {std::move(*f), 项数, std::nullopt};
    }
    return r;
}

} // namespace 天气页
