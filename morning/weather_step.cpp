// The weather frame.

#include "morning/weather_step.h"

#include "morning/last_good.h"
#include "platform/failure.h"
#include "refdb/lookup.h"
#include "sources/decode.h"
#include "sources/weather.h"

#include <QLocale>

#include <algorithm>

using morvane::Failure;

namespace 获取天气 {

namespace {

void 告知不支持(const 步骤环境 &环境)
{
    if (环境.告知)
        环境.告知(QStringLiteral("更新失败"), QStringLiteral("当前城市暂不支持查询"));
}

// An answer made longer ago than the kept weather may be shown counts as
// kept, not fresh: said with the answer's own time.
void 说明答案时间(早报状态 &状态, const 步骤环境 &环境)
{
    if (!答案过旧(状态.天气.updatetime, 环境.设定.cache_days, 环境.现在()))
        return;
    const QDateTime made = 天气页::解析更新时间(*状态.天气.updatetime);
    状态.天气来历 = {数据来历::类别::旧存, made};
    状态.状态消息 << QStringLiteral("天气：回答的") + 上次数据::截至说明(made, 环境.现在());
}

} // namespace

QString 不在城市表(const QString &城市, const 步骤环境 &环境)
{
    if (城市.contains(QChar::ReplacementCharacter))
        return QStringLiteral("城市文件不是本机代码页（%1）的文字，读不出城市名")
            .arg(QString::fromLatin1(环境.页.名称().isEmpty() ? QByteArrayLiteral("ANSI") : 环境.页.名称()));
    return QStringLiteral("“%1”不在城市表中").arg(城市);
}

QString 截至说明(const 早报状态 &状态, const QDateTime &现在)
{
    const QDateTime fetched = 状态.天气来历.时间;
    QString text = 上次数据::截至说明(fetched, 现在);
    const QDateTime made = 天气页::解析更新时间(状态.天气.updatetime.value_or(QString()));
    if (made.isValid()) {
        const QString format = made.date().year() != 现在.date().year() ? QStringLiteral("yyyy-MM-dd HH:mm")
                               : made.date() != fetched.date()          ? QStringLiteral("MM-dd HH:mm")
                                                                        : QStringLiteral("HH:mm");
        text += QStringLiteral("（天气更新于 %1）").arg(QLocale::c().toString(made, format));
    }
    return text;
}

int 答案保留天数(int 保留天数)
{
    return std::max(保留天数, 1);
}

bool 答案过旧(const std::optional<QString> &updatetime, int 保留天数, const QDateTime &现在)
{
    const QDateTime made = 天气页::解析更新时间(updatetime.value_or(QString()));
    return made.isValid() && made.secsTo(现在) > qint64(答案保留天数(保留天数)) * 24 * 3600;
}

bool 同一城市(const 早报状态 &状态, const QString &城市, const QString &编码)
{
    if (!编码.isEmpty() && !状态.天气编码.isEmpty())
        return 编码 == 状态.天气编码;
    return 城市 == 状态.天气城市;
}

void 归于城市(早报状态 &状态, const QString &城市, const QString &编码)
{
    if (!同一城市(状态, 城市, 编码)) {
        状态.天气 = {};
        状态.天气来历 = {};
    }
    状态.天气城市 = 城市;
    状态.天气编码 = 编码;
}

void 刷新天气(早报状态 &状态, const 步骤环境 &环境)
{
    // The lookup puts the city table in place (at this point of a start,
    // whatever the weather host says) and says why when that failed.
    // Whatever happens next, no caption keeps another city's values.
    const QString city = 状态.城市;
    const 城市编码::查询结果 code = 城市编码::查询城市编码(city, 环境.数据库来源());
    const bool known = code.类() != 城市编码::查询结果::类别::无行;
    归于城市(状态, city, known ? code.文本() : QString());

    if (环境.设定.weather_host.isEmpty())
        throw Failure(未设置来源(QStringLiteral("天气"), 环境.数据夹));
    const QUrl service = 天气页::服务地址(环境.设定.weather_host);
    if (!known) {
        // Nothing is asked; without the box "更新" would seem to do nothing
        // at all.
        告知不支持(环境);
        状态.状态消息 << 不在城市表(city, 环境);
        return;
    }
    if (code.类() == 城市编码::查询结果::类别::空)
        状态.状态消息 << code.原因(); // asked anyway, with an empty code

    // A failed request changes no field (the status line says why, and the
    // caller shows the last good values). An error page is a failed
    // request, whatever it holds.
    const QUrl url = 天气页::天气地址(service, code.文本(), 环境.设定.weather_appkey);
    const 页面获取::应答 answer = 环境.获取({url, QStringLiteral("天气请求"), 回答上限::天气});
    if (answer.状态码 == 404)
        throw Failure(QStringLiteral("天气请求失败：服务没有“%1”的天气（回答 404）").arg(city));
    if (answer.状态码 < 200 || answer.状态码 > 299)
        throw Failure(QStringLiteral("天气请求失败：服务器回答 %1").arg(answer.状态码));
    const 天气页::应答结果 read = 天气页::读取应答(格式转换::字节转字符串(answer.正文));
    // The service's own word that it has nothing (a wrong or expired key, no
    // data): a failed request in its words; only an unknown city is the
    // city's fault.
    if (read.错误) {
        if (read.错误->关于城市())
            告知不支持(环境);
        throw Failure(QStringLiteral("天气服务回答 %1：%2").arg(read.错误->状态, read.错误->消息));
    }
    if (read.按结构) {
        // Each caption from its own field; what the answer lacks stays empty.
        状态.天气 = read.字段;
        状态.天气来历 = {数据来历::类别::新鲜, 环境.现在()};
        if (!read.缺少.isEmpty())
            状态.状态消息 << QStringLiteral("天气回答中缺少 %1").arg(read.缺少.join(QStringLiteral("、")));
        说明答案时间(状态, 环境);
        return;
    }
    const 天气页::扫描结果 &scan = read.扫描;
    if (scan.完整()) {
        状态.天气 = scan.字段;
        状态.天气来历 = {数据来历::类别::新鲜, 环境.现在()};
        说明答案时间(状态, 环境);
        return;
    }

    // The answer is not one for this city. Fields cut before a failed cut
    // keep their new values; the others keep this city's earlier ones.
    for (int i = 0; i < scan.已取项数; ++i)
        天气页::按序字段(状态.天气, i) = 天气页::按序字段(scan.字段, i);
    告知不支持(环境);
    状态.天气.weather.reset();
    // Not fresh: what still shows of before is said with its time.
    bool earlier = false;
    for (int i = scan.已取项数; i < 天气页::项数; ++i)
        earlier = earlier || 天气页::按序字段(状态.天气, i).has_value();
    if (earlier && 状态.天气来历.时间.isValid()) {
        状态.天气来历.类 = 数据来历::类别::旧存;
        状态.状态消息 << QStringLiteral("天气：") + 截至说明(状态, 环境.现在());
    } else {
        状态.天气来历 = {};
    }
}

} // namespace 获取天气
