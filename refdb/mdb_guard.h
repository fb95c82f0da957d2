#pragma once

// Keeps libmdb away from files it cannot read safely. libmdb believes the
// counts and offsets in a file: on a damaged file it can spin for minutes
// (seen with flipped bytes in the catalog's property blocks) or read past its
// buffers. So a file is first checked cheaply here, then read once in full by
// a separate process (morvane-mdbcheck) under a time limit; only content that
// passed is opened in this process, and from a copy of this process's own,
// so the bytes libmdb reads are the bytes that were checked. The header
// check is in mdb_guard.cpp, the checker and its kept verdicts in
// mdb_check.cpp.

#include "platform/datafolder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace mdb {
class Database;
}
namespace 平台::本机 {
class 私有副本;
}

namespace 数据库检查 {

inline constexpr int 页大小 = 4096;
// The most a database file may have: as much as a download may bring.
inline constexpr qint64 文件上限 = qint64(64) << 20;

// What is wrong with the start of a file of this size for a Jet 4 database,
// or nothing.
std::optional<QString> 文件头问题(QByteArrayView 首页, qint64 文件大小);

// A database's content that passed the check, held where nothing can change
// it: what 打开 reads is what the checker read, whatever happens to the file
// meanwhile.
class 已检查库
{
public:
    已检查库(std::shared_ptr<const 平台::本机::私有副本> 副本, QString 名称);
    // The database, called by its file's name in messages.
    mdb::Database 打开() const;

private:
    std::shared_ptr<const 平台::本机::私有副本> m_副本;
    QString m_名称;
};

// The file's content unless something is wrong with it: a failure with a
// clear message unless it is a database whose table has these columns and
// whose rows can all be read. The header is checked on every call; the
// checker program runs only for content it has not passed before. Passed
// checks are remembered by the content's hash (BLAKE2b-256), table and
// columns, for the run and in the data folder 数据夹 (记录文件路径) for later runs,
// so the same bytes under another name (a download once it has its name)
// are not checked again, and changed bytes always are.
已检查库 确认可读(const QString &路径, const QString &表, const QStringList &列,
                  const QString &数据夹 = 平台::数据文件夹());

// The same for content in memory (a download before it is kept), called
// 名称 in messages.
已检查库 确认内容可读(const QByteArray &内容, const QString &名称, const QString &表, const QStringList &列,
                      const QString &数据夹);

// The kept verdicts: one small file in the data folder, written in one step;
// one that is damaged or unreadable counts as empty and is written anew.
QString 记录文件路径(const QString &数据夹 = 平台::数据文件夹());

// Forgets what 确认可读 remembered, in memory and in the data folder.
void 忘记(const QString &数据夹 = 平台::数据文件夹());

// Where the checking program is; empty when it cannot be found. It is looked
// for only relative to the program's own file (see the README's install
// layout): in its libexec folder, then beside it. MORVANE_MDBCHECK names
// another one (for tests).
QString 检查程序();

} // namespace 数据库检查
