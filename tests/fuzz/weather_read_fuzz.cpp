// The weather answer read as the weather step reads it, over any answer
// decoded from bytes as a fetched one is: a well-formed answer gives what a
// plain walk of Qt's document gives, any other answer what the cuts give.

#include "fuzz_check.h"
#include "sources/decode.h"
#include "sources/weather.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include <optional>

namespace {

std::optional<QString> 参考文字(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return v.toVariant().toString();
    return std::nullopt;
}

// The entry of the index list named so; nothing when none is.
std::optional<QJsonObject> 参考条目(const QJsonArray &index, const QString &name)
{
    for (qsizetype i = 0; i < index.size(); ++i) {
        const QJsonValue iname = index.at(i).toObject().value(QStringLiteral("iname"));
        if (iname.isString() && iname.toString() == name)
            return index.at(i).toObject();
    }
    return std::nullopt;
}

天气页::指数 参考指数(const std::optional<QJsonObject> &entry)
{
    if (!entry)
        return {};
    return {参考文字(entry->value(QStringLiteral("ivalue"))), 参考文字(entry->value(QStringLiteral("detail")))};
}

void 检查(const QByteArray &bytes)
{
    const QString page = 格式转换::字节转字符串(bytes);
    const 天气页::应答结果 r = 天气页::读取应答(page);

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(page.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        // Not JSON: the cuts, unchanged.
        FUZZ_CHECK(!r.按结构 && !r.错误 && r.缺少.isEmpty());
        const 天气页::扫描结果 cut = 天气页::扫描(page);
        FUZZ_CHECK(r.扫描.已取项数 == cut.已取项数 && r.扫描.失败 == cut.失败 && r.扫描.字段 == cut.字段);
        FUZZ_CHECK(r.字段 == cut.字段);
        FUZZ_CHECK(r.完整() == cut.完整());
        return;
    }
    FUZZ_CHECK(r.按结构);
    const QJsonObject answer = doc.object();
    if (answer.contains(QStringLiteral("status"))) {
        const auto status = 参考文字(answer.value(QStringLiteral("status")));
        if (!status || *status != QLatin1String("0")) {
            FUZZ_CHECK(r.错误);
            FUZZ_CHECK(r.错误->状态 == status.value_or(QString()));
            FUZZ_CHECK(r.错误->消息 == 参考文字(answer.value(QStringLiteral("msg"))).value_or(QString()));
            FUZZ_CHECK(r.字段 == 天气页::天气字段{} && r.缺少.isEmpty() && !r.完整());
            return;
        }
    }
    FUZZ_CHECK(!r.错误);
    const QJsonObject result = answer.value(QStringLiteral("result")).toObject();
    天气页::天气字段 f;
    f.weather = 参考文字(result.value(QStringLiteral("weather")));
    f.winddirect = 参考文字(result.value(QStringLiteral("winddirect")));
    f.windspeed = 参考文字(result.value(QStringLiteral("windspeed")));
    f.windpower = 参考文字(result.value(QStringLiteral("windpower")));
    f.temp = 参考文字(result.value(QStringLiteral("temp")));
    f.temphigh = 参考文字(result.value(QStringLiteral("temphigh")));
    f.templow = 参考文字(result.value(QStringLiteral("templow")));
    f.updatetime = 参考文字(result.value(QStringLiteral("updatetime")));
    const QJsonArray index = result.value(QStringLiteral("index")).toArray();
    auto conditioning = 参考条目(index, QStringLiteral("空调指数"));
    if (!conditioning && !index.isEmpty())
        conditioning = index.at(0).toObject();
    f.空调指数 = 参考指数(conditioning);
    f.运动指数 = 参考指数(参考条目(index, QStringLiteral("运动指数")));
    f.紫外线指数 = 参考指数(参考条目(index, QStringLiteral("紫外线指数")));
    f.感冒指数 = 参考指数(参考条目(index, QStringLiteral("感冒指数")));
    f.穿衣指数 = 参考指数(参考条目(index, QStringLiteral("穿衣指数")));
    FUZZ_CHECK(r.字段 == f);
    QStringList missing;
    for (int i = 0; i < 天气页::项数; ++i)
        if (!天气页::按序字段(f, i))
            missing << 天气页::字段名(i);
    FUZZ_CHECK(r.缺少 == missing);
    FUZZ_CHECK(r.完整() == missing.isEmpty());

    // The answer's own time, when it reads as one, is the day it says.
    if (r.字段.updatetime) {
        const QDateTime t = 天气页::解析更新时间(*r.字段.updatetime);
        if (t.isValid())
            FUZZ_CHECK(t.date().toString(QStringLiteral("yyyy-MM-dd")) == r.字段.updatetime->left(10));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    检查(fuzz::bytes(data, size).toByteArray());
    return 0;
}
