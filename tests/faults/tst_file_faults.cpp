// Files that cannot be written: a read-only data folder, a read-only report
// or city file, a read-only file system, and a report file another process
// holds open and locked. Each gives a clear message and keeps the old files
// whole, in the window and in a report run of the program.
//
// Root ignores permission bits, and tests often run as root (CI). Then the
// cases that need a refusal run again in a child of this test program that
// is held to them (setpriv: root without CAP_DAC_OVERRIDE, or user nobody);
// where neither can be done they are skipped, saying why.

#include "testenv.h"
#include "message_log.h"

#include "window/main_window.h"
#include "window/message_box.h"
#include "morning/steps.h"
#include "platform/codepage.h"
#include "platform/datafolder.h"
#include "platform/settings.h"
#include "report/write.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using 测试::消息;
using 测试::消息记录;

namespace {

constexpr uid_t 无权用户 = 65534; // nobody
const char *const 子进程标记 = "MORVANE_FAULTS_UNPRIVILEGED";
const char *const 未受限 = "this child is not held to permission bits either";

bool 设为只读(const QString &路径)
{
    const bool folder = QFileInfo(路径).isDir();
    return QFile::setPermissions(路径, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther
                                           | (folder ? QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther
                                                     : QFileDevice::Permissions()));
}

// Whether this process is held to permission bits.
bool 权限生效()
{
    QTemporaryDir dir;
    if (!dir.isValid() || !设为只读(dir.path()))
        return false;
    QFile probe(dir.filePath(QStringLiteral("probe")));
    const bool wrote = probe.open(QIODevice::WriteOnly);
    probe.close();
    QFile::remove(probe.fileName());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return !wrote;
}

enum class 去向 { 此处运行, 已结束 };

// For a case that needs a refusal: runs here when permission bits bind this
// process. Otherwise (root) runs the same case in a child that is held to
// them, and checks that it passed; or skips when no such child can be run.
// 已结束: the caller has nothing more to do.
去向 需要权限限制()
{
    if (权限生效())
        return 去向::此处运行;
    if (qEnvironmentVariableIsSet(子进程标记)) {
        QTest::qSkip(未受限, __FILE__, __LINE__); // the parent then tries another way
        return 去向::已结束;
    }
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (geteuid() != 0 || setpriv.isEmpty()) {
        QTest::qSkip("permission bits are not enforced here, and this is not root with setpriv (util-linux) to "
                     "run it without that privilege: no honest way to get a refusal",
                     __FILE__, __LINE__);
        return 去向::已结束;
    }

    QString which = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag())
        which += QLatin1Char(':') + QString::fromUtf8(tag);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(子进程标记), QStringLiteral("1"));
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp")); // its own temporary folders, writable for it
    const QString nobody = QString::number(无权用户);
    // Root without the capabilities that pass over permission bits, which
    // still reads a build tree only root may enter; else user nobody.
    const QList<std::pair<QString, QStringList>> ways{
        {QStringLiteral("root without CAP_DAC_OVERRIDE"),
         {QStringLiteral("--bounding-set=-dac_override,-dac_read_search,-fowner")}},
        {QStringLiteral("user nobody"),
         {QStringLiteral("--reuid=") + nobody, QStringLiteral("--regid=") + nobody, QStringLiteral("--clear-groups")}},
    };
    QString tried;
    for (const auto &[way, options] : ways) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(QStringLiteral("/"));
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(setpriv, options + QStringList{QCoreApplication::applicationFilePath(), which});
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
        }
        const QString log = QString::fromLocal8Bit(child.readAll());
        // A child that could not even start, or still passes over permission
        // bits, is no failure of the program.
        if (!log.contains(u"Start testing of") || log.contains(QLatin1String(未受限))) {
            tried += QStringLiteral("\n") + way + QStringLiteral(": ")
                     + (log.contains(QLatin1String(未受限)) ? QStringLiteral("still passes over them") : log.trimmed());
            continue;
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            QTest::qFail(qPrintable(QStringLiteral("as ") + way + QStringLiteral(":\n") + log), __FILE__, __LINE__);
        return 去向::已结束;
    }
    QTest::qSkip(qPrintable(QStringLiteral("cannot run this test held to permission bits:") + tried), __FILE__,
                 __LINE__);
    return 去向::已结束;
}

