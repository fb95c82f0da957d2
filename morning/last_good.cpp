// The kept file of the last good data.

#include "morning/last_good.h"

#include "platform/datafolder.h"
#include "platform/failure.h"
#include "platform/textfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <functional>

namespace 上次数据 {

namespace {

// A real file is a few kilobytes; anything near this is not ours.
constexpr qint64 文件上限 = 1 << 20;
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

} // namespace

QString 文件路径(const QString &数据夹)
{
    return 平台::数据文件(QStringLiteral("上次数据.json"), 数据夹);
}

QByteArray 编码(const 内容 &数据)
{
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
    平台::原子写入(文件路径(数据夹), 编码(数据));
}

bool 未过期(const QDateTime &时间, int 保留天数, const QDateTime &现在)
{
    return 时间.isValid() && 时间.secsTo(现在) <= qint64(保留天数) * 24 * 3600;
}

bool 并入(内容 &数据, const 早报状态 &状态, int 保留天数, const QDateTime &现在)
{
    const 内容 before = 数据;
    const auto fresh = [](const 数据来历 &来历) { return 来历.类 == 数据来历::类别::新鲜 && 来历.时间.isValid(); };
    const bool headlines =
        std::any_of(状态.新闻.begin(), 状态.新闻.end(), [](const 新闻条目 &e) { return !e.标题.isEmpty(); });
    if (fresh(状态.新闻来历) && headlines)
        数据.新闻 = 新闻记录{状态.新闻, 状态.新闻来历.时间};

    QString freshCode;
    if (fresh(状态.天气来历) && !状态.天气编码.isEmpty()) {
        freshCode = 状态.天气编码;
        数据.天气.insert(freshCode, {状态.天气城市, 状态.天气, 状态.天气来历.时间});
    }
    数据.天气.removeIf([&](QMap<QString, 天气记录>::iterator entry) {
        return entry.key() != freshCode && !未过期(entry->时间, 保留天数, 现在);
    });
    while (数据.天气.size() > 天气城市数) {
        const auto oldest = std::min_element(数据.天气.begin(), 数据.天气.end(),
                                             [](const 天气记录 &a, const 天气记录 &b) { return a.时间 < b.时间; });
        数据.天气.erase(oldest);
    }

    if (fresh(状态.一言来历))
        数据.一言 = 一言记录{状态.每日一言, 状态.一言来历.时间};
    return !(数据 == before);
}

QString 截至说明(const QDateTime &时间, const QDateTime &现在)
{
    const QString format =
        时间.date().year() == 现在.date().year() ? QStringLiteral("MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm");
    return QStringLiteral("数据截至 ") + QLocale::c().toString(时间, format);
}

} // namespace 上次数据
