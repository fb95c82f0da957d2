#include "native.h"

#include "failure.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/file.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace 平台::本机 {

namespace {

// Owns one iconv descriptor.
class 转换器
{
public:
    转换器(const char *到, const char *从) : m_cd(iconv_open(到, 从)) {}
    ~转换器()
    {
        if (ok())
            iconv_close(m_cd);
    }
    转换器(const 转换器 &) = delete;
    转换器 &operator=(const 转换器 &) = delete;

    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `in`. An input sequence the target cannot take, or an
    // invalid one, is skipped by `skip(bytes left)` bytes and `replacement`
    // goes to the output instead. Returns false if that happened.
    template<typename Skip>
    bool run(QByteArrayView in, QByteArray &out, QByteArrayView replacement, Skip skip)
    {
        bool lossless = true;
        char *inp = const_cast<char *>(in.data());
        size_t inLeft = size_t(in.size());
        out.resize(qsizetype(in.size()) * 2 + 16);
        size_t done = 0;
        auto room = [&](size_t need) {
            if (size_t(out.size()) - done < need)
                out.resize(qsizetype(done + need) * 2);
        };
        for (;;) {
            const bool flushing = inLeft == 0; // then only the shift state is written
            char *outp = out.data() + done;
            size_t outLeft = size_t(out.size()) - done;
            const size_t r =
                flushing ? iconv(m_cd, nullptr, nullptr, &outp, &outLeft) : iconv(m_cd, &inp, &inLeft, &outp, &outLeft);
            done = size_t(outp - out.data());
            if (r != size_t(-1)) {
                if (flushing)
                    break;
                continue;
            }
            if (errno == E2BIG) {
                room(size_t(out.size()) + 64);
                continue;
            }
            if (flushing)
                break;
            // EILSEQ, or EINVAL for a sequence cut short at the end
            lossless = false;
            const size_t n = std::min(skip(QByteArrayView(inp, qsizetype(inLeft))), inLeft);
            inp += n;
            inLeft -= n;
            room(size_t(replacement.size()));
            memcpy(out.data() + done, replacement.data(), size_t(replacement.size()));
            done += size_t(replacement.size());
        }
        out.resize(qsizetype(done));
        return lossless;
    }

private:
    iconv_t m_cd;
};

// Length of the UTF-8 sequence that starts `rest` (at least 1).
size_t utf8Length(QByteArrayView rest)
{
    const auto b = static_cast<unsigned char>(rest.front());
    size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return std::min(n, size_t(rest.size()));
}

QByteArray iconvName(const QByteArray &名称)
{
    return 名称.isEmpty() ? QByteArrayLiteral("UTF-8") : 名称;
}

} // namespace

QString 数据文件夹路径()
{
    // $XDG_DATA_HOME, or ~/.local/share when it is unset or, as the XDG
    // rules say, not an absolute path (it would depend on the current folder).
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base = QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Tovrik/Morvane"));
}

QString 默认查看器()
{
    return QStringLiteral("xdg-open");
}

bool 启动程序(const QString &程序, const QString &参数)
{
    return QProcess::startDetached(程序, {参数});
}

void 准备无窗口运行()
{
    // Such a run loads no window system at all, and stdout and stderr are
    // the caller's. A reader of them that has gone (`| head`, a closed log)
    // turns a write into an error we pass over, not a signal that ends the
    // run before the report is written.
    std::signal(SIGPIPE, SIG_IGN);
}

