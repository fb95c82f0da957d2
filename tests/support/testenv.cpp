#include "testenv.h"

#include "platform/failure.h"
#include "platform/settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace 测试 {

namespace {
std::unique_ptr<QTemporaryDir> &根()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

void 隔离数据目录()
{
    auto &dir = 根();
    dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid())
        qFatal("cannot make a temporary folder");
    const QByteArray home = QFile::encodeName(dir->path() + QStringLiteral("/home"));
    const QByteArray data = QFile::encodeName(dir->path() + QStringLiteral("/home/.local/share"));
    QDir().mkpath(QString::fromLocal8Bit(data));
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", data);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir->path()));
    // A test program finds no checker beside itself (the program looks only
    // relative to its own file); the build's, unless the run names another.
    if (qEnvironmentVariableIsEmpty("MORVANE_MDBCHECK"))
        qputenv("MORVANE_MDBCHECK", MORVANE_TEST_MDBCHECK);
}

QString 临时主目录()
{
    return QString::fromLocal8Bit(qgetenv("HOME"));
}

QString 未设置来源(const QString &来源)
{
    return QStringLiteral("未设置%1来源：按 Ctrl+, 设置（或编辑 %2）")
        .arg(来源, QDir::toNativeSeparators(平台::设置::文件路径()));
}

void 清空数据文件夹()
{
    QDir(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Tovrik")).removeRecursively();
}

QString 源文件(const QString &相对路径)
{
    return QString::fromLocal8Bit(qgetenv("MORVANE_SOURCE_DIR")) + QLatin1Char('/') + 相对路径;
}

QString 构建文件(const QString &相对路径)
{
    return QString::fromLocal8Bit(qgetenv("MORVANE_BINARY_DIR")) + QLatin1Char('/') + 相对路径;
}

QString 常见形状演示目录()
{
    static QTemporaryDir root;
    static const bool made = [] {
        const QString demo = 构建文件(QStringLiteral("demo"));
        for (QDirIterator it(demo, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            const QString target = root.path() + file.mid(demo.size());
            QDir().mkpath(QFileInfo(target).absolutePath());
            if (!QFile::copy(file, target))
                qFatal("cannot copy %s", qPrintable(file));
        }
        const QString page = root.path() + QStringLiteral("/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html");
        QFile::remove(page);
        if (!QFile::copy(源文件(QString::fromLatin1(常见新闻页)), page))
            qFatal("cannot copy %s", 常见新闻页);
        return true;
    }();
    Q_UNUSED(made);
    return root.path();
}

QString 安装假查看器()
{
    const QString bin = 临时主目录() + QStringLiteral("/bin");
    const QString log = 临时主目录() + QStringLiteral("/viewer.log");
    写入(bin + QStringLiteral("/xdg-open"),
         "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + log.toLocal8Bit() + "'\n");
    QFile::setPermissions(bin + QStringLiteral("/xdg-open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", bin.toLocal8Bit() + ':' + qgetenv("PATH"));
    return log;
}

QStringList 运行结果::错误行() const
{
    QStringList lines = QString::fromUtf8(错误).split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

运行结果 运行程序(const QString &程序, const QStringList &参数, const QString &目录, const QProcessEnvironment &环境,
                  int 毫秒, const std::function<void()> &子进程准备)
{
    QProcess p;
    p.setProcessEnvironment(环境);
    if (!目录.isEmpty())
        p.setWorkingDirectory(目录);
    if (子进程准备)
        p.setChildProcessModifier(子进程准备);
    p.start(程序, 参数);
    运行结果 r;
    if (!p.waitForFinished(毫秒)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    if (p.exitStatus() == QProcess::NormalExit)
        r.退出码 = p.exitCode();
    r.输出 = p.readAllStandardOutput();
    r.错误 = p.readAllStandardError();
    return r;
}

QByteArray 读取(const QString &路径)
{
    QFile f(路径);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void 写入(const QString &路径, const QByteArray &字节)
{
    QDir().mkpath(QFileInfo(路径).absolutePath());
    QFile f(路径);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(字节) != 字节.size())
        qFatal("cannot write a test file");
}

bool 造特殊文件(const QString &路径, const QString &种类)
{
    const QByteArray path = QFile::encodeName(路径);
    if (种类 == u"pipe")
        return ::mkfifo(path.constData(), 0644) == 0;
    if (种类 == u"device")
        return ::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (种类 == u"folder")
        return QDir().mkpath(路径);
    if (种类 == u"link to /dev/zero")
        return QFile::link(QStringLiteral("/dev/zero"), 路径);
    if (种类 != u"socket")
        qFatal("no such kind of file to make: %s", qPrintable(种类));
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return made;
}

QString 文件种类(const QString &路径)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(路径).constData(), &st) != 0)
        return {};
    switch (st.st_mode & S_IFMT) {
    case S_IFREG:
        return QStringLiteral("file");
    case S_IFDIR:
        return QStringLiteral("folder");
    case S_IFLNK:
        return QStringLiteral("link");
    case S_IFIFO:
        return QStringLiteral("pipe");
    case S_IFCHR:
        return QStringLiteral("device");
    case S_IFSOCK:
        return QStringLiteral("socket");
    default:
        return QStringLiteral("other");
    }
}

std::optional<QString> 失败消息(const std::function<void()> &调用)
{
    try {
        调用();
    } catch (const morvane::Failure &f) {
        return f.message();
    }
    return std::nullopt;
}

void 写入群(const QString &名称, const QList<std::pair<QString, QString>> &键值)
{
    QSettings ini(平台::设置::文件路径(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("chat.") + 名称);
    ini.remove(QString());
    for (const auto &[key, value] : 键值)
        ini.setValue(key, value);
    ini.endGroup();
    ini.sync();
    QCOMPARE_EQ(ini.status(), QSettings::NoError);
}

QString 字段(const QByteArray &正文, const QString &路径)
{
    QJsonValue v = QJsonDocument::fromJson(正文).object();
    for (const QString &part : 路径.split(u'/'))
        v = v.isArray() ? v.toArray().at(part.toInt()) : v.toObject().value(part);
    if (v.isString())
        return v.toString();
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace 测试
