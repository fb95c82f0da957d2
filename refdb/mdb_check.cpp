// The full check of a database's content by the checker program, and the
// verdicts kept so that the same content is checked once, not on every run.

#include "mdb_guard.h"

#include "platform/datafolder.h"
#include "platform/failure.h"
#include "platform/native.h"
#include "platform/textfile.h"
#include "refdb/mdb_reader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <mutex>

using morvane::Failure;

namespace 数据库检查 {

namespace {

constexpr int 时限毫秒 = 30000;

// Names the content: a change of any byte is another name. BLAKE2b rather
// than SHA-256: four times as fast here, as strong (bench/refdb measures it
// beside the check it saves).
constexpr auto 摘要算法 = QCryptographicHash::Blake2b_256;

// A passed check: which content, which table and columns.
struct 结论
{
    QByteArray 摘要;
    QString 表;
    QStringList 列;
    bool operator==(const 结论 &) const = default;
};

QList<结论> &已确认()
{
    static QList<结论> passed; // of this run
    return passed;
}

// The sources of a start run at once: one database's check at a time reads
// and changes the verdicts (the checker itself runs outside it).
std::mutex &结论锁()
{
    static std::mutex lock;
    return lock;
}

// The kept verdicts, a small JSON file, the latest first:
//   {"格式":2,"已检查":[{"内容":"<hash, hex>","表":…,"列":[…]}]}
// The file trusts the data folder, as 设置.ini does (whoever may write there
// names the program that opens the report); its verdicts name content, so a
// file changed in any way, times and number set back or not, is checked
// again.
constexpr int 记录格式 = 2;
// More than the two databases and their history need.
constexpr qsizetype 记录上限 = 32;

QList<结论> 读取记录(const QString &数据夹)
{
    QList<结论> kept;
    QByteArray text;
    try {
        text = 平台::读取文件(记录文件路径(数据夹), 1 << 20);
    } catch (const Failure &) {
        return kept;
    }
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    if (root.value(QStringLiteral("格式")).toInt() != 记录格式)
        return kept;
    for (const QJsonValue entry : root.value(QStringLiteral("已检查")).toArray()) {
        const QJsonObject o = entry.toObject();
        const QByteArray hex = o.value(QStringLiteral("内容")).toString().toLatin1();
        结论 v{QByteArray::fromHex(hex), o.value(QStringLiteral("表")).toString(), {}};
        for (const QJsonValue c : o.value(QStringLiteral("列")).toArray())
            v.列 << c.toString();
        // fromHex passes over what is no hex digit: the text must be the hash's own
        if (v.摘要.size() == QCryptographicHash::hashLength(摘要算法) && v.摘要.toHex() == hex && !v.表.isEmpty())
            kept << v;
    }
    return kept;
}

// Adds a verdict to the kept ones. Not keeping it only costs another check
// next time, so a failed write is let go.
void 记下(const 结论 &verdict, const QString &数据夹)
{
    QList<结论> kept = 读取记录(数据夹);
    kept.removeAll(verdict);
    kept.prepend(verdict);
    QJsonArray entries;
    for (const 结论 &v : std::as_const(kept).first(std::min(kept.size(), 记录上限)))
        entries.append(QJsonObject{{QStringLiteral("内容"), QString::fromLatin1(v.摘要.toHex())},
                                   {QStringLiteral("表"), v.表},
                                   {QStringLiteral("列"), QJsonArray::fromStringList(v.列)}});
    const QJsonObject root{{QStringLiteral("格式"), 记录格式}, {QStringLiteral("已检查"), entries}};
    try {
        平台::原子写入(记录文件路径(数据夹), QJsonDocument(root).toJson(QJsonDocument::Compact));
    } catch (const Failure &) {
    }
}

// Runs the checker on the copy; a failure says why it did not pass.
void 运行检查程序(const 平台::本机::私有副本 &副本, const QString &名称, const QString &表, const QStringList &列)
{
    const QString program = 检查程序();
    if (program.isEmpty())
        throw Failure(QStringLiteral("数据库文件 %1 无法检查：找不到检查程序 morvane-mdbcheck").arg(名称));
    QProcess check;
    check.setProgram(program);
    check.setArguments(QStringList{QStringLiteral("--name"), 名称, 副本.路径(), 表} + 列);
    check.setProcessChannelMode(QProcess::SeparateChannels);
#ifdef Q_OS_UNIX
    check.setChildProcessModifier([&副本] { 副本.交给子进程(); });
#endif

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
        throw Failure(QStringLiteral("数据库文件 %1 无法检查：检查程序无法启动").arg(名称));
    if (timedOut)
        throw Failure(QStringLiteral("数据库文件 %1 已损坏（读取超时）").arg(名称));
    if (check.exitStatus() != QProcess::NormalExit)
        throw Failure(QStringLiteral("数据库文件 %1 已损坏").arg(名称));
    if (check.exitCode() != 0) {
        const QString why = QString::fromUtf8(check.readAllStandardOutput()).trimmed();
        throw Failure(why.isEmpty() ? QStringLiteral("数据库文件 %1 无法读取").arg(名称) : why);
    }
}

} // namespace

已检查库::已检查库(std::shared_ptr<const 平台::本机::私有副本> 副本, QString 名称)
    : m_副本(std::move(副本)), m_名称(std::move(名称))
{
}

mdb::Database 已检查库::打开() const
{
    // libmdb opens the copy anew and keeps it open as long as it reads.
    return mdb::Database(m_副本->路径(), m_名称);
}

QString 记录文件路径(const QString &数据夹)
{
    return 平台::数据文件(QStringLiteral(".数据库检查"), 数据夹);
}

#ifndef MORVANE_MDBCHECK_INSTALL_RELATIVE_DIR
#define MORVANE_MDBCHECK_INSTALL_RELATIVE_DIR "../libexec/morvane"
#endif

QString 检查程序()
{
    if (const QString chosen = qEnvironmentVariable("MORVANE_MDBCHECK"); !chosen.isEmpty())
        return chosen;
    const QString dir = 平台::本机::程序文件夹();
    if (dir.isEmpty())
        return {};
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("morvane-mdbcheck.exe");
#else
    const QString name = QStringLiteral("morvane-mdbcheck");
#endif
    // The installed tree's private folder, then beside the program (the
    // build tree; Windows installs it there).
    for (const QString &place :
         {dir + QStringLiteral("/" MORVANE_MDBCHECK_INSTALL_RELATIVE_DIR "/") + name, dir + QLatin1Char('/') + name}) {
        const QFileInfo file(place);
        if (file.isFile() && file.isExecutable())
            return QDir::cleanPath(file.absoluteFilePath());
    }
    return {};
}

已检查库 确认可读(const QString &路径, const QString &表, const QStringList &列, const QString &数据夹)
{
    const QFileInfo info(路径);
    const QString shown = info.fileName();
    if (!info.exists())
        throw Failure(QStringLiteral("数据库文件 %1 不存在").arg(shown));
    QByteArray content;
    try {
        // neither libmdb nor the check may open a pipe or a device
        content = 平台::读取文件(路径, 文件上限 + 1);
    } catch (const 平台::不是普通文件 &) {
        throw Failure(QStringLiteral("数据库文件 %1 不是普通文件").arg(shown));
    } catch (const Failure &) {
        throw Failure(QStringLiteral("无法读取数据库文件 %1").arg(shown));
    }
    return 确认内容可读(content, shown, 表, 列, 数据夹);
}

已检查库 确认内容可读(const QByteArray &内容, const QString &名称, const QString &表, const QStringList &列,
                      const QString &数据夹)
{
    if (内容.size() > 文件上限)
        throw Failure(QStringLiteral("数据库文件 %1 超过 64 MiB，不是程序的数据库").arg(名称));
    if (auto problem = 文件头问题(QByteArrayView(内容).first(std::min<qsizetype>(页大小, 内容.size())), 内容.size()))
        throw Failure(QStringLiteral("数据库文件 %1 %2").arg(名称, *problem));
    std::shared_ptr<const 平台::本机::私有副本> copy = 平台::本机::私有副本::制作(内容);
    if (!copy)
        throw Failure(QStringLiteral("无法读取数据库文件 %1").arg(名称));

    const 结论 verdict{QCryptographicHash::hash(内容, 摘要算法), 表, 列};
    // Known in this run or kept from an earlier one: no check. Kept again
    // when the data folder lost it meanwhile, for the next run.
    std::unique_lock lock(结论锁());
    const bool known = 已确认().contains(verdict);
    const bool kept = 读取记录(数据夹).contains(verdict);
    if (!known && !kept) {
        lock.unlock();
        运行检查程序(*copy, 名称, 表, 列);
        lock.lock();
    }
    if (!kept)
        记下(verdict, 数据夹);
    if (!known && !已确认().contains(verdict))
        已确认().append(verdict);
    return 已检查库(std::move(copy), 名称);
}

void 忘记(const QString &数据夹)
{
    const std::lock_guard lock(结论锁());
    已确认().clear();
    QFile::remove(记录文件路径(数据夹));
}

} // namespace 数据库检查