QString 程序文件夹()
{
    // Linux names the program file here, whatever argv[0] says.
    const QString file = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

QStringList 程序参数(int argc, char *argv[])
{
    // Qt reads arguments as UTF-8 whatever the locale says; under another
    // code page (zh_CN.GB18030) they come in that one.
    const QByteArray page = 系统代码页名称();
    const bool utf8 = page.compare("UTF-8", Qt::CaseInsensitive) == 0 || page.compare("UTF8", Qt::CaseInsensitive) == 0;
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << (utf8 ? QString::fromLocal8Bit(argv[i]) : 解码(page, QByteArrayView(argv[i])));
    return args;
}

打开结果 打开普通文件(QFile &文件)
{
    // O_NONBLOCK: opening a pipe would otherwise wait for a writer. It does
    // nothing to a regular file, the only kind read from here on.
    const int fd = ::open(QFile::encodeName(文件.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 打开结果::失败;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 打开结果::不是普通文件;
    }
    if (!文件.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return 打开结果::失败;
    }
    return 打开结果::已打开;
}

std::span<const 错误说明> 写入错误说明()
{
    static constexpr 错误说明 常见[] = {
        {ENOSPC, u"写入出错，磁盘可能已满"},
        {EDQUOT, u"写入出错，磁盘可能已满"},
        {ENOENT, u"路径中的文件夹不存在"},
        {ENOTDIR, u"路径中有一段不是文件夹"},
        {EROFS, u"文件系统是只读的"},
        {ENAMETOOLONG, u"文件名太长"},
        {ELOOP, u"符号链接绕成了圈"},
        {EFBIG, u"文件太大"},
        {EIO, u"磁盘读写出错"},
        {EPIPE, u"读取的一方已关闭"},
    };
    return 常见;
}

qintptr 锁定文件(const QString &路径, int 等待毫秒)
{
    const int fd = ::open(QFile::encodeName(路径).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    const QDeadlineTimer deadline(等待毫秒);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
            break;
        QThread::msleep(10);
    }
    ::close(fd);
    return -1;
}

void 解锁文件(qintptr 句柄)
{
    if (句柄 >= 0)
        ::close(int(句柄)); // closing lets go of the lock
}

bool 写到磁盘(int 文件描述符)
{
    return 文件描述符 >= 0 && ::fsync(文件描述符) == 0;
}

bool 仅限本人(int 文件描述符)
{
    return 文件描述符 >= 0 && ::fchmod(文件描述符, S_IRUSR | S_IWUSR) == 0;
}

std::unique_ptr<私有副本> 私有副本::制作(QByteArrayView 字节)
{
    // In memory, and sealed once written: not even this process can change
    // it then. Where the kernel or a sandbox has no such files, a file
    // without a name in the temporary folder, for the owner alone.
    int fd = ::memfd_create("morvane-copy", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    const bool sealable = fd >= 0;
    if (fd < 0)
        fd = ::open(QFile::encodeName(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<私有副本> copy(new 私有副本);
    copy->m_描述符 = fd;
    for (qsizetype done = 0; done < 字节.size();) {
        const ssize_t n = ::write(fd, 字节.data() + done, size_t(字节.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return nullptr;
        done += n;
    }
    if (sealable && ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        return nullptr;
    copy->m_路径 = QStringLiteral("/proc/self/fd/%1").arg(fd);
    return copy;
}

私有副本::~私有副本()
{
    if (m_描述符 >= 0)
        ::close(m_描述符);
}

void 私有副本::交给子进程() const
{
    // The child's own table of descriptors: this one stays open across its
    // exec there, under the same number, and nowhere else.
    ::fcntl(m_描述符, F_SETFD, 0);
}

QByteArray 系统代码页名称()
{
    // Qt switches a plain "C" locale to UTF-8 when the application starts;
    // before that (or in a tool without an application) ASCII would be
    // reported, and UTF-8 is what Qt assumes there too.
    QByteArray name(nl_langinfo(CODESET));
    if (name.isEmpty() || name == "ANSI_X3.4-1968" || name == "ASCII")
        return QByteArrayLiteral("UTF-8");
    return name;
}

编码结果 编码(const QByteArray &代码页名称, QStringView 文本)
{
    const QByteArray name = iconvName(代码页名称);
    转换器 cv(name.constData(), "UTF-8");
    if (!cv.ok())
        throw morvane::Failure(QStringLiteral("不支持的字符集：") + QString::fromLatin1(name));
    编码结果 result;
    result.无损 = cv.run(文本.toUtf8(), result.字节, "?", utf8Length);
    return result;
}

QString 解码(const QByteArray &代码页名称, QByteArrayView 字节)
{
    const QByteArray name = iconvName(代码页名称);
    转换器 cv("UTF-8", name.constData());
    if (!cv.ok())
        throw morvane::Failure(QStringLiteral("不支持的字符集：") + QString::fromLatin1(name));
    QByteArray utf8;
    cv.run(字节, utf8, "\xEF\xBF\xBD", [](QByteArrayView) { return size_t(1); });
    return QString::fromUtf8(utf8);
}

} // namespace 平台::本机
