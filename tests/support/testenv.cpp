#include "testenv.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <memory>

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
}

QString 临时主目录()
{
    return QString::fromLocal8Bit(qgetenv("HOME"));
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

} // namespace 测试
