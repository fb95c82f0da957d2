// Saves that survive a power cut: the new content of the city file and of the
// report reaches the disk (fsync or fdatasync) before it takes the file's
// name, whether the name is new or replaces the old file. Checked on the
// system calls of faults_durable_write, traced by strace.

#include "testenv.h"

#include "morning/steps.h"
#include "platform/codepage.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

namespace {

// A path or fd annotation as strace writes it: C escapes (\ooo, \xhh, \n, …)
// for bytes that are not printable ASCII; the bytes are UTF-8.
QString 解转义(QStringView 文字)
{
    QByteArray bytes;
    const QByteArray raw = 文字.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            bytes += raw[i];
            continue;
        }
        const char c = raw[++i];
        if (c >= '0' && c <= '7') {
            int v = 0, n = 0;
            for (; n < 3 && i < raw.size() && raw[i] >= '0' && raw[i] <= '7'; ++n, ++i)
                v = v * 8 + (raw[i] - '0');
            --i;
            bytes += char(v);
        } else if (c == 'x' && i + 2 < raw.size()) {
            bytes += char(raw.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            static const QHash<char, char> named{{'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'v', '\v'}, {'f', '\f'}};
            bytes += named.value(c, c);
        }
    }
    return QString::fromUtf8(bytes);
}

// The double-quoted strings among a call's arguments, unescaped.
QStringList 字符串参数(const QString &参数)
{
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList out;
    for (const auto &m : quoted.globalMatch(参数))
        out << 解转义(m.capturedView(1));
    return out;
}

// A path as the kernel names it (strace's fd annotations resolve links):
// its folder canonical, its name as given.
QString 真实路径(const QString &路径)
{
    const QFileInfo info(路径);
    return QFileInfo(info.absolutePath()).canonicalFilePath() + u'/' + info.fileName();
}

// For each of the watched paths, one entry per system call that gave it its
// name (linkat of the new file, or a rename onto it): whether the file so
// named had been synced after its last write.
QHash<QString, QList<bool>> 命名前已同步(const QStringList &跟踪行, const QStringList &路径)
{
    static const QRegularExpression call(QStringLiteral("^(\\d+)\\s+(\\w+)\\((.*)\\)\\s+=\\s+(-?\\d+)(?:<(.*)>)?"));
    static const QRegularExpression fdArg(QStringLiteral("^(\\d+)<([^>]*)>"));
    static const QRegularExpression resumed(QStringLiteral("^(\\d+)\\s+<\\.\\.\\. \\w+ resumed>(.*)$"));
    QHash<QString, QList<bool>> result;
    for (const QString &p : 路径)
        result.insert(真实路径(p), {});
    QHash<QString, QHash<int, QString>> fds; // pid -> fd -> the file it is open on
    QHash<QString, QString> names;           // path -> the file that has it, where traced
    QSet<QString> synced;                    // files synced since their last write
    QHash<QString, QString> unfinished;      // pid -> first half of a call another thread interrupted
    for (QString line : 跟踪行) {
        if (line.endsWith(QLatin1String(" <unfinished ...>"))) {
            unfinished.insert(line.section(u' ', 0, 0), line.chopped(17));
            continue;
        }
        if (const auto m = resumed.match(line); m.hasMatch())
            line = unfinished.take(m.captured(1)) + m.captured(2);
        const auto m = call.match(line);
        if (!m.hasMatch())
            continue;
        const QString pid = m.captured(1), name = m.captured(2), args = m.captured(3);
        const qint64 ret = m.captured(4).toLongLong();
        if (ret < 0)
            continue;
        const auto fd = fdArg.match(args);
        if (name == u"openat" || name == u"open" || name == u"creat") {
            // a file just opened has no synced content yet (the kernel may
            // give a new unnamed file the number of one removed before)
            synced.remove(fds[pid][int(ret)] = 解转义(m.captured(5)));
        } else if (name == u"fsync" || name == u"fdatasync") {
            if (fd.hasMatch())
                synced.insert(fds[pid][fd.captured(1).toInt()] = 解转义(fd.captured(2)));
        } else if (name == u"write" || name == u"writev" || name == u"pwrite64") {
            if (fd.hasMatch())
                synced.remove(解转义(fd.captured(2)));
        } else if (name == u"linkat" || name.startsWith(u"rename")) {
            const QStringList paths = 字符串参数(args);
            if (paths.size() != 2)
                continue;
            const QString from = paths[0].startsWith(u"/proc/self/fd/") ? paths[0] : 真实路径(paths[0]);
            const QString to = 真实路径(paths[1]);
            const QString file = from.startsWith(u"/proc/self/fd/")
                                     ? fds[pid].value(QStringView(from).sliced(14).toInt())
                                     : names.value(from, from);
            if (name != u"linkat")
                names.remove(from);
            names.insert(to, file);
            if (result.contains(to))
                result[to] << synced.contains(file);
        }
    }
    return result;
}

} // namespace

class DurableTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { 测试::清空数据文件夹(); }

    void syncedBeforeNamed()
    {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QSKIP("strace is not installed (scripts/setup installs it): the order of sync and rename is not checked");
        QTemporaryDir dir;
        const QString report = dir.filePath(QStringLiteral("早报.txt"));
        const QString trace = dir.filePath(QStringLiteral("trace"));
        const QString city = 生成城市::城市文件路径();
        const 测试::运行结果 run = 测试::运行程序(
            strace,
            {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-y"), QStringLiteral("-s"),
             QStringLiteral("4096"), QStringLiteral("-o"), trace, QStringLiteral("-e"),
             QStringLiteral("trace=openat,?open,?creat,write,writev,pwrite64,fsync,fdatasync,linkat,?rename,"
                            "renameat,?renameat2"),
             QStringLiteral("-e"), QStringLiteral("signal=none"), QStringLiteral(MORVANE_DURABLE_WRITE), report});
        if (run.退出码 != 0 && run.错误.contains("ptrace"))
            QSKIP(
                qPrintable(QStringLiteral("strace cannot trace here: ") + QString::fromLocal8Bit(run.错误.trimmed())));
        QVERIFY2(run.退出码 == 0, run.错误.constData());
        QCOMPARE(平台::代码页::系统().解码(测试::读取(city)), QStringLiteral("城市2\r\n"));
        QVERIFY(平台::代码页::系统().解码(测试::读取(report)).contains(QStringLiteral("\r\n1:标题2\r\n")));

        const QStringList lines = QString::fromUtf8(测试::读取(trace)).split(u'\n');
        const auto named = 命名前已同步(lines, {city, report});
        for (const QString &path : {city, report}) {
            const QList<bool> events = named.value(真实路径(path));
            // a new file, then a replaced one
            QVERIFY2(events.size() >= 2, qPrintable(path + QStringLiteral(": named %1 times").arg(events.size())));
            for (qsizetype i = 0; i < events.size(); ++i)
                QVERIFY2(events[i],
                         qPrintable(path + QStringLiteral(": naming %1 before its content was synced").arg(i + 1)));
        }
    }
};

MORVANE_TEST_MAIN(DurableTest)
#include "tst_durable.moc"
