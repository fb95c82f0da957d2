// kill -9 while the program writes: the report run of the program, and a
// loop of city and report saves, are killed at random moments, again and
// again. After every kill each file is either as it was before (or absent)
// or complete: never a half file.

#include "testenv.h"

#include "morning/last_good.h"
#include "morning/steps.h"
#include "platform/codepage.h"
#include "platform/datafolder.h"
#include "platform/settings.h"
#include "refdb/lookup.h"
#include "report/write.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QtTest>

namespace {

// The kept verdicts of the database check, a hidden file of the data folder.
const QString 检查记录 = QStringLiteral(".数据库检查");

// Starts the program and kills it (SIGKILL) after 微秒; whether it had
// ended by itself first.
bool 运行并杀死(QProcess &p, const QString &程序, const QStringList &参数, qint64 微秒)
{
    p.setStandardErrorFile(QProcess::nullDevice()); // the warnings of a run without sources
    p.start(程序, 参数);
    if (!p.waitForStarted(10000))
        qFatal("cannot start %s", qPrintable(程序));
    QThread::usleep(quint64(微秒));
    p.kill();
    p.waitForFinished(10000);
    return p.exitStatus() == QProcess::NormalExit;
}

QStringList 隐藏文件(const QString &文件夹)
{
    return QDir(文件夹).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// A line written by faults_save_loop: "<i>:<n>:" + n times 'x' + ":<i>".
bool 完整记录(QStringView 行)
{
    static const QRegularExpression record(QStringLiteral("^(\\d+):(\\d+):(x*):(\\d+)$"));
    const auto m = record.match(行);
    return m.hasMatch() && m.captured(1) == m.captured(4) && m.captured(3).size() == m.captured(2).toInt();
}

// The files of a folder but those named.
QStringList 其余文件(const QString &文件夹, const QStringList &除外)
{
    QStringList names = QDir(文件夹).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : 除外)
        names.removeAll(name);
    return names;
}

// Whether a name is 文件名 + '.' + six letters or digits: where a save (or a
// download while it is checked) lies until it gets its own name.
bool 临时名(const QString &名, const QString &文件名)
{
    static const QRegularExpression six(QStringLiteral("^[A-Za-z0-9]{6}$"));
    return 名.size() == 文件名.size() + 7 && 名.startsWith(文件名 + u'.')
           && six.match(QStringView(名).sliced(文件名.size() + 1)).hasMatch();
}

} // namespace

class KillTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        测试::清空数据文件夹();
        // no sources: the run writes only files
        测试::写入(平台::设置::文件路径(), "[General]\n");
    }

    // The program's report run, killed at random moments of its run. Before
    // each run the city file and the databases are removed, so that every
    // run writes all four files: the city file of a first start, the bundled
    // databases, then the report.
    void reportRunKilled()
    {
        constexpr int 次数 = 80;
        QTemporaryDir dir;
        const QString report = dir.filePath(QStringLiteral("早报.txt"));
        const QStringList args{QStringLiteral("--report"), QStringLiteral("plain"), QStringLiteral("--out"), report};
        const QString cityFile = 生成城市::城市文件路径();
        const QString sayings = 获取一言::名言库路径();
        const QString cities = 连接数据库::城市代码库路径();
        const QString kept = 上次数据::文件路径();
        const QByteArray bundledCities = 测试::读取(测试::构建文件(QStringLiteral("data/城市代码.mdb")));
        QVERIFY(!bundledCities.isEmpty());
        const QByteArray city = 平台::代码页::系统().编码(QStringLiteral("龙岗\r\n")).字节;
        const QByteArray bundled = 测试::读取(测试::构建文件(QStringLiteral("data/名言警句.mdb")));
        QVERIFY(!bundled.isEmpty());

        // One run to its end: how long it takes, and what it writes.
        QElapsedTimer clock;
        clock.start();
        QProcess first;
        first.setStandardErrorFile(QProcess::nullDevice());
        first.start(QStringLiteral(MORVANE_PROGRAM), args);
        QVERIFY(first.waitForFinished(60000));
        const qint64 runUs = clock.nsecsElapsed() / 1000;
        QCOMPARE(first.exitCode(), 0);
        const QStringList full = 平台::代码页::系统().解码(测试::读取(report)).split(QStringLiteral("\r\n"));
        QCOMPARE(full.size(), 21); // twenty lines, each ended
        // the saying differs from run to run (and the date past midnight);
        // every other line is the same
        const auto sameReport = [&](const QByteArray &bytes) {
            QStringList lines = 平台::代码页::系统().解码(bytes).split(QStringLiteral("\r\n"));
            return lines.size() == 21 && lines[0].contains(QStringLiteral(" 早报"))
                   && lines[0].section(QStringLiteral(" 早报"), 1) == full[0].section(QStringLiteral(" 早报"), 1)
                   && lines.mid(1, 18) == full.mid(1, 18) && lines[19].startsWith(QStringLiteral("    "))
                   && lines[19].size() > 4 && lines[20].isEmpty();
        };
        测试::写入(report, "the old report\r\n");

        int ended = 0, reportNew = 0, cityWritten = 0, sayingsWritten = 0, keptWritten = 0;
        QSet<QString> reportLeft, dataLeft;
        QByteArray before = 测试::读取(report);
        for (int i = 0; i < 次数; ++i) {
            QFile::remove(cityFile);
            QFile::remove(sayings);
            QFile::remove(cities);
            QFile::remove(kept);
            const qint64 at = QRandomGenerator::global()->bounded(runUs * 6 / 5);
            QProcess p;
            ended += 运行并杀死(p, QStringLiteral(MORVANE_PROGRAM), args, at);
            const QString when = QStringLiteral("run %1, killed after %2 µs of about %3").arg(i).arg(at).arg(runUs);

            const QByteArray now = 测试::读取(report);
            QVERIFY2(now == before || sameReport(now), qPrintable(when + QStringLiteral(": report ") + now.left(200)));
            reportNew += now != before;
            before = now;
            QVERIFY2(!QFile::exists(cityFile) || 测试::读取(cityFile) == city, qPrintable(when));
            cityWritten += QFile::exists(cityFile);
            QVERIFY2(!QFile::exists(sayings) || 测试::读取(sayings) == bundled, qPrintable(when));
            sayingsWritten += QFile::exists(sayings);
            QVERIFY2(!QFile::exists(cities) || 测试::读取(cities) == bundledCities, qPrintable(when));
            // the saying of a run, kept: whole or absent
            QVERIFY2(!QFile::exists(kept) || 上次数据::解码(测试::读取(kept)), qPrintable(when));
            keptWritten += QFile::exists(kept);

            // Anything else is a write that a kill left under its passing
            // name: complete where the system writes files unnamed first
            // (O_TMPFILE), possibly not elsewhere.
            for (const QString &name : 其余文件(dir.path(), {QStringLiteral("早报.txt")})) {
                QVERIFY2(临时名(name, QStringLiteral("早报.txt")), qPrintable(when + QStringLiteral(": ") + name));
                reportLeft.insert(name);
            }
            for (const QString &name :
                 其余文件(平台::数据文件夹(), {QStringLiteral("设置.ini"), QStringLiteral("城市.txt"),
                                               QStringLiteral("名言警句.mdb"), QStringLiteral("城市代码.mdb"), 检查记录,
                                               QStringLiteral("上次数据.json"), QStringLiteral(".锁")})) {
                QVERIFY2(临时名(name, QStringLiteral(".名言警句.mdb")) || 临时名(name, QStringLiteral(".城市代码.mdb"))
                             || 临时名(name, QStringLiteral("城市.txt")) || 临时名(name, 检查记录)
                             || 临时名(name, QStringLiteral("上次数据.json")),
                         qPrintable(when + QStringLiteral(": ") + name));
                dataLeft.insert(name);
            }
        }
        qInfo("%d kills: %d runs had ended, %d wrote the report, %d the city file, %d the database, %d the kept "
              "data; left under passing names: %d beside the report, %d in the data folder",
              次数, ended, reportNew, cityWritten, sayingsWritten, keptWritten, int(reportLeft.size()),
              int(dataLeft.size()));

        // A run killed while it checked the database leaves it under its
        // hidden name; a later start removes those once no check can still
        // be at them. Here they are made that old.
        for (const QString &name : 隐藏文件(平台::数据文件夹())) {
            QFile file(平台::数据文件夹() + u'/' + name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        QProcess last;
        last.setStandardErrorFile(QProcess::nullDevice());
        last.start(QStringLiteral(MORVANE_PROGRAM), args);
        QVERIFY(last.waitForFinished(60000));
        QCOMPARE(last.exitCode(), 0);
        // What stays is the kept verdict of the database check (and, where
        // files are not written unnamed first, its passing names, like the
        // city file's) and the folder's lock file.
        QStringList hidden = 隐藏文件(平台::数据文件夹());
        hidden.removeIf([&](const QString &name) { return 临时名(name, 检查记录); });
        hidden.sort();
        QCOMPARE(hidden, (QStringList{检查记录, QStringLiteral(".锁")}));
    }

    // Saves in a loop, killed at random moments: the file holds one whole
    // record, or is absent before the first save.
    void saveLoopKilled_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("city file") << "city";
        QTest::newRow("report") << "report";
        QTest::newRow("kept data") << "kept";
    }
    void saveLoopKilled()
    {
        QFETCH(QString, what);
        constexpr int 次数 = 40;
        QTemporaryDir dir;
        const QString file = what == u"city"   ? 生成城市::城市文件路径()
                             : what == u"kept" ? 上次数据::文件路径()
                                               : dir.filePath(QStringLiteral("早报.txt"));
        const QString folder = QFileInfo(file).absolutePath();
        const QString fileName = QFileInfo(file).fileName();
        QSet<QString> left;
        int leftComplete = 0;
        QStringList args{what};
        if (what == u"report")
            args << file;

        int saved = 0;
        for (int i = 0; i < 次数; ++i) {
            QProcess p;
            p.start(QStringLiteral(MORVANE_SAVE_LOOP), args);
            QVERIFY(p.waitForReadyRead(10000)); // "ready": saving from now on
            const qint64 at = QRandomGenerator::global()->bounded(30000);
            QThread::usleep(quint64(at));
            p.kill();
            QVERIFY(p.waitForFinished(10000));
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);

            const QString when = QStringLiteral("kill %1, %2 µs into the saves").arg(i).arg(at);
            const auto complete = [&](const QString &path) {
                if (what == u"kept") {
                    const auto kept = 上次数据::解码(测试::读取(path));
                    return kept && kept->一言 && 完整记录(kept->一言->文本) && kept->新闻
                           && 完整记录(kept->新闻->条目[9].标题);
                }
                const QString text = 平台::代码页::系统().解码(测试::读取(path));
                if (!text.endsWith(QStringLiteral("\r\n")))
                    return false;
                const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
                const QString record = what == u"city" ? lines.value(0) : lines.value(7).mid(2);
                return lines.size() == (what == u"city" ? 1 : 20) && 完整记录(record);
            };
            if (QFile::exists(file)) {
                ++saved;
                QVERIFY2(complete(file), qPrintable(when));
            }
            // a save killed before its rename; complete where the system
            // writes files unnamed first (O_TMPFILE)
            for (const QString &name : 其余文件(folder, {fileName, QStringLiteral("设置.ini")})) {
                QVERIFY2(临时名(name, fileName), qPrintable(when + QStringLiteral(": ") + name));
                if (!left.contains(name))
                    leftComplete += complete(folder + u'/' + name);
                left.insert(name);
            }
        }
        qInfo("%d kills, the file was there after %d; %d saves were left under passing names, %d of them complete",
              次数, saved, int(left.size()), leftComplete);
        QVERIFY(saved > 0);
    }
};

MORVANE_TEST_MAIN(KillTest)
#include "tst_kill.moc"
