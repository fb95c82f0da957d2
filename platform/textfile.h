#pragma once

#include "codepage.h"
#include "failure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace 平台 {

// Every line followed by CR LF, in the code page; no byte-order mark.
编码结果 编码文本行(const QStringList &行, const 代码页 &页);

// The first line of a text file's bytes, up to the first CR or LF (or the end).
QString 首行(QByteArrayView 字节, const 代码页 &页);

// Whether something other than a regular file is at the path (following a
// symbolic link): a folder, a device, a pipe or a socket. Reading one can wait
// for ever or never end, and replacing one takes it from whoever uses it.
bool 是特殊文件(const QString &路径);

// Who may read a file that 原子写入 makes new. A file that is there keeps
// its own permissions either way.
enum class 新文件权限 {
    按掩码, // as the umask says, like every other program's files
    仅本人, // the owner alone (a file that holds a secret)
};

// Replaces the file in one step: either the old content stays or the new one is
// complete. Missing folders on the way are created. A symbolic link stays and
// its target is replaced. A path that ends in a folder's name, or names a
// folder, device, pipe or socket, is refused before anything is made. A
// failure names the file and says why in a few words.
void 原子写入(const QString &路径, const QByteArray &字节, 新文件权限 权限 = 新文件权限::按掩码);

// A few words for the user on a failed write, from Qt's text for the
// system's error (QFileDevice::errorString, qt_error_string()); empty when
// it is none of the common ones.
QString 常见写入原因(const QString &系统说明);

// Reading a path that is not a regular file.
class 不是普通文件 : public morvane::Failure
{
public:
    using Failure::Failure;
};

// The file, or its first 上限 bytes (negative: all of it); a failure if it
// cannot be opened or read, 不是普通文件 for anything but a regular file.
QByteArray 读取文件(const QString &路径, qint64 上限 = -1);

} // namespace 平台
