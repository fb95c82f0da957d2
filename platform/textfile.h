#pragma once

#include "codepage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace 平台 {

// Every line followed by CR LF, in the code page; no byte-order mark.
编码结果 编码文本行(const QStringList &行, const 代码页 &页);

// The first line of a text file's bytes, up to the first CR or LF (or the end).
QString 首行(QByteArrayView 字节, const 代码页 &页);

// Replaces the file in one step: either the old content stays or the new one is
// complete. Creates the data folder when the file lies in it. A failure names
// the file.
void 原子写入(const QString &路径, const QByteArray &字节);

// The whole file; a failure if it cannot be opened or read.
QByteArray 读取文件(const QString &路径);

} // namespace 平台
