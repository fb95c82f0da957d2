#pragma once

#include "compose.h"

#include "platform/codepage.h"
#include "platform/datafolder.h"

#include <QDate>

namespace 生成早报 {

// The report file in the data folder.
QString 早报路径(const QString &数据夹 = 平台::数据文件夹());

// Writes the lines to a file in one step: the old file stays if that fails,
// and a failure names the file. Missing folders on the way are created.
void 写出(const QStringList &行, const QString &路径, const 平台::代码页 &页 = 平台::代码页::系统());

// The date as the user's regional short date format writes it: the report's
// first line.
QString 日期文字(const QDate &日期);

} // namespace 生成早报
