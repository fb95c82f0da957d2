#include "native.h"

#include "failure.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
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
            const size_t r = flushing ? iconv(m_cd, nullptr, nullptr, &outp, &outLeft)
                                      : iconv(m_cd, &inp, &inLeft, &outp, &outLeft);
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
    // $XDG_DATA_HOME, or ~/.local/share when it is unset
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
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
    // Nothing to do: such a run loads no window system at all, and stdout
    // and stderr are the caller's.
}

bool 写到磁盘(int 文件描述符)
{
    return 文件描述符 >= 0 && ::fsync(文件描述符) == 0;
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
