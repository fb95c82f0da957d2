#pragma once

// Makes sure a reference database is in the data folder: downloaded from the
// file host on first use, or copied from the program's own copy when no file
// host is set. A file is kept only once it has been checked as a database
// with the expected table and columns; anything else leaves no file, and the
// next call tries again. An existing file is never replaced.

#include "platform/datafolder.h"
#include "sources/fetch.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace 数据库准备 {

struct 库
{
    QString 文件名; // 名言警句.mdb
    QString 表;     // 名言表
    QStringList 列; // columns the program reads
};

extern const 库 城市代码库;
extern const 库 名言库;

// "https://" + files_host + "/dorn/" + the percent-encoded file name; an
// empty URL when no file host is set or it is not a plain host[:port].
QUrl 下载地址(const 库 &数据库, const QString &files_host);

// Where the databases are, and where missing ones come from: files_host
// through 获取, or the program's own copies when files_host is empty.
struct 下载来源
{
    QString files_host;
    页面获取::获取函数 获取;
    qint64 上限 = 0;                     // the most bytes a download may have; 0 takes none
    QString 数据夹 = 平台::数据文件夹(); // the folder the databases are kept in
};

// Never fails. Returns why the file could not be provided (empty when it is
// there), for the status line of whoever then finds it missing.
QString 准备数据库(const QString &文件路径, const 库 &数据库, const 下载来源 &来源);

} // namespace 数据库准备
