#include "native.h"

#include "failure.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <cstdio>
#include <io.h>
#include <string>
#include <windows.h>

namespace 平台::本机 {

QString 数据文件夹路径()
{
    return QStringLiteral("C:/Tovrik/Morvane");
}

QString 默认查看器()
{
    return QStringLiteral("notepad");
}

bool 启动程序(const QString &程序, const QString &参数)
{
    QProcess process;
    process.setProgram(程序);
    process.setArguments({参数});
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_SHOWMINIMIZED; // minimized, with the focus
    });
    return process.startDetached();
}

void 准备无窗口运行()
{
    // The Windows platform needs no display of its own, so it stays. A window
    // program has no console: when started from one, write there, unless the
    // caller redirected the output.
    const bool noOut = !GetStdHandle(STD_OUTPUT_HANDLE);
    const bool noErr = !GetStdHandle(STD_ERROR_HANDLE);
    if ((noOut || noErr) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (noOut)
            (void)std::freopen("CONOUT$", "w", stdout);
        if (noErr)
            (void)std::freopen("CONOUT$", "w", stderr);
    }
}

QString 程序文件夹()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0)
            return {};
        if (n < path.size())
            return QFileInfo(QString::fromWCharArray(path.data(), int(n))).absolutePath();
        path.resize(path.size() * 2); // cut short: a longer path
    }
}

QStringList 程序参数(int argc, char *argv[])
{
    // The wide arguments once the application object has them.
    if (QCoreApplication::instance())
        return QCoreApplication::arguments();
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

打开结果 打开普通文件(QFile &文件)
{
    // Devices on Windows are names (NUL, CON), never files in a folder.
    const QFileInfo info(文件.fileName());
    if (info.exists() && !info.isFile())
        return 打开结果::不是普通文件;
    return 文件.open(QIODevice::ReadOnly) ? 打开结果::已打开 : 打开结果::失败;
}

std::span<const 错误说明> 写入错误说明()
{
    static constexpr 错误说明 常见[] = {
        {ERROR_DISK_FULL, u"写入出错，磁盘可能已满"},    {ERROR_HANDLE_DISK_FULL, u"写入出错，磁盘可能已满"},
        {ERROR_PATH_NOT_FOUND, u"路径中的文件夹不存在"}, {ERROR_SHARING_VIOLATION, u"文件正被另一个程序使用"},
        {ERROR_WRITE_PROTECT, u"磁盘有写保护"},          {ERROR_FILENAME_EXCED_RANGE, u"文件名太长"},
    };
    return 常见;
}

qintptr 锁定文件(const QString &路径, int 等待毫秒)
{
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(路径.utf16()), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    const QDeadlineTimer deadline(等待毫秒);
    for (;;) {
        OVERLAPPED at{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return qintptr(file);
        if (deadline.hasExpired())
            break;
        QThread::msleep(10);
    }
    CloseHandle(file);
    return -1;
}

void 解锁文件(qintptr 句柄)
{
    if (句柄 != -1)
        CloseHandle(HANDLE(句柄)); // closing lets go of the lock
}

bool 写到磁盘(int 文件描述符)
{
    return 文件描述符 >= 0 && _commit(文件描述符) == 0;
}

bool 仅限本人(int 文件描述符)
{
    // Windows has no mode bits: the file takes the folder's access list.
    return 文件描述符 >= 0;
}

std::unique_ptr<私有副本> 私有副本::制作(QByteArrayView 字节)
{
    // A temporary file of the user's own temporary folder, open for as long
    // as the copy lives; removed with it.
    auto file = std::make_unique<QTemporaryFile>();
    if (!file->open() || file->write(字节.data(), 字节.size()) != 字节.size() || !file->flush())
        return nullptr;
    std::unique_ptr<私有副本> copy(new 私有副本);
    copy->m_路径 = file->fileName();
    copy->m_文件 = std::move(file);
    return copy;
}

私有副本::~私有副本() = default;

void 私有副本::交给子进程() const {}

QByteArray 系统代码页名称()
{
    return {}; // the ANSI code page
}

编码结果 编码(const QByteArray &代码页名称, QStringView 文本)
{
    编码结果 result;
    if (!代码页名称.isEmpty()) {
        QStringEncoder encoder(代码页名称.constData());
        if (!encoder.isValid())
            throw morvane::Failure(QStringLiteral("不支持的字符集：") + QString::fromLatin1(代码页名称));
        result.字节 = encoder(文本);
        result.无损 = !encoder.hasError();
        return result;
    }
    if (文本.isEmpty())
        return result;
    const auto *wide = reinterpret_cast<const wchar_t *>(文本.utf16());
    const int n = int(文本.size());
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, n, nullptr, 0, "?", &usedDefault);
    result.字节.resize(size);
    WideCharToMultiByte(CP_ACP, 0, wide, n, result.字节.data(), size, "?", &usedDefault);
    result.无损 = !usedDefault;
    return result;
}

QString 解码(const QByteArray &代码页名称, QByteArrayView 字节)
{
    if (!代码页名称.isEmpty()) {
        QStringDecoder decoder(代码页名称.constData());
        if (!decoder.isValid())
            throw morvane::Failure(QStringLiteral("不支持的字符集：") + QString::fromLatin1(代码页名称));
        return decoder(字节);
    }
    QStringDecoder decoder(QStringDecoder::System);
    return decoder(字节);
}

} // namespace 平台::本机
