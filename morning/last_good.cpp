// The kept file of the last good data.

#include "morning/last_good.h"

#include "platform/datafolder.h"
#include "platform/failure.h"
#include "platform/settings.h"
#include "platform/textfile.h"
#include "report/compose.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>

namespace 上次数据 {

namespace {

// 2: the weather under the answer's own names; 1: under the window's labels.
constexpr int 格式 = 2;
constexpr int 旧格式 = 1;

QString 键(const char16_t *文字)
{
    return QString::fromUtf16(文字);
}

QString 时间文字(const QDateTime &时间)
{
    return 时间.toOffsetFromUtc(时间.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

// Any part that is not as written makes the whole file count as damaged.
struct 损坏
{
};

QJsonObject 对象(const QJsonValue &值)
{
    if (!值.isObject())
        throw 损坏{};
    return 值.toObject();
}

QString 文字(const QJsonValue &值)
{
    if (!值.isString())
        throw 损坏{};
    return 值.toString();
}

QDateTime 时间(const QJsonValue &值)
{
    const QDateTime t = QDateTime::fromString(文字(值), Qt::ISODateWithMs);
    if (!t.isValid())
        throw 损坏{};
    return t.toLocalTime();
}

// The weather fields by the answer's own names: its keys, and the index
// entries by iname with their ivalue and detail.
const char16_t *const 答案键[] = {u"weather", u"winddirect", u"windspeed", u"windpower",
                                  u"temp",    u"temphigh",   u"templow"};
constexpr int 键数 = int(std::size(答案键));
const char16_t *const 指数名[] = {u"空调指数", u"运动指数", u"紫外线指数", u"感冒指数", u"穿衣指数"};
static_assert(键数 + 2 * int(std::size(指数名)) == 天气页::项数);

// Field 序号 of 天气页::按序字段 in the kept object: a key of its own, or
// an index entry's part.
struct 键位
{
    QString 键;
    QString 部分; // "ivalue" or "detail" for an index entry; empty for a key
};
键位 字段键位(int 序号)
{
    if (序号 < 键数)
        return {键(答案键[序号]), {}};
    const int entry = (序号 - 键数) / 2;
    return {键(指数名[entry]), (序号 - 键数) % 2 ? QStringLiteral("detail") : QStringLiteral("ivalue")};
}

// A field the answer did not give has no key.
QJsonObject 字段对象(const 天气页::天气字段 &字段)
{
    QJsonObject o;
    QJsonObject index;
    for (int i = 0; i < 天气页::项数; ++i) {
        const auto &value = 天气页::按序字段(字段, i);
        if (!value)
            continue;
        const 键位 at = 字段键位(i);
        if (at.部分.isEmpty()) {
            o.insert(at.键, *value);
        } else {
            QJsonObject entry = index[at.键].toObject();
            entry.insert(at.部分, *value);
            index.insert(at.键, entry);
        }
    }
    if (!index.isEmpty())
        o.insert(QStringLiteral("index"), index);
    if (字段.updatetime)
        o.insert(QStringLiteral("updatetime"), *字段.updatetime);
    return o;
}

// The window's label names of the first format, in the same order.
const char16_t *const 旧标签名[天气页::项数] = {
    u"天气",        u"风向",      u"风速",      u"风力",      u"平均气温",  u"最高气温",
    u"最低气温",    u"空调指数1", u"空调指数2", u"运动指数1", u"运动指数2", u"紫外线指数1",
    u"紫外线指数2", u"感冒指数1", u"感冒指数2", u"穿衣指数1", u"穿衣指数2",
};

// Each value of 值 under its name in 名称 (a field each), and nothing
// else in it.
void 读取各项(const QJsonObject &值, const std::function<std::optional<QString> *(const QString &)> &名称)
{
    for (auto it = 值.begin(); it != 值.end(); ++it) {
        std::optional<QString> *field = 名称(it.key());
        if (!field)
            throw 损坏{};
        *field = 文字(*it);
    }
}

天气页::天气字段 读字段(const QJsonObject &o, int 版本)
{
    天气页::天气字段 f;
    const auto field = [&f](const char16_t *const 名[], int 数, const QString &name) -> std::optional<QString> * {
        for (int i = 0; i < 数; ++i)
            if (name == 键(名[i]))
                return &天气页::按序字段(f, i);
        return nullptr;
    };
    QJsonObject top = o;
    if (const QJsonValue time = top.take(u"updatetime"); !time.isUndefined())
        f.updatetime = 文字(time);
    if (版本 == 旧格式) {
        读取各项(top, [&](const QString &name) { return field(旧标签名, 天气页::项数, name); });
        return f;
    }
    if (const QJsonValue index = top.take(u"index"); !index.isUndefined()) {
        const QJsonObject entries = 对象(index);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            const auto n = std::find_if(std::begin(指数名), std::end(指数名),
                                        [&](const char16_t *name) { return it.key() == 键(name); });
            if (n == std::end(指数名))
                throw 损坏{};
            const int first = 键数 + 2 * int(n - std::begin(指数名));
            读取各项(对象(*it), [&](const QString &part) -> std::optional<QString> * {
                if (part == u"ivalue")
                    return &天气页::按序字段(f, first);
                if (part == u"detail")
                    return &天气页::按序字段(f, first + 1);
                return nullptr;
            });
        }
    }
    读取各项(top, [&](const QString &name) { return field(答案键, 键数, name); });
    return f;
}

内容 读内容(const QJsonObject &root)
{
    const int version = root[u"格式"].toInt();
    if (root[u"格式"] != 格式 && root[u"格式"] != 旧格式)
        throw 损坏{};
    内容 c;
    c.旧格式 = version == 旧格式;
    if (root.contains(u"新闻")) {
        const QJsonObject news = 对象(root[u"新闻"]);
        const QJsonValue list = news[u"条目"];
        if (!list.isArray() || list.toArray().size() != 早报状态::新闻条数)
            throw 损坏{};
        新闻记录 r;
        for (int i = 0; i < 早报状态::新闻条数; ++i) {
            const QJsonObject entry = 对象(list.toArray()[i]);
            r.条目[size_t(i)] = {文字(entry[u"标题"]), 文字(entry[u"链接"])};
        }
        r.时间 = 时间(news[u"时间"]);
        c.新闻 = r;
    }
    if (root.contains(u"天气")) {
        const QJsonObject cities = 对象(root[u"天气"]);
        for (auto it = cities.begin(); it != cities.end(); ++it) {
            const QJsonObject city = 对象(*it);
            if (it.key().isEmpty())
                throw 损坏{};
            c.天气.insert(it.key(), {文字(city[u"城市"]), 读字段(对象(city[u"字段"]), version), 时间(city[u"时间"])});
        }
    }
    if (root.contains(u"一言")) {
        const QJsonObject saying = 对象(root[u"一言"]);
        c.一言 = 一言记录{文字(saying[u"文本"]), 时间(saying[u"时间"])};
    }
    return c;
}

// Every text at its cap, each character six bytes (\u00XX), and a
// generous allowance for the names, times, quotes and indents around them:
// a real file is a few kilobytes.
constexpr qint64 最大正文字节 =
    6
    * (qint64(早报状态::新闻条数) * (上限::标题 + 上限::链接)
       + qint64(天气城市数) * (上限::城市 + 上限::城市编码 + qint64(天气页::项数 + 1) * 上限::天气值) + 上限::一言);
static_assert(最大正文字节 + (64 << 10) <= 文件上限, "the caps must keep the kept file readable");
// One run's fresh weather is never cut: the main city and each of more_cities.
static_assert(天气城市数 >= 1 + 平台::最多城市, "a run's fresh cities must all be kept");

// Cuts 文本 to 上限 characters, never inside a surrogate pair. Returns
// whether it was longer.
bool 截到(QString &文本, int 上限)
{
    if (文本.size() <= 上限)
        return false;
    qsizetype keep = 上限;
    if (文本.at(keep - 1).isHighSurrogate())
        --keep;
    文本.truncate(keep);
    return true;
}

QString 只记下前(const QString &什么, int 上限)
{
    return QStringLiteral("%1过长，上次数据只记下前 %2 字").arg(什么).arg(上限);
}

QString 未记下(const QString &什么)
{
    return QStringLiteral("%1过长，上次数据未记下").arg(什么);
}

} // namespace

QString 文件路径(const QString &数据夹)
{
    return 平台::数据文件(QStringLiteral("上次数据.json"), 数据夹);
}

QByteArray 编码(const 内容 &原数据)
{
    // Whoever made them: what is written reads back.
    内容 数据 = 原数据;
    限制长度(数据);
    QJsonObject root;
    root.insert(QStringLiteral("格式"), 格式);
    if (数据.新闻) {
        QJsonArray list;
        for (const 新闻条目 &entry : 数据.新闻->条目)
            list.append(QJsonObject{{QStringLiteral("标题"), entry.标题}, {QStringLiteral("链接"), entry.链接}});
        root.insert(QStringLiteral("新闻"),
                    QJsonObject{{QStringLiteral("时间"), 时间文字(数据.新闻->时间)}, {QStringLiteral("条目"), list}});
    }
    if (!数据.天气.isEmpty()) {
        QJsonObject cities;
        for (auto it = 数据.天气.begin(); it != 数据.天气.end(); ++it)
            cities.insert(it.key(), QJsonObject{{QStringLiteral("城市"), it->城市},
                                                {QStringLiteral("时间"), 时间文字(it->时间)},
                                                {QStringLiteral("字段"), 字段对象(it->字段)}});
        root.insert(QStringLiteral("天气"), cities);
    }
    if (数据.一言)
        root.insert(QStringLiteral("一言"), QJsonObject{{QStringLiteral("时间"), 时间文字(数据.一言->时间)},
                                                        {QStringLiteral("文本"), 数据.一言->文本}});
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<内容> 解码(const QByteArray &字节)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(字节, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        return 读内容(document.object());
    } catch (const 损坏 &) {
        return std::nullopt;
    }
}

内容 读取(const QString &数据夹)
{
    try {
        return 解码(平台::读取文件(文件路径(数据夹), 文件上限)).value_or(内容{});
    } catch (const morvane::Failure &) {
        return {}; // none yet, or nothing we can read: as if there were none
    }
}

void 写入(const 内容 &数据, const QString &数据夹)
{
    const QByteArray bytes = 编码(数据);
    // More cities than a merge keeps: a file that would not read back would
    // lose all of them, so the old one stays.
    if (bytes.size() > 文件上限)
        throw morvane::Failure(
            QStringLiteral("本次数据未记下：%1 会超过 1 MiB").arg(QDir::toNativeSeparators(文件路径(数据夹))));
    平台::原子写入(文件路径(数据夹), bytes);
}

QStringList 限制长度(内容 &数据)
{
    QStringList said;
    if (数据.新闻) {
        for (int i = 0; i < 早报状态::新闻条数; ++i) {
            新闻条目 &entry = 数据.新闻->条目[size_t(i)];
            if (截到(entry.标题, 上限::标题))
                said << 只记下前(QStringLiteral("第 %1 条新闻标题").arg(i + 1), 上限::标题);
            if (entry.链接.size() > 上限::链接) {
                entry.链接.clear(); // a link cut short leads elsewhere
                said << 未记下(QStringLiteral("第 %1 条新闻链接").arg(i + 1));
            }
        }
    }
    数据.天气.removeIf([&](QMap<QString, 天气记录>::iterator city) {
        if (截到(city->城市, 上限::城市))
            said << 只记下前(QStringLiteral("天气城市名"), 上限::城市);
        if (city.key().size() > 上限::城市编码) {
            said << 未记下(QStringLiteral("%1的城市编码").arg(city->城市));
            return true;
        }
        for (int i = 0; i < 天气页::项数; ++i) {
            std::optional<QString> &value = 天气页::按序字段(city->字段, i);
            if (value && 截到(*value, 上限::天气值))
                said << 只记下前(QStringLiteral("%1的天气值 %2 ").arg(city->城市, 天气页::字段名(i)), 上限::天气值);
        }
        if (city->字段.updatetime && city->字段.updatetime->size() > 上限::天气值) {
            city->字段.updatetime.reset();
            said << 未记下(QStringLiteral("%1的天气更新时间").arg(city->城市));
        }
        return false;
    });
    if (数据.一言 && 截到(数据.一言->文本, 上限::一言))
        said << 只记下前(QStringLiteral("每日一言"), 上限::一言);
    return said;
}

bool 有年龄(const QDateTime &时间, const QDateTime &现在)
{
    return 时间.isValid() && 现在.isValid() && 现在.secsTo(时间) <= 时钟误差秒;
}

bool 未过期(const QDateTime &时间, int 保留天数, const QDateTime &现在)
{
    return 保留天数 > 0 && 有年龄(时间, 现在) && 时间.secsTo(现在) <= qint64(保留天数) * 24 * 3600;
}

内容 可显示部分(内容 数据, const QDateTime &现在)
{
    if (数据.新闻 && !有年龄(数据.新闻->时间, 现在))
        数据.新闻.reset();
    数据.天气.removeIf([&](QMap<QString, 天气记录>::iterator city) { return !有年龄(city->时间, 现在); });
    if (数据.一言 && !有年龄(数据.一言->时间, 现在))
        数据.一言.reset();
    return 数据;
}

bool 并入(内容 &数据, const 早报状态 &状态, int 保留天数, const QDateTime &现在, QStringList *截短)
{
    const 内容 before = 数据;
    const auto fresh = [](const 数据来历 &来历) { return 来历.类 == 数据来历::类别::新鲜 && 来历.时间.isValid(); };
    const bool headlines =
        std::any_of(状态.新闻.begin(), 状态.新闻.end(), [](const 新闻条目 &e) { return !e.标题.isEmpty(); });
    if (fresh(状态.新闻来历) && headlines)
        数据.新闻 = 新闻记录{状态.新闻, 状态.新闻来历.时间};

    // The main city's weather and each of more_cities', each under its own
    // code; the main city's last, so it wins when one is both.
    QStringList freshCodes;
    const auto keep = [&](const QString &code, const QString &city, const 天气页::天气字段 &fields,
                          const 数据来历 &origin) {
        if (!fresh(origin) || code.isEmpty())
            return;
        if (!freshCodes.contains(code))
            freshCodes << code;
        数据.天气.insert(code, {city, fields, origin.时间});
    };
    for (const 早报状态::城市天气 &city : 状态.更多城市)
        keep(city.编码, city.城市, city.天气, city.来历);
    keep(状态.天气编码, 状态.天气城市, 状态.天气, 状态.天气来历);
    // What can no longer be shown goes first: too old, or of a time ahead
    // of the clock, which would otherwise count as the newest for ever.
    数据.天气.removeIf([&](QMap<QString, 天气记录>::iterator entry) {
        return !freshCodes.contains(entry.key()) && !未过期(entry->时间, 保留天数, 现在);
    });
    while (数据.天气.size() > 天气城市数) {
        auto oldest = 数据.天气.end();
        for (auto it = 数据.天气.begin(); it != 数据.天气.end(); ++it)
            if (!freshCodes.contains(it.key()) && (oldest == 数据.天气.end() || it->时间 < oldest->时间))
                oldest = it;
        if (oldest == 数据.天气.end())
            break; // all fresh: never more than the main city and more_cities' cap
        数据.天气.erase(oldest);
    }

    if (fresh(状态.一言来历))
        数据.一言 = 一言记录{状态.每日一言, 状态.一言来历.时间};
    const QStringList cut = 限制长度(数据);
    if (截短)
        *截短 << cut;
    return !(数据 == before);
}

QString 截至说明(const QDateTime &时间, const QDateTime &现在)
{
    // Written as the report's line 1 writes it.
    return QStringLiteral("数据截至 ") + 生成早报::时刻文字(时间, 现在);
}

} // namespace 上次数据
