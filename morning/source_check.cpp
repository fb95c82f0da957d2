#include "morning/source_check.h"

#include "platform/failure.h"
#include "refdb/lookup.h"
#include "refdb/mdb_guard.h"
#include "refdb/provision.h"
#include "sources/decode.h"
#include "sources/news_page.h"
#include "sources/weather.h"

namespace 来源测试 {

namespace {

using 状况 = 结果::状况;

结果 新闻(const 步骤环境 &环境)
{
    if (!获取新闻::已设置(环境.设定))
        return {QStringLiteral("新闻"), 状况::未设置, QStringLiteral("未设置，不取新闻")};
    auto answer = 环境.获取(获取新闻::新闻请求(环境.设定));
    if (answer.状态码 != 200)
        return {QStringLiteral("新闻"), 状况::失败, QStringLiteral("服务器回答 %1").arg(answer.状态码)};
    // As the news step reads it.
    QString format;
    const int count = int(获取新闻::读取(std::move(answer), 环境.设定, &format).条目.size());
    if (count == 0)
        return {QStringLiteral("新闻"), 状况::失败, QStringLiteral("页面中没有新闻")};
    if (!环境.设定.news_feed.isEmpty())
        return {QStringLiteral("新闻"), 状况::正常, QStringLiteral("正常，%1，%2 条").arg(format).arg(count)};
    return {QStringLiteral("新闻"), 状况::正常, QStringLiteral("正常，有 %1 条新闻").arg(count)};
}

结果 天气(const 步骤环境 &环境, const QString &城市)
{
    const QString &host = 环境.设定.weather_host;
    if (host.isEmpty())
        return {QStringLiteral("天气"), 状况::未设置, QStringLiteral("未设置，不取天气")};
    const QUrl service = 天气页::服务地址(host);
    const 城市编码::查询结果 code = 城市编码::查询城市编码(城市, 环境.数据库来源());
    if (code.类() == 城市编码::查询结果::类别::无行)
        return {QStringLiteral("天气"), 状况::失败, QStringLiteral("城市表中没有“%1”，未测试").arg(城市)};
    if (code.类() == 城市编码::查询结果::类别::空)
        return {QStringLiteral("天气"), 状况::失败, code.原因()};
    const auto answer = 环境.获取(
        {天气页::天气地址(service, code.文本(), 环境.设定.weather_appkey), QStringLiteral("天气请求"), 回答上限::天气});
    // 404 is how the service says it has nothing for a code.
    if (answer.状态码 == 404)
        return {QStringLiteral("天气"), 状况::失败, QStringLiteral("服务没有“%1”的天气（回答 404）").arg(城市)};
    if (answer.状态码 != 200)
        return {QStringLiteral("天气"), 状况::失败, QStringLiteral("服务器回答 %1").arg(answer.状态码)};
    // As the weather step reads it.
    const 天气页::应答结果 read = 天气页::读取应答(格式转换::字节转字符串(answer.正文));
    if (read.错误)
        return {QStringLiteral("天气"), 状况::失败,
                QStringLiteral("服务回答 %1：%2").arg(read.错误->状态, read.错误->消息)};
    const 天气页::天气字段 &fields = read.按结构 ? read.字段 : read.扫描.字段;
    if (read.按结构 || read.扫描.完整()) {
        QString said = QStringLiteral("正常，%1 %2").arg(城市.trimmed(), fields.weather.value_or(QString()));
        if (!read.缺少.isEmpty())
            said += QStringLiteral("（缺少 %1）").arg(read.缺少.join(QStringLiteral("、")));
        return {QStringLiteral("天气"), 状况::正常, said};
    }
    return {QStringLiteral("天气"), 状况::失败,
            QStringLiteral("回答中没有“%1”的天气（城市编码或密钥不对？）").arg(城市)};
}

// A city of more_cities: "杭州：正常", or why not, as the weather's row says it.
结果 城市天气(const 步骤环境 &环境, const QString &城市)
{
    结果 r = 天气(环境, 城市);
    r.来源 = 城市;
    if (r.况 == 状况::正常) {
        const qsizetype missing = r.说明.indexOf(QStringLiteral("（缺少"));
        r.说明 = QStringLiteral("正常") + (missing < 0 ? QString() : r.说明.mid(missing));
    }
    return r;
}

结果 数据库(const 步骤环境 &环境)
{
    const 数据库准备::库 &db = 数据库准备::名言库;
    const QString &host = 环境.设定.files_host;
    if (host.isEmpty())
        return {QStringLiteral("数据库"), 状况::未设置, QStringLiteral("未设置，用程序自带的数据库")};
    const QUrl url = 数据库准备::下载地址(db, host);
    if (url.isEmpty())
        return {QStringLiteral("数据库"), 状况::失败, QStringLiteral("数据库来源设置无效")};
    const auto answer = 环境.获取({url, QStringLiteral("数据库下载"), 回答上限::数据库});
    if (answer.状态码 != 200)
        return {QStringLiteral("数据库"), 状况::失败, QStringLiteral("服务器回答 %1").arg(answer.状态码)};
    const QByteArrayView head =
        QByteArrayView(answer.正文).first(qMin(answer.正文.size(), qsizetype(数据库检查::页大小)));
    if (const auto problem = 数据库检查::文件头问题(head, answer.正文.size()))
        return {QStringLiteral("数据库"), 状况::失败, QStringLiteral("%1 不是数据库：%2").arg(db.文件名, *problem)};
    return {QStringLiteral("数据库"), 状况::正常,
            QStringLiteral("正常，%1 可以下载（%2 KiB）").arg(db.文件名).arg((answer.正文.size() + 1023) / 1024)};
}

} // namespace

QList<结果> 测试全部(const 步骤环境 &环境, const QString &城市, const std::function<void(const 结果 &)> &每项)
{
    QList<结果> results;
    const auto run = [&](const QString &source, const std::function<结果()> &test) {
        结果 r;
        try {
            r = test();
        } catch (const morvane::Failure &failure) {
            r = {source, 状况::失败, failure.message()};
        }
        results << r;
        if (每项)
            每项(r);
    };
    run(QStringLiteral("新闻"), [&] { return 新闻(环境); });
    run(QStringLiteral("天气"), [&] { return 天气(环境, 城市); });
    // Without a weather host the weather's row says so for every city.
    if (!环境.设定.weather_host.isEmpty())
        for (const QString &city : 环境.设定.more_cities)
            run(city, [&] { return 城市天气(环境, city); });
    run(QStringLiteral("数据库"), [&] { return 数据库(环境); });
    return results;
}

} // namespace 来源测试
