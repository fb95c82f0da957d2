#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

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

QStringList 运行结果::错误行() const
{
    QStringList lines = QString::fromUtf8(错误).split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

运行结果 运行程序(const QString &程序, const QStringList &参数, const QString &目录, const QProcessEnvironment &环境)
{
    QProcess p;
    p.setProcessEnvironment(环境);
    if (!目录.isEmpty())
        p.setWorkingDirectory(目录);
    p.start(程序, 参数);
    运行结果 r;
    if (!p.waitForFinished(60000)) {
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

} // namespace 测试
