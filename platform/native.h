#pragma once

// The few things that differ between Windows and the other systems. Each has
// one implementation in native_win.cpp and one in native_unix.cpp.

#include "codepage.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>

namespace 平台::本机 {

// The data folder, without a closing separator.
QString 数据文件夹路径();

// The program that opens a report when the setting names none.
QString 默认查看器();

// Starts a program with one argument, not waited for and never through a
// shell. On Windows its window opens minimized with the focus.
bool 启动程序(const QString &程序, const QString &参数);

// Prepares a run that shows no window (the report for a scheduler, help,
// version), before the application object exists: needs no display where
// one may be missing, writes stdout and stderr where the caller can see
// them, and a reader of them that went away does not end the run.
void 准备无窗口运行();

// The folder of the running program file, found from the system (not from
// the arguments or the working directory); empty when the system does not
// say. Needs no application object.
QString 程序文件夹();

// The program's arguments, the program name first, decoded as the system
// gives them (the locale's code page; wide ones on Windows once the
// application object exists).
QStringList 程序参数(int argc, char *argv[]);

enum class 打开结果 { 已打开, 不是普通文件, 失败 };

// Opens the file (its fileName()) for reading only when it is a regular file,
// following symbolic links. Opening a pipe or a device never waits.
打开结果 打开普通文件(QFile &文件);

// The system's error codes of failed writes that are told in a few words of
// their own (a refused permission is not among them: the caller knows better
// whose it was).
struct 错误说明
{
    int 代码; // as qt_error_string takes it
    const char16_t *文字;
};
std::span<const 错误说明> 写入错误说明();

// Makes sure what was written to the open file is on the disk.
bool 写到磁盘(int 文件描述符);

// An exclusive lock on the file at the path (made when missing, left in
// place), waited for up to 等待毫秒: a handle that holds it until 解锁文件,
// or -1 when it was not taken. The system lets go of it when the process
// ends, however it ends.
qintptr 锁定文件(const QString &路径, int 等待毫秒);
void 解锁文件(qintptr 句柄);

// Makes the open file readable and writable by its owner alone (0600); on
// Windows it keeps the folder's permissions.
bool 仅限本人(int 文件描述符);

// A copy of some bytes that only this process holds: no other process can
// change it or put another file in its place, whatever happens to the file
// the bytes came from. Readable by 路径 in this process, and in a child
// started while it lives once 交给子进程 has run in the child (between fork
// and exec, as QProcess::setChildProcessModifier runs it). Gone with the
// object, once nothing has it open any more.
class 私有副本
{
public:
    // Nothing when it cannot be made (no memory, no temporary folder).
    static std::unique_ptr<私有副本> 制作(QByteArrayView 字节);
    ~私有副本();
    私有副本(const 私有副本 &) = delete;
    私有副本 &operator=(const 私有副本 &) = delete;

    const QString &路径() const { return m_路径; }
    // Only what may run between fork and exec.
    void 交给子进程() const;

private:
    私有副本() = default;
    int m_描述符 = -1;
    std::unique_ptr<QFile> m_文件;
    QString m_路径;
};

// Name of the locale's character set; empty means the Windows ANSI code page.
QByteArray 系统代码页名称();

编码结果 编码(const QByteArray &代码页名称, QStringView 文本);
QString 解码(const QByteArray &代码页名称, QByteArrayView 字节);

} // namespace 平台::本机
