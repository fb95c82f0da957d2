#pragma once

// Keeps libmdb away from files it cannot read safely. libmdb believes the
// counts and offsets in a file: on a damaged file it can spin for minutes
// (seen with flipped bytes in the catalog's property blocks) or read past its
// buffers. So a file is first checked cheaply here, then read once in full by
// a separate process (morvane-mdbcheck) under a time limit; only a file that
// passed is opened in this process. The header check is in mdb_guard.cpp, the
// checker and its kept verdicts in mdb_check.cpp.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace 数据库检查 {

inline constexpr int 页大小 = 4096;

// What is wrong with the start of a file of this size for a Jet 4 database,
// or nothing.
std::optional<QString> 文件头问题(QByteArrayView 首页, qint64 文件大小);

// A failure with a clear message unless the file is a database whose table has
// these columns and whose rows can all be read. The header is checked on every
// call; the checker program runs only for a file it has not passed before as it
// is now. Passed checks are remembered by path, table and columns with the
// file's size, modification and change times (ns) and file number, for the run
// and in the data folder (记录文件路径) for later runs.
void 确认可读(const QString &路径, const QString &表, const QStringList &列);

// The kept verdicts: one small file in the data folder, written in one step;
// one that is damaged or unreadable counts as empty and is written anew.
QString 记录文件路径();

// Forgets what 确认可读 remembered, in memory and in the data folder.
void 忘记();

// Where the checking program is; empty when it cannot be found.
QString 检查程序();

} // namespace 数据库检查