QByteArray 城市行(const QString &城市)
{
    return 平台::代码页::系统().编码(城市 + QStringLiteral("\r\n")).字节;
}

QStringList 文件夹内容(const QString &路径)
{
    return QDir(路径).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

测试::运行结果 运行程序(const QStringList &参数)
{
    return 测试::运行程序(QStringLiteral(MORVANE_PROGRAM), 参数);
}

// A plain report of the program with no sources set: twenty lines.
bool 完整早报(const QByteArray &字节)
{
    if (!字节.endsWith("\r\n"))
        return false;
    const QStringList lines = 平台::代码页::系统().解码(字节).chopped(2).split(QStringLiteral("\r\n"));
    // line 1: the date, and what is not fresh (the run's sources are not set)
    return lines.size() == 20 && lines[0].endsWith(QStringLiteral(" 早报（暂无新闻，暂无天气）"))
           && lines[19].startsWith(u"    ");
}

} // namespace

class FileFaultsTest : public QObject
{
    Q_OBJECT

    QString m_viewerLog;

private slots:
    void initTestCase() { m_viewerLog = 测试::安装假查看器(); }

    void init()
    {
        测试::清空数据文件夹();
        QFile::remove(m_viewerLog);
    }

    // The window over a data folder it may not change: the start, "更新" and
    // a report button each say so, and the files stay as they were.
    void windowCannotWrite_data()
    {
        QTest::addColumn<bool>("folderReadOnly"); // else the city and report files are
        QTest::newRow("read-only data folder") << true;
        QTest::newRow("read-only city and report files") << false;
    }
    void windowCannotWrite()
    {
        QFETCH(bool, folderReadOnly);
        if (需要权限限制() == 去向::已结束)
            return;

        const QString folder = 平台::数据文件夹();
        测试::写入(生成城市::城市文件路径(), 城市行(QStringLiteral("福田")));
        测试::写入(生成早报::早报路径(), "the old report\r\n");
        测试::写入(平台::设置::文件路径(), "[General]\n"); // no sources: nothing but files here
        if (folderReadOnly) {
            QVERIFY(设为只读(folder));
        } else {
            QVERIFY(设为只读(生成城市::城市文件路径()));
            QVERIFY(设为只读(生成早报::早报路径()));
        }
        const QStringList before = 文件夹内容(folder);

        消息记录 boxes;
        主窗口 w(boxes.外界());
        w.Form_Load();
        QCOMPARE(测试::控件<QLineEdit>(w, QStringLiteral("城市s"))->text(), QStringLiteral("福田"));
        if (folderReadOnly) // the bundled sayings cannot be put there either
            QVERIFY2(w.早报().状态消息.contains(QStringLiteral("每日一言：无法保存 名言警句.mdb")),
                     qPrintable(测试::控件<QLabel>(w, QStringLiteral("状态"))->text()));

        测试::控件<QLineEdit>(w, QStringLiteral("城市s"))->setText(QStringLiteral("南山"));
        QTest::mouseClick(测试::控件<QAbstractButton>(w, QStringLiteral("更新")), Qt::LeftButton);
        // the save failed, naming the file; the weather was not asked
        QCOMPARE(w.早报().状态消息.size(), 1);
        QVERIFY2(w.早报().状态消息[0].startsWith(QStringLiteral("无法写入 ") + 生成城市::城市文件路径() + u'：'),
                 qPrintable(测试::控件<QLabel>(w, QStringLiteral("状态"))->text()));

        QTest::mouseClick(测试::控件<QAbstractButton>(w, QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(boxes.列表.size(), 1);
        QVERIFY2(boxes.列表[0].文本.startsWith(QStringLiteral("无法写入 ") + 生成早报::早报路径() + u'：'),
                 qPrintable(boxes.列表[0].文本));

        QCOMPARE(测试::读取(生成城市::城市文件路径()), 城市行(QStringLiteral("福田")));
        QCOMPARE(测试::读取(生成早报::早报路径()), QByteArray("the old report\r\n"));
        QStringList after = 文件夹内容(folder);
        if (!folderReadOnly) {
            // the bundled copies, put there by the start
            after.removeOne(QStringLiteral("名言警句.mdb"));
            after.removeOne(QStringLiteral("城市代码.mdb"));
            after.removeOne(QStringLiteral(".数据库检查"));   // and the kept verdicts of their checks
            after.removeOne(QStringLiteral("上次数据.json")); // and the saying of the start, kept
            after.removeOne(QStringLiteral(".锁"));           // under the folder's lock
        }
        QCOMPARE(after, before);
        QTest::qWait(200);
        QVERIFY(!QFile::exists(m_viewerLog));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The program's report run when its target cannot be written: exit code 1,
    // the last stderr line says why and names the file, the old one is whole.
    void reportRunCannotWrite_data()
    {
        QTest::addColumn<bool>("dataFolder");     // the report of the data folder, else --out elsewhere
        QTest::addColumn<bool>("folderReadOnly"); // else the old file is read-only
        QTest::newRow("read-only data folder") << true << true;
        QTest::newRow("read-only report file") << true << false;
        QTest::newRow("--out in a read-only folder") << false << true;
        QTest::newRow("--out names a read-only file") << false << false;
    }
    void reportRunCannotWrite()
    {
        QFETCH(bool, dataFolder);
        QFETCH(bool, folderReadOnly);
        if (需要权限限制() == 去向::已结束)
            return;

        QTemporaryDir elsewhere;
        const QString target = dataFolder ? 生成早报::早报路径() : elsewhere.filePath(QStringLiteral("今天.txt"));
        测试::写入(target, "the old report\r\n");
        测试::写入(平台::设置::文件路径(), "[General]\n");
        // a first start writes the city file before the report: not in a read-only data folder
        if (dataFolder)
            测试::写入(生成城市::城市文件路径(), 城市行(QStringLiteral("福田")));
        const QString folder = QFileInfo(target).absolutePath();
        QVERIFY(设为只读(folderReadOnly ? folder : target));
        const QStringList before = 文件夹内容(folder);

        QStringList args{QStringLiteral("--report"), QStringLiteral("plain")};
        if (!dataFolder)
            args << QStringLiteral("--out") << target;
        const 测试::运行结果 r = 运行程序(args);
        QCOMPARE(r.退出码, 1);
        QVERIFY(!r.错误行().isEmpty());
        QVERIFY2(r.错误行().last().startsWith(QStringLiteral("morvane: report not written: 无法写入 ") + target
                                              + u'：'),
                 qPrintable(r.错误行().join(u'\n')));
        QCOMPARE(测试::读取(target), QByteArray("the old report\r\n"));
        QStringList after = 文件夹内容(folder);
        if (!folderReadOnly) {
            // the bundled copies, put there by the start
            after.removeOne(QStringLiteral("名言警句.mdb"));
            after.removeOne(QStringLiteral("城市代码.mdb"));
            after.removeOne(QStringLiteral(".数据库检查"));   // and the kept verdicts of their checks
            after.removeOne(QStringLiteral("上次数据.json")); // and the saying of the start, kept
            after.removeOne(QStringLiteral(".锁"));           // under the folder's lock
        }
        QCOMPARE(after, before);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A read-only file system and a full one refuse root as well, each
    // said for what it is. It takes a mount namespace of the program's own,
    // which containers often do not allow.
    void reportRunOnAFileSystemThatRefuses_data()
    {
        QTest::addColumn<QString>("mount"); // shell commands that mount over "$1"
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("left"); // in the folder afterwards
        QTest::newRow("read-only") << QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\"")
                                   << QStringLiteral("文件系统是只读的") << QStringList{"今天.txt"};
        // 64 KiB, filled to the last byte after the old report
        QTest::newRow("full") << QStringLiteral(
            "mount -t tmpfs -o size=64k tmpfs \"$1\" && printf 'the old report\\r\\n' > "
            "\"$1/今天.txt\" && { cat /dev/zero > \"$1/fill\" 2>/dev/null; true; }")
                              << QStringLiteral("写入出错，磁盘可能已满") << QStringList{"fill", "今天.txt"};
    }
    void reportRunOnAFileSystemThatRefuses()
    {
        QFETCH(QString, mount);
        QFETCH(QString, reason);
        QFETCH(QStringList, left);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("今天.txt"));
        测试::写入(target, "the old report\r\n");
        测试::写入(平台::设置::文件路径(), "[General]\n");
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            QSKIP("unshare (util-linux) is missing: no file system of our own to be had");

        // The mount is seen by the program alone; what it left there is
        // shown after it, before the mount goes with the namespace.
        QStringList args{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
        if (geteuid() != 0)
            args.prepend(QStringLiteral("--map-root-user"));
        args << QStringLiteral("/bin/sh") << QStringLiteral("-c")
             << QStringLiteral(
                    "{ %1; } || exit 77; dir=$1; shift; \"$@\"; rc=$?; echo '--- left'; cat \"$dir/今天.txt\"; "
                    "ls -A \"$dir\"; exit $rc")
                    .arg(mount)
             << QStringLiteral("sh") << dir.path() << QStringLiteral(MORVANE_PROGRAM) << QStringLiteral("--report")
             << QStringLiteral("plain") << QStringLiteral("--out") << target;
        QProcess p;
        p.start(unshare, args);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() == 77 || !err.contains(u"morvane: "))
            QSKIP(qPrintable(QStringLiteral("no mount namespace with such a mount here: ") + err));
        QCOMPARE(p.exitCode(), 1);
        const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.last(), QStringLiteral("morvane: report not written: 无法写入 %1：%2").arg(target, reason));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        QCOMPARE(out.section(QStringLiteral("--- left\n"), 1),
                 QStringLiteral("the old report\r\n") + left.join(u'\n') + u'\n');
    }

    // On Linux a lock is advice between programs that ask for it; the report
    // run asks for none and replaces the file by name in one step. Whoever
    // holds the old file open (locked or not) keeps reading all of it; the
    // name then gives all of the new one. (Windows refuses to replace a file
    // that is open without delete sharing; that is a clear failure there.)
    void reportRunOverALockedFile_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::newRow("flock held") << "flock";
        QTest::newRow("fcntl write lock held") << "fcntl";
        QTest::newRow("open, no lock") << "none";
    }
    void reportRunOverALockedFile()
    {
        QFETCH(QString, lock);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("今天.txt"));
        const QByteArray old = "the old report\r\n";
        测试::写入(target, old);
        测试::写入(平台::设置::文件路径(), "[General]\n");

        QFile held(target);
        QVERIFY(held.open(QIODevice::ReadWrite));
        const int fd = held.handle();
        if (lock == u"flock") {
            QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        } else if (lock == u"fcntl") {
            struct flock whole = {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            QCOMPARE(::fcntl(fd, F_SETLK, &whole), 0);
        }

        const 测试::运行结果 r =
            运行程序({QStringLiteral("--report"), QStringLiteral("plain"), QStringLiteral("--out"), target});
        QCOMPARE(r.退出码, 0);
        QVERIFY2(完整早报(测试::读取(target)), 测试::读取(target).constData());
        QVERIFY(held.seek(0));
        QCOMPARE(held.readAll(), old);
        QCOMPARE(文件夹内容(dir.path()), QStringList{"今天.txt"});
    }
};

MORVANE_TEST_MAIN(FileFaultsTest)
#include "tst_file_faults.moc"
