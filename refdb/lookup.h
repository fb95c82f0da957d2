#pragma once

// The city code lookup and the daily saying over the two reference databases.

#include "platform/datafolder.h"
#include "refdb/mdb_reader.h"
#include "refdb/provision.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>

#include <optional>

namespace 连接数据库 {

// Text equality as the database compares text: Latin letters ignore case,
// everything else must match exactly, blanks included.
bool 文本相等(QStringView a, QStringView b);

// The first row, in table order, whose 城市 equals the city name; its fields
// in definition order. Nothing when no row matches.
std::optional<QVariantList> 首个匹配行(mdb::Table &城市代码表, const QString &城市名);
// The same for the first of the names that any row has, in one pass: the
// first row for the first name, else the first row for the second, ...
std::optional<QVariantList> 首个匹配行(mdb::Table &城市代码表, const QStringList &城市名);

// Opens the selection on the city code database: the first row whose 城市
// equals the first of the names that any row has. A failure when the
// database cannot be read.
struct 记录集
{
    bool 有当前行 = false;
    QVariantList 字段; // of the current row, in definition order
};
记录集 打开记录集(const QStringList &城市名, const QString &数据夹);

QString 城市代码库路径(const QString &数据夹 = 平台::数据文件夹());

} // namespace 连接数据库

namespace 城市编码 {

// The three outcomes of a lookup. The code is read where it is used: reading
// the text of a "no row" result is a failure, as reading a field of an empty
// selection is.
class 查询结果
{
public:
    enum class 类别 { 编码, 空, 无行 };

    static 查询结果 编码(QString 值) { return {类别::编码, std::move(值), {}}; }
    static 查询结果 空(QString 原因) { return {类别::空, {}, std::move(原因)}; }
    static 查询结果 无行() { return {类别::无行, {}, {}}; }

    类别 类() const { return m_类; }
    // The code as text (empty for 空); a failure for 无行.
    QString 文本() const;
    // Why the result is empty, for the status line.
    const QString &原因() const { return m_原因; }

private:
    查询结果(类别 c, QString v, QString r) : m_类(c), m_值(std::move(v)), m_原因(std::move(r)) {}
    类别 m_类;
    QString m_值;
    QString m_原因;
};

// The names a city is looked up by, in this order, each different from
// those before it: as typed; without the blanks around it; and that without
// one trailing 市, 区 or 县 ("北京市" finds 北京, " 杭州 " finds 杭州).
QStringList 候选名称(const QString &城市名);

// Makes sure the database is there (from 来源 when it is missing), then
// looks the city up by its 候选名称: a row for the name as typed comes
// first. Never fails.
查询结果 查询城市编码(const QString &城市名, const 数据库准备::下载来源 &来源);

// The names of the city table in table order, each once, for completing
// what the user types. Reads only a database that is there already (it is
// never fetched for this); empty when there is none to read.
QStringList 城市名称(const QString &数据夹);

// The code field as text: NULL is the empty text, a number its plain digits.
QString 编码文本(const QVariant &字段);

} // namespace 城市编码

namespace 获取一言 {

// A number in [0, 1) that depends on the argument alone and scatters
// neighbouring arguments, standing in for the database's rnd of a negative
// argument.
double 随机键(qint64 实参);
double 随机键(double 实参);

// N, uniform in 1..10000, from a generator seeded anew from the clock.
int 抽取数字();

// The saying for N: the row of 名言表 whose key rnd(-N * 序号) is smallest
// (the first in table order on a tie), as 名言 + " ". Nothing for an empty
// table. A failure if 序号 is not a number.
std::optional<QString> 按数字选取(mdb::Table &名言表, int N);

QString 名言库路径(const QString &数据夹 = 平台::数据文件夹());

// Makes sure the sayings database is there (from 来源 when it is missing)
// and picks the saying for N. A failure when there is none to show (no
// database, an empty table).
QString 抽取(int N, const 数据库准备::下载来源 &来源);

} // namespace 获取一言
