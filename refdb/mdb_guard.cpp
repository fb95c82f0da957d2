#include "mdb_guard.h"

#include "platform/failure.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTimer>

using morvane::Failure;

namespace 数据库检查 {

namespace {

constexpr int 时限毫秒 = 30000;

QHash<QString, QString> &已确认()
{
    static QHash<QString, QString> passed; // path -> size and time it had
    return passed;
}

QString 指纹(const QFileInfo &info)
{
    return QString::number(info.size()) + QLatin1Char('@')
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

std::optional<QString> 文件头问题(QByteArrayView 首页, qint64 文件大小)
{
    if (文件大小 == 0)
        return QStringLiteral("文件是空的");
    if (文件大小 < 3 * 页大小 || 首页.size() < 0x20)
        return QStringLiteral("文件太短，不完整");
    if (文件大小 % 页大小 != 0)
        return QStringLiteral("文件长度不对，可能没有下载完整");
    const auto b = [&](int i) { return static_cast<unsigned char>(首页[i]); };
    const QByteArrayView engine = 首页.sliced(4, 15);
    if (b(0) != 0 || b(1) != 1 || b(2) != 0 || b(3) != 0
        || (engine != "Standard Jet DB" && engine != "Standard ACE DB"))
        return QStringLiteral("不是 Access 数据库");
    if (b(0x14) == 0)
        return QStringLiteral("是旧版 Access 数据库（Jet 3），无法读取");
    return std::nullopt;
}

#ifndef MORVANE_MDBCHECK_INSTALL_RELATIVE_DIR
#define MORVANE_MDBCHECK_INSTALL_RELATIVE_DIR "../libexec/morvane"
#endif

QString 检查程序()
{
    const QString name = QStringLiteral("morvane-mdbcheck");
    const QString override = qEnvironmentVariable("MORVANE_MDBCHECK");
    if (!override.isEmpty())
        return override;
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString dir = QCoreApplication::applicationDirPath();
        candidates << dir + QLatin1Char('/') + name
                   << dir + QStringLiteral("/" MORVANE_MDBCHECK_INSTALL_RELATIVE_DIR "/") + name;
    }
#ifdef MORVANE_MDBCHECK_BUILD_PATH
    candidates << QStringLiteral(MORVANE_MDBCHECK_BUILD_PATH);
#endif
    for (const QString &c : std::as_const(candidates)) {
#ifdef Q_OS_WIN
        const QString file = c + QStringLiteral(".exe");
#else
        const QString &file = c;
#endif
        if (QFileInfo(file).isExecutable())
            return QDir::cleanPath(file);
    }
    return {};
}

void 确认可读(const QString &路径, const QString &表, const QStringList &列)
{
    const QFileInfo info(路径);
    const QString shown = info.fileName();
    if (!info.isFile()) // neither libmdb nor the check may open a pipe or a device
        throw Failure((info.exists() ? QStringLiteral("数据库文件 %1 不是普通文件")
                                     : QStringLiteral("数据库文件 %1 不存在")).arg(shown));
    const QString key = info.absoluteFilePath() + QLatin1Char('|') + 表 + QLatin1Char('|') + 列.join(QLatin1Char(','));
    if (已确认().value(key) == 指纹(info))
        return;

    QFile file(路径);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("无法读取数据库文件 %1").arg(shown));
    if (auto problem = 文件头问题(file.read(页大小), file.size()))
        throw Failure(QStringLiteral("数据库文件 %1 %2").arg(shown, *problem));
    file.close();

    const QString program = 检查程序();
    if (program.isEmpty())
        throw Failure(QStringLiteral("找不到数据库检查程序 morvane-mdbcheck"));
    QProcess check;
    check.setProgram(program);
    check.setArguments(QStringList{路径, 表} + 列);
    check.setProcessChannelMode(QProcess::SeparateChannels);

    // Wait without freezing the window's painting, and without user input.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&check, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&check, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        check.kill();
    });
    check.start();
    limit.start(时限毫秒);
    if (check.state() != QProcess::NotRunning || check.error() != QProcess::FailedToStart)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (check.state() != QProcess::NotRunning)
        check.waitForFinished(5000);

    if (check.error() == QProcess::FailedToStart)
        throw Failure(QStringLiteral("无法启动数据库检查程序"));
    if (timedOut)
        throw Failure(QStringLiteral("数据库文件 %1 已损坏（读取超时）").arg(shown));
    if (check.exitStatus() != QProcess::NormalExit)
        throw Failure(QStringLiteral("数据库文件 %1 已损坏").arg(shown));
    if (check.exitCode() != 0) {
        const QString why = QString::fromUtf8(check.readAllStandardOutput()).trimmed();
        throw Failure(why.isEmpty() ? QStringLiteral("数据库文件 %1 无法读取").arg(shown) : why);
    }
    已确认().insert(key, 指纹(info));
}

void 忘记()
{
    已确认().clear();
}

} // namespace 数据库检查
