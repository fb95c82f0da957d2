#include "lookup.h"

#include "platform/datafolder.h"
#include "platform/failure.h"
#include "refdb/mdb_guard.h"
#include "refdb/provision.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <mutex>
#include <QDateTime>

#include <bit>
#include <cmath>
#include <limits>

using morvane::Failure;

namespace {

// libmdb is read by one thread at a time: the sources of a start run at
// once, and the weather's lookup and the saying may meet.
std::mutex &读库锁()
{
    static std::mutex lock;
    return lock;
}

} // namespace

namespace 连接数据库 {

namespace {
const QString 城市列 = QStringLiteral("城市");

bool 拉丁字母(char32_t c)
{
    return QChar::script(c) == QChar::Script_Latin && QChar::isLetter(c);
}
} // namespace

bool 文本相等(QStringView a, QStringView b)
{
    auto ia = a.begin(), ib = b.begin();
    const auto next = [](QStringView::const_iterator &it, QStringView::const_iterator end) -> char32_t {
        const char16_t hi = it->unicode();
        ++it;
        if (QChar::isHighSurrogate(hi) && it != end && QChar::isLowSurrogate(it->unicode())) {
            const char16_t lo = it->unicode();
            ++it;
            return QChar::surrogateToUcs4(hi, lo);
        }
        return hi;
    };
    while (ia != a.end() && ib != b.end()) {
        char32_t ca = next(ia, a.end());
        char32_t cb = next(ib, b.end());
        if (ca == cb)
            continue;
        if (!拉丁字母(ca) || !拉丁字母(cb) || QChar::toCaseFolded(ca) != QChar::toCaseFolded(cb))
            return false;
    }
    return ia == a.end() && ib == b.end();
}

std::optional<QVariantList> 首个匹配行(mdb::Table &城市代码表, const QString &城市名)
{
    return 首个匹配行(城市代码表, QStringList{城市名});
}

std::optional<QVariantList> 首个匹配行(mdb::Table &城市代码表, const QStringList &城市名)
{
    const int city = 城市代码表.requireColumn(城市列);
    const int columns = int(城市代码表.columnNames().size());
    std::optional<QVariantList> best;
    qsizetype bestName = 城市名.size(); // the index of the name that found it
    while (bestName > 0 && 城市代码表.next()) {
        const QVariant v = 城市代码表.value(city);
        if (v.isNull())
            continue;
        const QString text = v.toString();
        // Only a name before the one found so far can do better.
        for (qsizetype n = 0; n < bestName; ++n) {
            if (!文本相等(text, 城市名[n]))
                continue;
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row << 城市代码表.value(c);
            best = std::move(row);
            bestName = n;
            break;
        }
    }
    return best;
}

QString 城市代码库路径(const QString &数据夹)
{
    return 平台::数据文件(QStringLiteral("城市代码.mdb"), 数据夹);
}

记录集 打开记录集(const QStringList &城市名, const QString &数据夹)
{
    const 数据库检查::已检查库 checked =
        数据库检查::确认可读(城市代码库路径(数据夹), 数据库准备::城市代码库.表, 数据库准备::城市代码库.列, 数据夹);
    const std::lock_guard lock(读库锁());
    mdb::Database db = checked.打开();
    mdb::Table table = db.table(数据库准备::城市代码库.表);
    记录集 result;
    if (auto row = 首个匹配行(table, 城市名)) {
        result.有当前行 = true;
        result.字段 = std::move(*row);
    }
    return result;
}

} // namespace 连接数据库

