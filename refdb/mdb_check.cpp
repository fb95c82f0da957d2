// The full check of a database file by the checker program, and the verdicts
// kept so that a file is checked once, not on every run.

#include "mdb_guard.h"

#include "platform/datafolder.h"
#include "platform/failure.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using morvane::Failure;

namespace 数据库检查 {

namespace {

constexpr int 时限毫秒 = 30000;

// What tells a file's content apart without reading it: a write in place
// changes the change time even when size and modification time are set back
// afterwards (no call sets the change time), and another file under the same
// name has another number. Times to the nanosecond.
struct 指纹
{
    qint64 大小 = 0;
    qint64 修改 = 0;
    qint64 变更 = 0;
    quint64 节点 = 0;
    bool operator==(const 指纹 &) const = default;
};

std::optional<指纹> 文件指纹(QFile &file)
{
#ifdef Q_OS_WIN
    // Times in 100 ns steps; the file index is the file's number on its volume.
    const auto handle = HANDLE(_get_osfhandle(file.handle()));
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)
        || !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        return std::nullopt;
    return 指纹{qint64(quint64(info.nFileSizeHigh) << 32 | info.nFileSizeLow), basic.LastWriteTime.QuadPart * 100,
                basic.ChangeTime.QuadPart * 100, quint64(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
#else
    struct stat st;
    if (::fstat(file.handle(), &st) != 0)
        return std::nullopt;
#ifdef Q_OS_DARWIN
    const timespec m = st.st_mtimespec, c = st.st_ctimespec;
#else
    const timespec m = st.st_mtim, c = st.st_ctim;
#endif
    return 指纹{qint64(st.st_size), qint64(m.tv_sec) * 1000000000 + m.tv_nsec,
                qint64(c.tv_sec) * 1000000000 + c.tv_nsec, quint64(st.st_ino)};
#endif
}

// A passed check: which file, which table and columns, and the file as it was.
struct 结论
{
    QString 路径; // absolute
    QString 表;
    QStringList 列;
    指纹 文件;

    QString 键() const { return 路径 + QLatin1Char('|') + 表 + QLatin1Char('|') + 列.join(QLatin1Char(',')); }
};

QHash<QString, 指纹> &已确认()
{
    static QHash<QString, 指纹> passed; // 结论::键 -> the file as it was checked
    return passed;
}

// The kept verdicts, a small JSON file:
//   {"格式":1,"已检查":[{"路径":…,"表":…,"列":[…],"大小":"…","修改":"…","变更":"…","节点":"…"}]}
// Numbers are decimal strings, as nanoseconds do not fit a JSON number exactly.
constexpr int 记录格式 = 1;

QJsonObject 写成(const 结论 &v)
{
    return {{QStringLiteral("路径"), v.路径},
            {QStringLiteral("表"), v.表},
            {QStringLiteral("列"), QJsonArray::fromStringList(v.列)},
            {QStringLiteral("大小"), QString::number(v.文件.大小)},
            {QStringLiteral("修改"), QString::number(v.文件.修改)},
            {QStringLiteral("变更"), QString::number(v.文件.变更)},
            {QStringLiteral("节点"), QString::number(v.文件.节点)}};
}

std::optional<结论> 读成(const QJsonObject &o)
{
    结论 v;
    v.路径 = o.value(QStringLiteral("路径")).toString();
    v.表 = o.value(QStringLiteral("表")).toString();
    for (const QJsonValue c : o.value(QStringLiteral("列")).toArray())
        v.列 << c.toString();
    bool ok[4];
    v.文件.大小 = o.value(QStringLiteral("大小")).toString().toLongLong(&ok[0]);
    v.文件.修改 = o.value(QStringLiteral("修改")).toString().toLongLong(&ok[1]);
    v.文件.变更 = o.value(QStringLiteral("变更")).toString().toLongLong(&ok[2]);
    v.文件.节点 = o.value(QStringLiteral("节点")).toString().toULongLong(&ok[3]);
    if (v.路径.isEmpty() || v.表.isEmpty() || !(ok[0] && ok[1] && ok[2] && ok[3]))
        return std::nullopt;
    return v;
}

// The kept verdicts by key; none when the file is missing, unreadable or not
// in this form (it is then written anew with the next passed check).
QHash<QString, 结论> 读取记录()
{
    QHash<QString, 结论> kept;
    QFile file(记录文件路径());
    if (!file.open(QIODevice::ReadOnly))
        return kept;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(1 << 20));
    if (doc.object().value(QStringLiteral("格式")).toInt() != 记录格式)
        return kept;
    for (const QJsonValue entry : doc.object().value(QStringLiteral("已检查")).toArray()) {
        if (const auto v = 读成(entry.toObject()))
            kept.insert(v->键(), *v);
    }
    return kept;
}

// Adds a verdict to the kept ones, dropping those of files that are gone (a
// download is checked under a passing name). Not keeping it only costs
// another check next time, so a failed write is let go.
void 记下(const 结论 &v)
{
    QHash<QString, 结论> kept = 读取记录();
    kept.insert(v.键(), v);
    QJsonArray entries;
    for (const 结论 &k : std::as_const(kept)) {
        if (QFileInfo::exists(k.路径))
            entries.append(写成(k));
    }
    const QJsonObject root{{QStringLiteral("格式"), 记录格式}, {QStringLiteral("已检查"), entries}};
    try {
        平台::原子写入(记录文件路径(), QJsonDocument(root).toJson(QJsonDocument::Compact));
    } catch (const Failure &) {
    }
}

} // namespace

QString 记录文件路径()
{
    return 平台::数据文件(QStringLiteral(".数据库检查"));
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
        throw Failure(
            (info.exists() ? QStringLiteral("数据库文件 %1 不是普通文件") : QStringLiteral("数据库文件 %1 不存在"))
                .arg(shown));
    QFile file(路径);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("无法读取数据库文件 %1").arg(shown));
    // Taken before anything is read: a change from here on is a change to
    // the fingerprint, so it cannot slip in under this check's verdict.
    const std::optional<指纹> fingerprint = 文件指纹(file);
    if (auto problem = 文件头问题(file.read(页大小), file.size()))
        throw Failure(QStringLiteral("数据库文件 %1 %2").arg(shown, *problem));
    file.close();

    const 结论 verdict{info.absoluteFilePath(), 表, 列, fingerprint.value_or(指纹{})};
    const QString key = verdict.键();
    if (fingerprint) {
        if (const auto it = 已确认().constFind(key); it != 已确认().cend() && *it == *fingerprint)
            return;
        if (const auto kept = 读取记录().value(key); kept.路径 == verdict.路径 && kept.文件 == *fingerprint) {
            已确认().insert(key, *fingerprint);
            return;
        }
    }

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
    if (fingerprint) {
        已确认().insert(key, *fingerprint);
        记下(verdict);
    }
}

void 忘记()
{
    已确认().clear();
    QFile::remove(记录文件路径());
}

} // namespace 数据库检查
