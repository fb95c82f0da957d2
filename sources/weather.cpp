#include "weather.h"

#include "cut.h"
#include "fetch.h"
#include "platform/failure.h"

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
    const char16_t *标签;
    起点 类;
    const char16_t *名;   // key or index name, without quotes; unused for 上行详情
    const char16_t *终;   // end marker key, without quotes
    qsizetype 回退;       // 2: ", before a key; 4: "},{ or "}], after a detail
    bool 温度;
};

// In the order the captions are set. The first entry of the index list is
// the air-conditioning index, whatever its name says.
constexpr 切项 表[项数] = {
    {u"天气", 起点::键, u"weather", u"temp", 2, false},
    {u"风向", 起点::键, u"winddirect", u"windpower", 2, false},
    {u"风速", 起点::键, u"windspeed", u"winddirect", 2, false},
    {u"风力", 起点::键, u"windpower", u"updatetime", 2, false},
    {u"平均气温", 起点::键, u"temp", u"temphigh", 2, true},
    {u"最高气温", 起点::键, u"temphigh", u"templow", 2, true},
    {u"最低气温", 起点::键, u"templow", u"img", 2, true},
    {u"空调指数1", 起点::键, u"ivalue", u"detail", 2, false},
    {u"空调指数2", 起点::键, u"detail", u"iname", 4, false},
    {u"运动指数1", 起点::名称, u"运动指数", u"detail", 2, false},
    {u"运动指数2", 起点::上行详情, nullptr, u"iname", 4, false},
    {u"紫外线指数1", 起点::名称, u"紫外线指数", u"detail", 2, false},
    {u"紫外线指数2", 起点::上行详情, nullptr, u"iname", 4, false},
    {u"感冒指数1", 起点::名称, u"感冒指数", u"detail", 2, false},
    {u"感冒指数2", 起点::上行详情, nullptr, u"iname", 4, false},
    {u"穿衣指数1", 起点::名称, u"穿衣指数", u"detail", 2, false},
    {u"穿衣指数2", 起点::上行详情, nullptr, u"aqi", 4, false},
};

QString 带引号(const char16_t *名)
{
    return QLatin1Char('"') + QString::fromUtf16(名) + QLatin1Char('"');
}

const QString 详情键 = 带引号(u"detail");
constexpr qsizetype 名称后缀 = 11; // ,"ivalue":"  between an index name and its level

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

void 扫描(QStringView 页面, const 接收 &交给)
{
    qsizetype 上个详情 = 0;
    for (const 切项 &项 : 表) {
        const QString 终 = 带引号(项.终);
        标记扫描::切取结果 cut;
        if (项.类 == 起点::上行详情) {
            cut = 标记扫描::切取于(页面, 上个详情, 详情键.size() + 2, 终, 项.回退);
        } else {
            const QString 始 = 带引号(项.名);
            const qsizetype 跳过 = 始.size() + (项.类 == 起点::键 ? 2 : 名称后缀);
            cut = 标记扫描::切取(页面, 始, 跳过, 终, 项.回退);
        }
        QString 文字 = cut.取值();
        if (项.温度)
            文字 += QChar(0x2103); // ℃
        交给(QString::fromUtf16(项.标签), 文字);
        上个详情 = cut.结束标记位置;
    }
}

} // namespace 天气页
