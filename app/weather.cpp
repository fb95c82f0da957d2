// The weather frame.

#include "app/steps.h"
#include "platform/failure.h"
#include "refdb/lookup.h"
#include "sources/decode.h"
#include "sources/weather.h"

using morvane::Failure;

namespace 获取天气 {

namespace {

void 告知不支持(const 步骤环境 &环境)
{
    if (环境.告知)
        环境.告知(QStringLiteral("更新失败"), QStringLiteral("当前城市暂不支持查询"));
}

} // namespace

void 刷新天气(早报状态 &状态, const 步骤环境 &环境)
{
    // The city table is put in place at this point of a start whatever the
    // weather host says; the lookup below says why when that failed.
    数据库准备::准备数据库(连接数据库::城市代码库路径(), 数据库准备::城市代码库, 环境.数据库来源());
    if (环境.设定.weather_host.isEmpty())
        throw Failure(未设置来源(QStringLiteral("天气")));
    const QUrl service = 天气页::服务地址(环境.设定.weather_host);

    const QString city = 状态.城市;
    const 城市编码::查询结果 code = 城市编码::查询城市编码(city, 环境.数据库来源());
    if (code.类() == 城市编码::查询结果::类别::无行) {
        // Nothing is asked and nothing changes; without the box "更新" would
        // seem to do nothing at all.
        告知不支持(环境);
        return;
    }
    if (code.类() == 城市编码::查询结果::类别::空)
        状态.状态消息 << code.原因(); // asked anyway, with an empty code

    // A failed request leaves every field as it was (the status line says why).
    const QUrl url = 天气页::天气地址(service, code.文本(), 环境.设定.weather_appkey);
    const 页面获取::应答 answer = 环境.获取({url, QStringLiteral("天气请求"), 回答上限::天气});
    const 天气页::扫描结果 scan = 天气页::扫描(格式转换::字节转字符串(answer.正文));

    // Fields cut before a failed cut keep their new values.
    for (int i = 0; i < scan.已取项数; ++i)
        天气页::按序字段(状态.天气, i) = 天气页::按序字段(scan.字段, i);
    状态.天气城市 = city;
    if (scan.完整()) {
        状态.天气.updatetime = scan.字段.updatetime;
        状态.天气来历 = {数据来历::类别::新鲜, QDateTime::currentDateTime()};
        return;
    }
    // The answer is not one for this city. 404 is how the service says it
    // has nothing for a code; any other status means the service itself
    // failed, which the box alone would blame on the city.
    if (answer.状态码 != 200 && answer.状态码 != 404)
        状态.状态消息 << QStringLiteral("天气请求失败：服务器回答 %1").arg(answer.状态码);
    告知不支持(环境);
    状态.天气.weather.reset();
}

} // namespace 获取天气