namespace 城市编码 {

QString 查询结果::文本() const
{
    if (m_类 == 类别::无行)
        throw Failure(QStringLiteral("城市代码表中没有这个城市"));
    return m_值;
}

QString 编码文本(const QVariant &字段)
{
    if (字段.isNull())
        return {};
    if (字段.typeId() == QMetaType::Double) {
        const double d = 字段.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return 字段.toString();
}

QStringList 候选名称(const QString &城市名)
{
    QStringList names{城市名};
    const auto add = [&](const QString &name) {
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    };
    const QString trimmed = 城市名.trimmed();
    add(trimmed);
    if (trimmed.endsWith(u'市') || trimmed.endsWith(u'区') || trimmed.endsWith(u'县'))
        add(trimmed.chopped(1).trimmed());
    return names;
}

查询结果 查询城市编码(const QString &城市名, const 数据库准备::下载来源 &来源)
{
    const QString problem =
        数据库准备::准备数据库(连接数据库::城市代码库路径(来源.数据夹), 数据库准备::城市代码库, 来源);
    try {
        const 连接数据库::记录集 rs = 连接数据库::打开记录集(候选名称(城市名), 来源.数据夹);
        if (!rs.有当前行)
            return 查询结果::无行();
        if (rs.字段.size() < 2)
            return 查询结果::空(QStringLiteral("城市代码表没有编码列"));
        return 查询结果::编码(编码文本(rs.字段[1]));
    } catch (const Failure &failure) {
        return 查询结果::空(problem.isEmpty() ? failure.message() : problem);
    }
}

QStringList 城市名称(const QString &数据夹)
{
    const QString path = 连接数据库::城市代码库路径(数据夹);
    QStringList names;
    try {
        if (!QFileInfo::exists(path))
            return names;
        const 数据库检查::已检查库 checked =
            数据库检查::确认可读(path, 数据库准备::城市代码库.表, 数据库准备::城市代码库.列, 数据夹);
        const std::lock_guard lock(读库锁());
        mdb::Database db = checked.打开();
        mdb::Table table = db.table(数据库准备::城市代码库.表);
        const int city = table.requireColumn(连接数据库::城市列);
        QSet<QString> seen;
        while (table.next()) {
            const QString name = table.value(city).toString();
            if (!name.isEmpty() && !seen.contains(name)) {
                seen.insert(name);
                names << name;
            }
        }
    } catch (const Failure &) {
        return {};
    }
    return names;
}

} // namespace 城市编码

namespace 获取一言 {

namespace {

// A 64-bit finaliser with good avalanche: neighbouring inputs give unrelated outputs.
quint64 混合(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double 到单位区间(quint64 x)
{
    return double(x >> 11) * (1.0 / 9007199254740992.0); // top 53 bits over 2^53
}
} // namespace

double 随机键(qint64 实参)
{
    return 到单位区间(混合(quint64(实参)));
}

double 随机键(double 实参)
{
    if (实参 == std::floor(实参) && std::abs(实参) < 9.0e18)
        return 随机键(qint64(实参));
    return 到单位区间(混合(std::bit_cast<quint64>(实参) ^ 0xD1B54A32D192ED03ull));
}

int 抽取数字()
{
    QRandomGenerator generator(quint32(QDateTime::currentMSecsSinceEpoch())
                               ^ quint32(QDateTime::currentMSecsSinceEpoch() >> 32)
                               ^ QRandomGenerator::system()->generate());
    return int(generator.bounded(1, 10001));
}

std::optional<QString> 按数字选取(mdb::Table &名言表, int N)
{
    const int serial = 名言表.requireColumn(QStringLiteral("序号"));
    const int text = 名言表.requireColumn(QStringLiteral("名言"));
    std::optional<QString> best;
    double bestKey = 0;
    while (名言表.next()) {
        const QVariant s = 名言表.value(serial);
        double key;
        if (s.isNull())
            key = -std::numeric_limits<double>::infinity(); // a NULL key sorts first
        else if (s.typeId() == QMetaType::Int)
            key = 随机键(-qint64(N) * s.toInt());
        else if (s.typeId() == QMetaType::Double)
            key = 随机键(-double(N) * s.toDouble());
        else
            throw Failure(QStringLiteral("名言表的序号不是数字"));
        if (best && !(key < bestKey))
            continue; // ties go to the row that came first
        bestKey = key;
        best = 名言表.value(text).toString() + QLatin1Char(' ');
    }
    return best;
}

QString 名言库路径(const QString &数据夹)
{
    return 平台::数据文件(QStringLiteral("名言警句.mdb"), 数据夹);
}

QString 抽取(int N, const 数据库准备::下载来源 &来源)
{
    const QString path = 名言库路径(来源.数据夹);
    const QString problem = 数据库准备::准备数据库(path, 数据库准备::名言库, 来源);
    try {
        const 数据库检查::已检查库 checked =
            数据库检查::确认可读(path, 数据库准备::名言库.表, 数据库准备::名言库.列, 来源.数据夹);
        const std::lock_guard lock(读库锁());
        mdb::Database db = checked.打开();
        mdb::Table table = db.table(数据库准备::名言库.表);
        if (auto saying = 按数字选取(table, N))
            return *saying;
        throw Failure(QStringLiteral("名言表是空的"));
    } catch (const Failure &failure) {
        throw Failure(QStringLiteral("每日一言：") + (problem.isEmpty() ? failure.message() : problem));
    }
}

} // namespace 获取一言
