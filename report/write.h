#pragma once

#include "compose.h"

#include "platform/codepage.h"

#include <QDate>

namespace 生成早报 {

// The report file in the data folder.
QString 早报路径();

// Writes the lines to a file in one step: the old file stays if that fails,
// and a failure names the file. Missing folders on the way are created.
void 写出(const QStringList &行, const QString &路径, const 平台::代码页 &页 = 平台::代码页::系统());

// Writes the lines to the report file (写出) and then opens it with the
// program 查看器. A failure says which of the two went wrong; after a failed
// write no viewer is started.
void 写出并打开(const QStringList &行, const QString &查看器, const 平台::代码页 &页 = 平台::代码页::系统());

// Today's date as the user's regional short date format writes it.
QString 今天();

// Makes 今天 use this date instead of the clock (tests need a fixed one); an
// invalid date goes back to the clock.
void 设定今天(const QDate &日期);

} // namespace 生成早报
