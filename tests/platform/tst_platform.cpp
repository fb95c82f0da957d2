// Code-page text, atomic files, the data folder and the settings.

#include "testenv.h"

#include "platform/datafolder.h"
#include "platform/failure.h"
#include "platform/folder_lock.h"
#include "platform/secret.h"
#include "platform/settings.h"
#include "platform/textfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

using namespace 平台;

namespace {
// The permission bits of what is at the path (a link followed).
mode_t 权限位(const QString &路径)
{
    // Zero-initialised so that no field is read uninitialised. stat follows symbolic links, so for
    // a link this gives the mode of its target. The link row of newFileModes relies on that.
    struct stat st = {};
    // On failure mode_t(-1) is returned, with every bit set. It equals none of the modes the rows
    // expect, so a file that is missing fails the comparison.
    if (::stat(QFile::encodeName(路径).constData(), &st) != 0)
        return mode_t(-1);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits. A regular file made with 0600 therefore compares equal to 0600.
    return st.st_mode & 07777;
}

// What QSettings reads for the key from this text, in a file of its own (a
// file of the same size and time could be taken for one read before).
std::optional<QString> 读回(const QByteArray &文本, const QString &键)
{
    // Each call makes its own temporary folder, so QSettings cannot take this file for one it has
    // already read. The reader is declared after dir, so it is destroyed first and the folder
    // outlives it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("设置.ini"));
    测试::写入(path, 文本);
    // The text is read the way the program reads it, as an INI file. Keys before any header land
    // in the top-level group, so a bare key name finds them.
    const QSettings ini(path, QSettings::IniFormat);
    // contains() tells a missing key, which gives nullopt, from a key that is present but empty.
    // The "emptied" rows rely on that, because they compare against optional("").
    if (!ini.contains(键))
        return std::nullopt;
    return ini.value(键).toString();
}

// What stands where a file is read: "made" for 测试::造特殊文件.
void 读不得的行()
{
    // Both data functions that use these rows (reading a file and reading the settings) get the
    // same kinds of non-regular file. The values are handed to 测试::造特殊文件 unchanged.
    QTest::addColumn<QString>("made");
    for (const char *made : {"pipe", "link to /dev/zero", "folder"})
        QTest::newRow(made) << QString::fromLatin1(made);
}
// 设置.ini with this text and a time of its own: QSettings could take it
// for the file of an earlier row, whose time it keeps.
bool 写入设置文件(const QByteArray &文本)
{
    // The counter is static, so it keeps counting across every call in the run. Each settings file
    // written here therefore gets a modification time one second later than the one before.
    static int row = 0;
    测试::写入(平台::设置::文件路径(), 文本);
    // The file is opened again after writing, because setFileTime works only on an open file.
    QFile file(平台::设置::文件路径());
    // ReadWrite opens the file without truncating what 测试::写入 just put there. The result is true
    // only when both the open and the time change succeed, so the caller's QVERIFY catches either
    // failure. The time is a fixed base plus the row count in seconds.
    return file.open(QIODevice::ReadWrite)
           && file.setFileTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(++row),
                               QFileDevice::FileModificationTime);
}

} // namespace

// Each private slot is a Qt Test case. A slot named X_data supplies rows, X runs once for each
// row, and QFETCH reads the row's values by column name.
class PlatformTest : public QObject
{
    Q_OBJECT
private slots:
    // init runs before every test function and before every data row. So each case starts with an
    // empty data folder, and a settings file from one row never reaches the next.
    void init() { 测试::清空数据文件夹(); }

    // Each row pairs a text with the exact bytes the GB18030 code page must give for it. The rows
    // cover plain ASCII, one character outside the Basic Multilingual Plane (four bytes) and the
    // empty string.
    void encodeGb18030_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("default city") << QStringLiteral("龙岗") << QByteArray::fromHex("C1FAB8DA");
        QTest::newRow("ascii") << QStringLiteral("Shenzhen 1") << QByteArray("Shenzhen 1");
        QTest::newRow("degree sign") << QStringLiteral("℃") << QByteArray::fromHex("A1E6");
        QTest::newRow("above U+FFFF") << QString::fromUcs4(U"\U00020000") << QByteArray::fromHex("95328236");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void encodeGb18030()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const 代码页 gb("GB18030");
        // 编码 gives both the bytes and a 无损 flag. The flag must be true here, because every row's
        // text can be written in GB18030.
        const 编码结果 r = gb.编码(text);
        QCOMPARE(r.字节, bytes);
        QVERIFY(r.无损);
        // The round trip is checked in the other direction too: decoding the expected bytes must
        // give back the row's text, including an empty QString for empty bytes.
        QCOMPARE(gb.解码(bytes), text);
    }

    // Bytes that are not valid in the code page decode to U+FFFD and do not throw. One bad byte
    // gives one replacement character between its neighbours.
    void invalidBytesDecodeToReplacement()
    {
        // The literal is split in two so that the following "b" is not read as part of the \xFF
        // hex escape, which would otherwise run on over hex digits.
        QCOMPARE(代码页("UTF-8").解码("a\xFF"
                                      "b"),
                 QStringLiteral("a\uFFFDb"));
        // A lead byte with nothing after it is a sequence cut short at the end of the input. It
        // still decodes to a single replacement character, not to nothing.
        QCOMPARE(代码页("GB18030").解码("\xC1"), QStringLiteral("\uFFFD")); // cut short
    }

    void unknownCodePageIsFailure()
    {
        // Either building the 代码页 from an unknown name or encoding with it must throw
        // morvane::Failure. The macro accepts a throw from anywhere in the expression.
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, 代码页("NO-SUCH-CHARSET").编码(u"x"));
    }

    // Rows show that CR LF, a lone LF and a lone CR each end the first line. Blanks at either end
    // are kept, text with no line end is returned whole, and an empty first line gives an empty
    // string.
    void firstLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        QTest::newRow("crlf") << QByteArray::fromHex("C1FAB8DA0D0A") << QStringLiteral("龙岗");
        QTest::newRow("several lines") << QByteArray("a\r\nb\r\n") << QStringLiteral("a");
        QTest::newRow("no line end") << QByteArray(" b ") << QStringLiteral(" b ");
        QTest::newRow("lf only") << QByteArray("x\ny") << QStringLiteral("x");
        QTest::newRow("cr only") << QByteArray("x\ry") << QStringLiteral("x");
        QTest::newRow("empty first line") << QByteArray("\r\nz") << QString();
    }
    void firstLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        // 首行 decodes in the code page it is given. So the GB18030 bytes of the first row come back
        // as the two Chinese characters and not as replacement characters.
        QCOMPARE(首行(bytes, 代码页("GB18030")), line);
    }

    void atomicWriteCreatesFolderAndReplaces()
    {
        // init emptied the data folder, so the first 原子写入 below must create the folder itself
        // before it can write x.txt.
        const QString path = 数据文件(QStringLiteral("x.txt"));
        原子写入(path, "old");
        QCOMPARE(测试::读取(path), QByteArray("old"));
        原子写入(path, "new");
        QCOMPARE(测试::读取(path), QByteArray("new"));
        // Only files are listed, after two writes. If the temporary used for the replace were
        // renamed away or removed, x.txt is the only entry left.
        QCOMPARE(QDir(数据文件夹()).entryList(QDir::Files), QStringList{"x.txt"}); // no temporary left
    }

    void failedWriteKeepsNothingHalf()
    {
        // A folder where the file should be: the write cannot complete.
        const QString path = 数据文件(QStringLiteral("busy.txt"));
        // mkpath makes a folder at the exact path of the file. Any attempt to put a file there has
        // to fail.
        QVERIFY(QDir().mkpath(path));
        try {
            原子写入(path, "data");
            // QFAIL is reached only if 原子写入 returned normally. A refusal must come as
            // morvane::Failure, which the catch below then checks.
            QFAIL("written over a folder");
        } catch (const morvane::Failure &f) {
            // plain words, naming the file
            QCOMPARE(f.message(),
                     QStringLiteral("无法写入 %1：同名的文件夹占用了这个位置").arg(QDir::toNativeSeparators(path)));
        }
        // After the failure the folder is still a folder. The write did not remove it to make
        // room.
        QVERIFY(QFileInfo(path).isDir());
        // No file appears in the data folder, so neither a partial target nor a temporary is left
        // behind.
        QCOMPARE(QDir(数据文件夹()).entryList(QDir::Files), QStringList{});
    }

    // A pipe, a device or a socket (or what a link points at) is never
    // replaced: its users keep it. Nothing is left beside it.
    void atomicWriteRefusesWhatIsNotAFile_data()
    {
        QTest::addColumn<QString>("made"); // at the target: pipe, device, socket, or a link to a pipe
        // In the "link to a pipe" row the pipe is made elsewhere and the target path becomes a
        // symbolic link to it. The other rows put the special file at the target itself.
        for (const char *made : {"pipe", "device", "socket", "link to a pipe"})
            QTest::newRow(made) << QString::fromLatin1(made);
    }
    void atomicWriteRefusesWhatIsNotAFile()
    {
        QFETCH(QString, made);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("早报.txt"));
        // For link rows the special file is a separate entry named 管道 and path becomes the link.
        // Otherwise special and path are the same, which the checks further down use to tell the
        // cases apart.
        const QString special = made.startsWith(u"link") ? dir.filePath(QStringLiteral("管道")) : path;
        // The system may refuse to make a device or socket here. The case is then skipped with the
        // system's error text, not failed.
        if (!测试::造特殊文件(special, special == path ? made : QStringLiteral("pipe")))
            QSKIP(qPrintable(QStringLiteral("cannot make a %1 here: ").arg(made) + qt_error_string()));
        if (special != path)
            QVERIFY(QFile::link(special, path));
        // System and hidden entries are included, so a leftover dot-named temporary or a socket
        // would show when the listing is compared after the write.
        const QStringList before =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        try {
            原子写入(path, "report");
            QFAIL("written over it");
        } catch (const morvane::Failure &f) {
            // Unlike failedWriteKeepsNothingHalf, the expected message puts the path in as given,
            // without toNativeSeparators. On this platform the two are the same.
            QCOMPARE(f.message(),
                     QStringLiteral("无法写入 %1：这不是普通文件（设备、管道或套接字），不会替换它").arg(path));
        }
        // After the refusal the special file is still of its own kind, so it was neither replaced
        // nor turned into a regular file.
        QCOMPARE(测试::文件种类(special), special == path ? made : QStringLiteral("pipe"));
        if (special != path)
            QCOMPARE(测试::文件种类(path), QStringLiteral("link"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 before);
    }

    // A link to a regular file (the report linked into a synced folder)
    // stays a link; its target gets the new content in one step.
    void atomicWriteThroughALinkKeepsTheLink()
    {
        // The link lives outside the synced folder. The final listing of synced therefore checks
        // only the target's own folder, where the new content is placed.
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("synced/今天.txt"));
        const QString link = dir.filePath(QStringLiteral("早报.txt"));
        测试::写入(target, "old");
        QVERIFY(QFile::link(target, link));
        原子写入(link, "new");
        QCOMPARE(测试::文件种类(link), QStringLiteral("link"));
        // The link still points at the same target, so the write did not swap the link for a
        // regular file or point it somewhere new.
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(测试::读取(target), QByteArray("new"));
        // Hidden files are listed too, so a dot-named temporary left next to the target would make
        // this comparison fail.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("synced"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"今天.txt"});
    }

    // What went wrong, in words that fit it: a full disk only when it is one.
    void atomicWriteSaysWhy_data()
    {
        QTest::addColumn<QString>("path"); // in a fresh folder; "file" there is a regular file
        QTest::addColumn<QString>("reason");
        // A path whose last part names a folder gives this reason, whether it is a trailing
        // separator, "." or "..". The three rows expect the same words.
        QTest::newRow("ends in a separator") << "d1/"
                                             << "路径的最后一段是文件夹，缺少文件名";
        QTest::newRow("ends in a dot") << "d1/."
                                       << "路径的最后一段是文件夹，缺少文件名";
        QTest::newRow("ends in two dots") << "d1/d2/.."
                                          << "路径的最后一段是文件夹，缺少文件名";
        // If ".." were resolved as text, d1/../r.txt would be r.txt in the fresh folder and could
        // be written. The expected error shows the path is walked as the system walks it, so the
        // missing d1 is found.
        QTest::newRow("missing folder before ..") << "d1/../r.txt"
                                                  << "路径中的文件夹不存在";
        // Here the part before ".." exists but is a regular file. That gets its own reason,
        // distinct from a folder that is missing.
        QTest::newRow("a file before ..") << "file/../r.txt"
                                          << "路径中有一段不是文件夹";
    }
    void atomicWriteSaysWhy()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // A regular file named "file" is made for the row that walks through it. The closing
        // listing expects it to be the only entry.
        测试::写入(dir.filePath(QStringLiteral("file")), "x");
        // The path is joined by hand so that it keeps its trailing separator and dot parts exactly
        // as written. The message must quote it that way.
        const QString full = dir.path() + QLatin1Char('/') + path;
        try {
            原子写入(full, "report");
            QFAIL("written");
        } catch (const morvane::Failure &f) {
            QCOMPARE(f.message(), QStringLiteral("无法写入 %1：%2").arg(full, reason));
        }
        // nothing was made on the way
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"file"});
    }

    // Reading never waits on a pipe or runs to the end of a device.
    void readingTakesRegularFilesOnly_data() { 读不得的行(); }
    void readingTakesRegularFilesOnly()
    {
        QFETCH(QString, made);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("城市.txt"));
        QVERIFY(测试::造特殊文件(path, made));
        // Both forms, with a limit of 4096 and without one, must throw 不是普通文件 for each kind. The
        // pipe has no writer, so an open of it for reading would block and the case would hang.
        QVERIFY_THROWS_EXCEPTION(不是普通文件, 读取文件(path, 4096));
        QVERIFY_THROWS_EXCEPTION(不是普通文件, 读取文件(path));
    }

    void readingStopsAtTheLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        // 10,000 bytes is more than the limit. With 4096 the result is cut to exactly 4096 bytes,
        // and without a limit the whole 10,000 come back.
        测试::写入(path, QByteArray(10000, 'a'));
        QCOMPARE(读取文件(path, 4096), QByteArray(4096, 'a'));
        QCOMPARE(读取文件(path).size(), 10000);
        // A missing file is reported as morvane::Failure and not returned as an empty array.
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, 读取文件(dir.filePath(QStringLiteral("missing"))));
    }

    // One holder at a time: a second one waits its time and goes without,
    // and takes the lock once the first has let go (in a folder that does
    // not exist yet, too).
    void folderLockHasOneHolder()
    {
        // 子/夹 does not exist yet under the emptied data folder, so taking the lock must create
        // what it needs.
        const QString folder = 数据文件(QStringLiteral("子/夹"));
        QElapsedTimer waited;
        {
            const 数据夹锁 first(folder);
            QVERIFY(first.已锁定());
            waited.start();
            // The second lock is given 300 ms to wait while the first is still held in this scope.
            const 数据夹锁 second(folder, 300);
            QVERIFY(!second.已锁定());
            // The bound is 250 rather than 300 to leave room for timer granularity. It shows that
            // the second lock waited before giving up.
            QVERIFY(waited.elapsed() >= 250);
        }
        // Leaving the braces destroys both locks and releases the first. A lock asked for with a
        // wait of 0 must then succeed at once.
        const 数据夹锁 later(folder, 0);
        QVERIFY(later.已锁定());
    }

    void dataFolderFollowsXdg()
    {
        // The test environment sets XDG_DATA_HOME. The data folder is the fixed two-level
        // subfolder named here under that value.
        QCOMPARE(数据文件夹(), QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Tovrik/Morvane"));
    }

    // An XDG_DATA_HOME that is not absolute is ignored, as the XDG rules say:
    // it would move the data folder with the current folder.
    void dataFolderIgnoresRelativeXdg_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("relative") << QByteArray("share");
        QTest::newRow("dot-relative") << QByteArray("./.local/share");
        QTest::newRow("empty") << QByteArray("");
    }
    void dataFolderIgnoresRelativeXdg()
    {
        QFETCH(QByteArray, value);
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        // The guard puts the saved value back at scope exit, even when QCOMPARE returns early.
        // Later tests then see the environment's XDG_DATA_HOME again.
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", saved); });
        qputenv("XDG_DATA_HOME", value);
        // With the value ignored, the fallback is .local/share under the home folder. The test
        // environment points that home at 测试::临时主目录.
        QCOMPARE(数据文件夹(), 测试::临时主目录() + QStringLiteral("/.local/share/Tovrik/Morvane"));
    }

    // The settings dialog's writes: only the lines of the keys it sets change.
    void settingsRewrite_data()
    {
        // Each row gives the file text before, one key and value set in [General], and the exact
        // bytes expected after.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("replaced in place, the rest kept")
            << QByteArray("; mine\n[General]\nnews_host=old\nunknown=1\n\n[Other]\nnews_host=x\n") << "news_host"
            << "new" << QByteArray("; mine\n[General]\nnews_host=new\nunknown=1\n\n[Other]\nnews_host=x\n");
        // A key that is missing is put right after the last key line of [General], before the
        // blank line that leads into [Other], not at the end of the file.
        QTest::newRow("missing key after the last of [General]")
            << QByteArray("[General]\nnews_host=a\n\n[Other]\ny=1\n") << "timeout_s"
            << "5" << QByteArray("[General]\nnews_host=a\ntimeout_s=5\n\n[Other]\ny=1\n");
        // QSettings reads lines before any header as [General]. So they count as that section, and
        // the new key follows news_host ahead of [Other].
        QTest::newRow("keys before any section are [General]")
            << QByteArray("news_host=a\n[Other]\ny=1\n") << "timeout_s"
            << "5" << QByteArray("news_host=a\ntimeout_s=5\n[Other]\ny=1\n");
        QTest::newRow("header only") << QByteArray("[General]\n[Other]\ny=1\n") << "timeout_s"
                                     << "5" << QByteArray("[General]\ntimeout_s=5\n[Other]\ny=1\n");
        // With no [General] a new section is added at the end. The file's missing final line end
        // is supplied first, and a blank line separates the two.
        QTest::newRow("no [General]: made at the end") << QByteArray("[Other]\ny=1") << "news_host"
                                                       << "n" << QByteArray("[Other]\ny=1\n\n[General]\nnews_host=n\n");
        QTest::newRow("empty file") << QByteArray() << "news_host"
                                    << "n" << QByteArray("[General]\nnews_host=n\n");
        // Only the value between "=" and the comment changes. The indentation, the blanks around
        // "=" and the comment stay as they were.
        QTest::newRow("comment after the value stays")
            << QByteArray("[General]\n  news_host = old ; the office\n") << "news_host"
            << "new" << QByteArray("[General]\n  news_host = new ; the office\n");
        // The quotes hide the semicolon, so the comment starts only at " ; c". The whole quoted
        // value, quotes included, is replaced by v.
        QTest::newRow("semicolon in quotes is no comment")
            << QByteArray("report_viewer=\"a;b\" ; c\n") << "report_viewer"
            << "v" << QByteArray("report_viewer=v ; c\n");
        // The line ends the file already uses are followed, so the added line ends in CR LF as
        // well.
        QTest::newRow("CR LF lines") << QByteArray("[General]\r\nnews_host=a\r\n") << "files_host"
                                     << "f" << QByteArray("[General]\r\nnews_host=a\r\nfiles_host=f\r\n");
        // [General] is found whatever the case of its name. Other sections are matched by exact
        // case, as a sectionRewrite row shows.
        QTest::newRow("lower-case section name") << QByteArray("[general]\nnews_host=a\n") << "news_host"
                                                 << "b" << QByteArray("[general]\nnews_host=b\n");
        // The byte-order mark and the bytes that are not UTF-8 in the comment pass through
        // unchanged. Only the key's own line is rewritten.
        QTest::newRow("byte-order mark and other bytes kept")
            << QByteArray("\xEF\xBB\xBF[General]\n; \xFF\xFE\nnews_host=a\n") << "news_host"
            << "b" << QByteArray("\xEF\xBB\xBF[General]\n; \xFF\xFE\nnews_host=b\n");
        // Setting an empty value leaves "ca_file=" in place and keeps the line.
        QTest::newRow("emptied") << QByteArray("ca_file=/x.pem\n") << "ca_file"
                                 << "" << QByteArray("ca_file=\n");
        QTest::newRow("a key of another section is not ours")
            << QByteArray("[Other]\nnews_host=x\n") << "news_host"
            << "n" << QByteArray("[Other]\nnews_host=x\n\n[General]\nnews_host=n\n");
        QTest::newRow("byte-order mark and [General] only: the key goes under it")
            << QByteArray("\xEF\xBB\xBF[General]\n") << "timeout_s"
            << "5" << QByteArray("\xEF\xBB\xBF[General]\ntimeout_s=5\n");
        // A line that ends in a backslash takes the next one into it.
        QTest::newRow("a key taken into the line before gets a line of its own")
            << QByteArray("[General]\nreport_viewer=/opt/v\\\nweather_appkey=old\n[Other]\n") << "weather_appkey"
            << "new"
            << QByteArray("[General]\nreport_viewer=/opt/v\\\nweather_appkey=old\nweather_appkey=new\n[Other]\n");
        // Writing the key whose value ran on replaces that value and drops its trailing backslash.
        // The next line, weather_appkey=k, is then a key of its own again.
        QTest::newRow("a value that ran on ends where it is written")
            << QByteArray("[General]\nreport_viewer=/opt/v\\\nweather_appkey=k\n") << "report_viewer"
            << "/usr/bin/v" << QByteArray("[General]\nreport_viewer=/usr/bin/v\nweather_appkey=k\n");
        // As QSettings reads it, the [General] after "y=a\" is part of y's value and not a header.
        // So a real [General] is added at the end.
        QTest::newRow("a section header taken into a line is no section")
            << QByteArray("[Other]\ny=a\\\n[General]\nnews_host=x\n") << "news_host"
            << "n" << QByteArray("[Other]\ny=a\\\n[General]\nnews_host=x\n\n[General]\nnews_host=n\n");
        // The line end and empty line put after the trailing backslash stop the run-on, as the
        // continuation rows further down show. timeout_s is then read on a line of its own.
        QTest::newRow("backslash at the end of the file") << QByteArray("[General]\nx=a\\") << "timeout_s"
                                                          << "5" << QByteArray("[General]\nx=a\\\n\ntimeout_s=5\n");
        QTest::newRow("backslash and line end at the end of the file")
            << QByteArray("[General]\nx=a\\\n") << "timeout_s"
            << "5" << QByteArray("[General]\nx=a\\\n\ntimeout_s=5\n");
        // With quotes open to the end of the file, every later line would become part of x's
        // value. So the new key goes before the x line, still after news_host.
        QTest::newRow("quotes open to the end: the key goes before them")
            << QByteArray("[General]\nnews_host=n\nx=\"a\n") << "timeout_s"
            << "5" << QByteArray("[General]\nnews_host=n\ntimeout_s=5\nx=\"a\n");
        // Open quotes and no [General]: a section added at the end would be swallowed. So the key
        // goes at the very top, where lines count as [General].
        QTest::newRow("quotes open to the end, no [General]: the key goes first")
            << QByteArray("[Other]\nx=\"a\n") << "timeout_s"
            << "5" << QByteArray("timeout_s=5\n[Other]\nx=\"a\n");
    }
    void settingsRewrite()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        // The one-key form of 改写设置文本 writes into [General]. It works on bytes, so the whole output
        // is compared byte for byte.
        const QByteArray written = 改写设置文本(before, {{key, value}});
        QCOMPARE(written, after);
        // The expected bytes are also read back through QSettings. This proves they mean the value
        // just set, not only that they match text written by hand.
        QCOMPARE(读回(written, key), std::optional<QString>(value));
    }

    // The chats' sections: the keys of one named section change in place,
    // a section not there is added at the end; no other line changes.
    void sectionRewrite_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("keyValues"); // key=value
        QTest::addColumn<QByteArray>("after");
        // This shared prefix makes the first row's expected output the prefix itself, followed by
        // a blank line and the new section.
        const QByteArray general = "; mine\n[General]\nnews_host=n\n";
        // A new section is added after a blank line, with its keys in the order given.
        QTest::newRow("a new section at the end, after an empty line")
            << general << "chat.team" << QStringList{"type=wecom", "url=https://h.example/s?key=k"}
            << general + "\n[chat.team]\ntype=wecom\nurl=https://h.example/s?key=k\n";
        QTest::newRow("into an empty file")
            << QByteArray() << "chat.team" << QStringList{"type=slack"} << QByteArray("[chat.team]\ntype=slack\n");
        QTest::newRow("a key of the section changed in place, the rest kept")
            << QByteArray("[chat.team]\ntype=wecom ; the robot\nurl=u\n\n[chat.ops]\ntype=wecom\n") << "chat.team"
            << QStringList{"type=dingtalk"}
            << QByteArray("[chat.team]\ntype=dingtalk ; the robot\nurl=u\n\n[chat.ops]\ntype=wecom\n");
        // A new key goes after the section's last key line and before the blank line that leads
        // into the next section.
        QTest::newRow("a key added after the section's last key, before the next section")
            << QByteArray("[chat.team]\ntype=wecom\nurl=u\n\n[chat.ops]\ntype=wecom\n") << "chat.team"
            << QStringList{"form=text"}
            << QByteArray("[chat.team]\ntype=wecom\nurl=u\nform=text\n\n[chat.ops]\ntype=wecom\n");
        QTest::newRow("the same key of another section stays")
            << QByteArray("[chat.ops]\ntype=wecom\n[chat.team]\ntype=slack\n") << "chat.team"
            << QStringList{"type=teams"} << QByteArray("[chat.ops]\ntype=wecom\n[chat.team]\ntype=teams\n");
        // "type=x" comes before any header, so it belongs to [General] and not to chat.a. chat.a
        // is therefore made new at the end.
        QTest::newRow("[General]'s keys are not the section's")
            << QByteArray("type=x\n[General]\nurl=y\n") << "chat.a" << QStringList{"url=z"}
            << QByteArray("type=x\n[General]\nurl=y\n\n[chat.a]\nurl=z\n");
        QTest::newRow("a name in Chinese, found as written")
            << QByteArray("[chat.运维]\ntype=wecom\n") << "chat.运维" << QStringList{"type=feishu"}
            << QByteArray("[chat.运维]\ntype=feishu\n");
        // QSettings writes section names that are not ASCII escaped with %U and hex digits. The
        // escaped header is still matched to the name given and left as it was written.
        QTest::newRow("a name QSettings wrote escaped, found")
            << QByteArray("[chat.%U8FD0%U7EF4]\ntype=wecom\n") << "chat.运维" << QStringList{"type=feishu"}
            << QByteArray("[chat.%U8FD0%U7EF4]\ntype=feishu\n");
        // A section that does not exist is written with its name in plain characters, not escaped.
        QTest::newRow("a name in Chinese, made as written")
            << QByteArray() << "chat.运维" << QStringList{"type=wecom"} << QByteArray("[chat.运维]\ntype=wecom\n");
        // Blanks inside the brackets are ignored when the header's name is compared, and the
        // header keeps them.
        QTest::newRow("blanks around the header's name")
            << QByteArray("[ chat.team ]\ntype=a\n") << "chat.team" << QStringList{"type=b"}
            << QByteArray("[ chat.team ]\ntype=b\n");
        // Section names other than [General] are compared by exact case, so [Chat.Team] stays and
        // chat.team is added new.
        QTest::newRow("another case is another section")
            << QByteArray("[Chat.Team]\ntype=a\n") << "chat.team" << QStringList{"type=b"}
            << QByteArray("[Chat.Team]\ntype=a\n\n[chat.team]\ntype=b\n");
        // When the same header appears twice, the key is changed under each of them.
        QTest::newRow("the section twice: both changed")
            << QByteArray("[chat.t]\ntype=a\n[x]\n[chat.t]\ntype=c\n") << "chat.t" << QStringList{"type=b"}
            << QByteArray("[chat.t]\ntype=b\n[x]\n[chat.t]\ntype=b\n");
        // A file with CR LF lines gets its blank line, header and keys all ending in CR LF. The
        // byte-order mark stays first.
        QTest::newRow("CR LF lines and a byte-order mark")
            << QByteArray("\xEF\xBB\xBF[General]\r\nnews_host=n\r\n") << "chat.t" << QStringList{"type=a", "url=u"}
            << QByteArray("\xEF\xBB\xBF[General]\r\nnews_host=n\r\n\r\n[chat.t]\r\ntype=a\r\nurl=u\r\n");
        QTest::newRow("emptied, not removed") << QByteArray("[chat.t]\ntype=a\nsecret=s\n") << "chat.t"
                                              << QStringList{"secret="} << QByteArray("[chat.t]\ntype=a\nsecret=\n");
        // A value with a comma or a semicolon is quoted. Without quotes QSettings would read a
        // list, or take the rest as a comment.
        QTest::newRow("a value with a comma and a semicolon, quoted")
            << QByteArray("[chat.t]\ntype=a\n") << "chat.t" << QStringList{"url=https://h.example/a,b;c"}
            << QByteArray("[chat.t]\ntype=a\nurl=\"https://h.example/a,b;c\"\n");
        // The [chat.t] after "y=a\" belongs to y's value, so it is not the section. A real one is
        // added at the end.
        QTest::newRow("a header taken into the line before is no header")
            << QByteArray("[x]\ny=a\\\n[chat.t]\ntype=a\n") << "chat.t" << QStringList{"type=b"}
            << QByteArray("[x]\ny=a\\\n[chat.t]\ntype=a\n\n[chat.t]\ntype=b\n");
        // Quotes open at the end of the section would swallow a key added after them, so the key
        // goes before the x line.
        QTest::newRow("quotes open at the end of the section: the key goes before")
            << QByteArray("[chat.t]\ntype=a\nx=\"b\n") << "chat.t" << QStringList{"url=u"}
            << QByteArray("[chat.t]\ntype=a\nurl=u\nx=\"b\n");
    }
    void sectionRewrite()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QStringList, keyValues);
        QFETCH(QByteArray, after);
        QList<std::pair<QString, QString>> values;
        for (const QString &kv : keyValues)
            values.append({kv.section(u'=', 0, 0), kv.section(u'=', 1)});
        const QByteArray written = 改写设置文本(before, section, values);
        QCOMPARE(written, after);
        for (const auto &[key, value] : values)
            QCOMPARE(读回(written, section + u'/' + key), std::optional<QString>(value));
    }

    // A section the file ends inside the quotes of cannot be added: the
    // quotes would take it in.
    void sectionAfterOpenQuotesIsRefused()
    {
        // A new section after quotes left open would become part of the quoted value. So the call
        // throws rather than write a section that would not be read as one.
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, 改写设置文本("[x]\ny=\"a\n", QStringLiteral("chat.t"),
                                                                {{QStringLiteral("type"), QStringLiteral("a")}}));
    }

    void sectionRemoved_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QByteArray>("after");
        // Removing a section takes its header and everything up to the next header, its comment
        // and blank line included.
        QTest::newRow("between two sections: up to the next header")
            << QByteArray("[General]\nn=1\n\n[chat.a]\ntype=w\n; about ops\n\n[chat.b]\ntype=s\n") << "chat.a"
            << QByteArray("[General]\nn=1\n\n[chat.b]\ntype=s\n");
        // A section at the end goes together with the blank lines before it, so the file ends
        // right after n=1 and its line end.
        QTest::newRow("at the end: the empty lines before it go too")
            << QByteArray("[General]\nn=1\n\n\n[chat.a]\ntype=w\nurl=u") << "chat.a" << QByteArray("[General]\nn=1\n");
        // Removing the only section leaves an empty file.
        QTest::newRow("the only section") << QByteArray("[chat.a]\ntype=w\n") << "chat.a" << QByteArray();
        QTest::newRow("twice: both") << QByteArray("[chat.a]\ntype=w\n[x]\ny=1\n[chat.a]\nurl=u\n") << "chat.a"
                                     << QByteArray("[x]\ny=1\n");
        // Only an exact name matches: chat.ab and Chat.a both stay.
        QTest::newRow("not there: nothing changes") << QByteArray("[chat.ab]\ntype=w\n[Chat.a]\ntype=w\n") << "chat.a"
                                                    << QByteArray("[chat.ab]\ntype=w\n[Chat.a]\ntype=w\n");
        // An escaped header is matched to the plain name given and removed.
        QTest::newRow("escaped header") << QByteArray("[chat.%U8FD0%U7EF4]\ntype=w\n[x]\n") << "chat.运维"
                                        << QByteArray("[x]\n");
        // The [x] inside chat.a's run-on value goes with chat.a, so everything up to [z] is
        // removed.
        QTest::newRow("a header taken into a value is no header of its own")
            << QByteArray("[chat.a]\ntype=w\\\n[x]\ny=1\n[z]\n") << "chat.a" << QByteArray("[z]\n");
        // The empty line right after y's trailing backslash is kept with [x], although it stands
        // just before the removed header.
        QTest::newRow("an empty line a value takes in stays")
            << QByteArray("[x]\ny=1\\\n\n[chat.a]\ntype=w\n") << "chat.a" << QByteArray("[x]\ny=1\\\n\n");
        // Asking to remove General leaves the file as it was.
        QTest::newRow("[General] is never removed")
            << QByteArray("[General]\nn=1\n") << "General" << QByteArray("[General]\nn=1\n");
    }
    void sectionRemoved()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QByteArray, after);
        const QByteArray written = 删去设置节(before, section);
        QCOMPARE(written, after);
        QTemporaryDir dir;
        测试::写入(dir.filePath(QStringLiteral("a.ini")), written);
        const QSettings ini(dir.filePath(QStringLiteral("a.ini")), QSettings::IniFormat);
        // QSettings must find no group of that name left. The check is skipped for General, which
        // stays.
        if (section != u"General")
            QVERIFY(!ini.childGroups().contains(section));
    }

    // Values written into files whose lines run on (a backslash at the end,
    // quotes left open) read back as written, and the keys already there
    // keep what they read as; nothing else changes.
    void settingsWrittenIntoRunOnLinesReadBack_data()
    {
        // Each row is a file with lines that run on, a trailing backslash or quotes left open,
        // into which the three keys below are written.
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("backslash before the key")
            << QByteArray("[General]\nreport_viewer=/opt/v\\\nweather_appkey=k\n");
        QTest::newRow("backslash, CR LF") << QByteArray("[General]\r\nca_file=/c\\\r\nweather_appkey=k\r\n");
        QTest::newRow("backslash at the end") << QByteArray("[General]\nnews_host=n\\");
        QTest::newRow("two lines run on") << QByteArray("a=1\\\nb=2\\\nweather_appkey=k\n[Other]\nz=1\n");
        QTest::newRow("quotes left open") << QByteArray("[General]\nnews_host=\"n\nweather_appkey=k\n");
        QTest::newRow("header taken in") << QByteArray("[Other]\ny=a\\\n[General]\nweather_appkey=k\n");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[General]\nx=\\\n");
    }
    void settingsWrittenIntoRunOnLinesReadBack()
    {
        QFETCH(QByteArray, before);
        // weather_appkey appears in most rows, report_viewer in some of them as the line that runs
        // on, and timeout_s in none, so the set covers replace, rewrite and insert.
        const QStringList keys{QStringLiteral("weather_appkey"), QStringLiteral("report_viewer"),
                               QStringLiteral("timeout_s")};
        // The report_viewer value ends in a backslash. Written bare, it would itself take the next
        // line in, so it must come back exactly as written.
        const QList<std::pair<QString, QString>> values{{keys[0], QStringLiteral("0123456789abcdef")},
                                                        {keys[1], QStringLiteral("C:\\Tools\\")},
                                                        {keys[2], QStringLiteral("7")}};
        // each alone, and all at once
        QList<QList<std::pair<QString, QString>>> writes;
        for (const auto &value : values)
            writes.append({value});
        writes.append(values);
        // Each write starts again from the same before text, so the results of the earlier writes
        // do not build up.
        for (const auto &write : std::as_const(writes)) {
            const QByteArray after = 改写设置文本(before, write);
            // The output itself is put in the failure message, so a failing row shows the bytes
            // that were produced.
            for (const auto &[key, value] : write)
                QVERIFY2(读回(after, key) == value, after.constData());
            // keys not written read as before, unless one written was taken into them
            QTemporaryDir dir;
            测试::写入(dir.filePath(QStringLiteral("before.ini")), before);
            const QSettings old(dir.filePath(QStringLiteral("before.ini")), QSettings::IniFormat);
            // allKeys is taken from the file as it was before, as QSettings reads it, run-on
            // values included.
            for (const QString &key : old.allKeys()) {
                const bool set =
                    std::any_of(write.begin(), write.end(), [&](const auto &kv) { return kv.first == key; });
                // A key counts as taken in when "key=" of a key that was written appears inside an
                // old value, meaning a swallowed line. Writing it changes that value, so such keys
                // are not compared.
                const bool tookAKey = std::any_of(write.begin(), write.end(), [&](const auto &kv) {
                    return old.value(key).toString().contains(kv.first + u'=');
                });
                if (!set && !tookAKey)
                    QVERIFY2(读回(after, key) == old.value(key).toString(), qPrintable(key));
            }
        }
    }

    // A line of 设置.ini that takes the next one into it is said, with its
    // number; the lines where QSettings reads no such thing are not.
    void settingsLineContinuation_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("problem");
        // Lines are counted from 1. The message names the first line that takes the next one into
        // it.
        const QString backslash = QStringLiteral("设置.ini 第 %1 行以反斜杠结尾，下一行被当作它的一部分");
        const QString quotes = QStringLiteral("设置.ini 第 %1 行的引号没有配对，下一行被当作它的一部分");
        QTest::newRow("backslash at the end of a value")
            << QByteArray("[General]\nreport_viewer=/opt/viewer\\\nnews_host=n\n") << backslash.arg(2);
        QTest::newRow("CR LF lines") << QByteArray("[General]\r\nx=a\\\r\nnews_host=n\r\n") << backslash.arg(2);
        QTest::newRow("byte-order mark counts no line")
            << QByteArray("\xEF\xBB\xBF[General]\n\nx=a\\\nnews_host=n\n") << backslash.arg(3);
        // Only the first run-on line is reported, even when the next one runs on too.
        QTest::newRow("two in a row: the first") << QByteArray("x=a\\\ny=b\\\nnews_host=n\n") << backslash.arg(1);
        QTest::newRow("quotes left open") << QByteArray("x=\"a\nnews_host=n\n") << quotes.arg(1);
        // None of the rows from here on is read by QSettings as a line that runs on. So no problem
        // is reported, and news_host is kept.
        QTest::newRow("escaped backslash") << QByteArray("x=a\\\\\nnews_host=n\n") << QString();
        QTest::newRow("backslash then a blank") << QByteArray("x=a\\ \nnews_host=n\n") << QString();
        QTest::newRow("backslash before an empty line") << QByteArray("x=a\\\n\nnews_host=n\n") << QString();
        QTest::newRow("backslash at the very end") << QByteArray("news_host=n\nx=a\\") << QString();
        QTest::newRow("backslash in a comment line") << QByteArray("; c\\\nnews_host=n\n") << QString();
        QTest::newRow("backslash in a comment after a value") << QByteArray("x=1 ; c\\\nnews_host=n\n") << QString();
        QTest::newRow("quoted backslash") << QByteArray("x=\"a\\\\\"\nnews_host=n\n") << QString();
    }
    void settingsLineContinuation()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, problem);
        // Each row's file gets its own modification time, so 设置::读取 cannot reuse what it read for
        // an earlier row.
        QVERIFY(写入设置文件(ini));
        const 设置 s = 设置::读取();
        QCOMPARE(s.问题, problem);
        // as QSettings itself reads the file: news_host is lost exactly when it is said
        QCOMPARE(s.news_host.isEmpty(), !problem.isEmpty());
    }

    // A value written by hand with commas in it, which QSettings reads as a
    // list, is the line as written: the cities parted by ",", an address
    // with a comma in its query.
    void settingsWithCommasWrittenByHand_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("cities");
        QTest::addColumn<QString>("feed");
        QTest::newRow("cities parted by ,") << QByteArray("[General]\nmore_cities=北京,杭州, 青岛\n")
                                            << QStringList{"北京", "杭州", "青岛"} << QString();
        // The wide comma "，" separates cities as "," does. Blanks around a name are trimmed, as
        // the first row's " 青岛" shows.
        QTest::newRow("cities parted by ， and ,")
            << QByteArray("more_cities=北京，杭州,青岛\n") << QStringList{"北京", "杭州", "青岛"} << QString();
        // A quoted value QSettings would read as one string is still split at its commas.
        QTest::newRow("quoted, as QSettings writes it")
            << QByteArray("more_cities=\"北京,杭州\"\n") << QStringList{"北京", "杭州"} << QString();
        // news_feed is kept as one string with its comma, where QSettings would have read a list.
        QTest::newRow("a feed address with a comma") << QByteArray("news_feed=https://f.example/rss?tags=a,b\n")
                                                     << QStringList() << "https://f.example/rss?tags=a,b";
    }
    void settingsWithCommasWrittenByHand()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, cities);
        QFETCH(QString, feed);
        // 写入设置文件 gives each row a fresh time, so these reads do not mix rows up.
        QVERIFY(写入设置文件(ini));
        const 设置 s = 设置::读取();
        QCOMPARE(s.more_cities, cities);
        QCOMPARE(s.news_feed, feed);
    }

    // Whatever the dialog writes, the program reads back as it was typed.
    void settingsValuesReadBack_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("plain");
        QTest::newRow("semicolon") << QStringLiteral("a;b");
        QTest::newRow("comma") << QStringLiteral("a,b");
        QTest::newRow("leading blank") << QStringLiteral(" lead");
        QTest::newRow("trailing blank") << QStringLiteral("trail ");
        QTest::newRow("quote") << QStringLiteral("q\"uote");
        QTest::newRow("backslash at the end") << QStringLiteral("back\\");
        QTest::newRow("looks like a type") << QStringLiteral("@ByteArray(x)");
        QTest::newRow("at sign") << QStringLiteral("@");
        QTest::newRow("equals sign") << QStringLiteral("x=y");
        QTest::newRow("hash") << QStringLiteral("#hash");
        QTest::newRow("brackets") << QStringLiteral("[x]");
        QTest::newRow("empty") << QString();
        QTest::newRow("tab") << QStringLiteral("tab\there");
        QTest::newRow("line breaks") << QStringLiteral("a\r\nb");
        QTest::newRow("control character then hex digits") << QStringLiteral("\x01"
                                                                             "abc");
        QTest::newRow("non-Latin path") << QStringLiteral("/home/用户/证书 1.pem");
    }
    void settingsValuesReadBack()
    {
        QFETCH(QString, value);
        // Each value is written into an empty file and into one that already has the key with a
        // comment. This covers both the insert path and the in-place replace path.
        for (const QByteArray &before : {QByteArray(), QByteArray("[General]\nreport_viewer=old ; c\n")}) {
            测试::写入(设置::文件路径(), 改写设置文本(before, {{QStringLiteral("report_viewer"), value}}));
            // The file is read with QSettings directly, so the check is on how the INI format
            // itself reads the bytes written.
            const QSettings ini(设置::文件路径(), QSettings::IniFormat);
            QCOMPARE(ini.value(QStringLiteral("report_viewer")).toString(), value);
        }
    }

    // 设置.ini holds the weather key: made new, it is the user's alone
    // whatever the umask; one that is there keeps its mode. Every other file
    // follows the umask, as before.
    void newFileModes_data()
    {
        QTest::addColumn<bool>("settings"); // 保存设置; else 原子写入 of another file
        QTest::addColumn<int>("mask");      // the umask of the write
        QTest::addColumn<int>("existing");  // the mode of the file there before; -1: none
        QTest::addColumn<bool>("link");     // the path is a symbolic link to the file
        QTest::addColumn<int>("mode");
        // New settings files get 0600 whatever the umask. Files that already exist keep their
        // mode, through a link the target's. Other new files follow the umask: 0666 without 022 is
        // 0644, and without 027 is 0640.
        QTest::newRow("new settings, umask 022") << true << 022 << -1 << false << 0600;
        QTest::newRow("new settings, umask 0") << true << 0 << -1 << false << 0600;
        QTest::newRow("settings there, 0644") << true << 022 << 0644 << false << 0644;
        QTest::newRow("settings there, 0640, umask 077") << true << 077 << 0640 << false << 0640;
        QTest::newRow("settings through a link: the target's mode") << true << 022 << 0664 << true << 0664;
        QTest::newRow("another file, umask 022") << false << 022 << -1 << false << 0644;
        QTest::newRow("another file, umask 027") << false << 027 << -1 << false << 0640;
        QTest::newRow("another file there, 0600") << false << 022 << 0600 << false << 0600;
    }
    void newFileModes()
    {
        QFETCH(bool, settings);
        QFETCH(int, mask);
        QFETCH(int, existing);
        QFETCH(bool, link);
        QFETCH(int, mode);
        const QString path = settings ? 设置::文件路径() : 数据文件(QStringLiteral("早报.txt"));
        QString file = path;
        // In the link row the real file lives outside the data folder and the settings path
        // becomes a link to it, so the data folder must exist first.
        if (link) {
            file = 测试::临时主目录() + QStringLiteral("/elsewhere/设置.ini");
            测试::写入(file, "[General]\n");
            QVERIFY(QDir().mkpath(数据文件夹()));
            QVERIFY(QFile::link(file, path));
        } else if (existing >= 0) {
            测试::写入(file, "[General]\n");
        }
        // chmod sets the exact starting mode, which the umask does not touch, so the row's
        // existing mode is the one the file has.
        if (existing >= 0)
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(existing)), 0);
        // umask is process-wide and returns the previous mask. The guard restores it even when a
        // comparison fails, so later tests write with the usual mask.
        const mode_t before = ::umask(mode_t(mask));
        const auto restore = qScopeGuard([&] { ::umask(before); });
        if (settings)
            保存设置({{QStringLiteral("weather_appkey"), QStringLiteral("0123456789abcdef0123456789abcdef")}});
        else
            原子写入(path, "report");
        // 权限位 follows links, so in the link row this is the mode of the target file.
        QCOMPARE(权限位(file), mode_t(mode));
        // The settings path must still be a link after the save, not a regular file put in its
        // place.
        if (link)
            QCOMPARE(测试::文件种类(path), QStringLiteral("link"));
    }

    // What hides a secret in a text before it is shown.
    void secretsHidden_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<QString>("shown");
        // Every occurrence of the secret is replaced by ***, not only the first one.
        QTest::newRow("every time it is there")
            << "k=c0ffee42c0ffee42, again c0ffee42c0ffee42" << QStringList{"c0ffee42c0ffee42"} << "k=***, again ***";
        // The secret is also found in its percent-encoded form, as it appears inside a query
        // string.
        QTest::newRow("percent-encoded, as in an address")
            << "appkey=a%2Bb%2Fc%3D%3D" << QStringList{"a+b/c=="} << "appkey=***";
        // The longer secret is replaced first. With the shorter one first, "[beefbeefcafe]" would
        // become "[***cafe]" and leave part of the longer one showing.
        QTest::newRow("the longest first") << "[beefbeefcafe]" << QStringList{"beefbeef", "beefbeefcafe"} << "[***]";
        QTest::newRow("nothing given, nothing noted") << "无法启动 gedit" << QStringList{} << "无法启动 gedit";
        // An empty secret would match at every position. It is passed over and the text comes back
        // unchanged.
        QTest::newRow("an empty secret hides nothing")
            << "无法启动 gedit" << QStringList{QString()} << "无法启动 gedit";
    }
    void secretsHidden()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, secrets);
        QFETCH(QString, shown);
        QCOMPARE(隐去机密(text, secrets), shown);
    }

    // Once the settings are read, the key is hidden in any text, also where
    // the file gives it in a form the reader does not take as the key (the
    // line taken into the one before it shows it inside that one's value).
    void keyOfTheSettingsIsHidden_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("key");
        QTest::newRow("taken into the viewer's line")
            << QByteArray("[General]\nreport_viewer=/opt/viewer\\\nweather_appkey=9ff3bcff2243182040e21a35f4d81590\n")
            << "9ff3bcff2243182040e21a35f4d81590";
        QTest::newRow("in effect") << QByteArray("[General]\nweather_appkey=1a0edc5d5c22eb87b1709df38d8c350d\n")
                                   << "1a0edc5d5c22eb87b1709df38d8c350d";
        QTest::newRow("quoted, with a comment")
            << QByteArray("weather_appkey = \"5abdbad6cf4021b46639f7b4e2eed7de\" ; mine\n")
            << "5abdbad6cf4021b46639f7b4e2eed7de";
        QTest::newRow("its own line ends in a backslash")
            << QByteArray("weather_appkey=77aa77bb77cc77dd\\\nnews_host=n\n") << "77aa77bb77cc77dd";
        QTest::newRow("the built-in one") << QByteArray("[General]\n") << QString::fromLatin1(默认天气密钥);
    }
    void keyOfTheSettingsIsHidden()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, key);
        测试::写入(设置::文件路径(), ini);
        // Reading the settings notes the key, so the calls to 隐去机密 below with one argument know
        // what to hide.
        const 设置 s = 设置::读取();
        // The first message carries report_viewer, which in the first row holds the key taken into
        // it. The second carries the effective key and the third the row's key itself.
        for (const QString &message :
             {QStringLiteral("无法启动 %1 打开早报").arg(s.report_viewer),
              QStringLiteral("天气请求失败：%1").arg(s.weather_appkey), QStringLiteral("appkey=%1&").arg(key)}) {
            const QString shown = 隐去机密(message);
            // Not even the first 16 characters of the key may show, so the hiding must not leave a
            // leading part of it visible.
            QVERIFY2(!shown.contains(key) && !shown.contains(key.left(16)), qPrintable(shown));
        }
        // The output must carry the *** marker, so the key is replaced and not just dropped.
        QVERIFY(隐去机密(QStringLiteral("appkey=%1&").arg(key)).contains(u"***"));
    }

    void settingsSavedAtomicallyKeepingTheRest()
    {
        // The file holds a comment, a key the program does not know and another section, and all
        // of them must survive the save.
        const QByteArray mine = "; my hosts\n[General]\nnews_host=old\ncache_later=7\n[Window]\nx=1\n";
        测试::写入(设置::文件路径(), mine);
        保存设置({{QStringLiteral("news_host"), QStringLiteral("n.test:8443")},
                  {QStringLiteral("weather_host"), QStringLiteral("w.test")}});
        // news_host is replaced in place. weather_host goes after cache_later, the last key of
        // [General], and before [Window].
        QCOMPARE(
            测试::读取(设置::文件路径()),
            QByteArray(
                "; my hosts\n[General]\nnews_host=n.test:8443\ncache_later=7\nweather_host=w.test\n[Window]\nx=1\n"));
        const 设置 s = 设置::读取();
        QCOMPARE(s.news_host, QStringLiteral("n.test:8443"));
        QCOMPARE(s.weather_host, QStringLiteral("w.test"));
        // 设置原值 returns only the asked-for keys that are in the file. files_host is missing, so it
        // is left out of the hash rather than mapped to an empty string.
        QCOMPARE(设置原值({QStringLiteral("news_host"), QStringLiteral("files_host")}),
                 (QHash<QString, QString>{{QStringLiteral("news_host"), QStringLiteral("n.test:8443")}}));
        // no file yet: one is made
        QVERIFY(QFile::remove(设置::文件路径()));
        // With the file removed, saving creates it, and a fresh read finds the value.
        保存设置({{QStringLiteral("timeout_s"), QStringLiteral("9")}});
        QCOMPARE(设置::读取().timeout_s, 9);
    }

    void settingsDefaults()
    {
        // init emptied the data folder, so there is no settings file and every field takes its
        // built-in default.
        const 设置 s = 设置::读取();
        QCOMPARE(s.news_host, QString());
        QCOMPARE(s.weather_host, QString());
        QCOMPARE(s.files_host, QString());
        QCOMPARE(s.weather_appkey, QStringLiteral("b88ebec03a4b50959a90190cf68af1fc"));
        QCOMPARE(s.timeout_s, 60);
        QCOMPARE(s.report_viewer, QStringLiteral("xdg-open"));
    }

    // A 设置.ini that is not a regular file gives the defaults and says so,
    // at once.
    void settingsThatAreNotAFile_data() { 读不得的行(); }
    void settingsThatAreNotAFile()
    {
        QFETCH(QString, made);
        const QString path = 设置::文件路径();
        // The data folder must exist before the special file can be made at the settings path.
        QVERIFY(QDir().mkpath(数据文件夹()));
        QVERIFY(测试::造特殊文件(path, made));
        // The kind is recorded first, so the end of the test can check that nothing turned it into
        // something else.
        const QString kind = 测试::文件种类(path);
        const 设置 s = 设置::读取();
        QCOMPARE(s.问题, QStringLiteral("设置.ini 不是普通文件，使用默认设置"));
        QCOMPARE(s.weather_appkey, QStringLiteral("b88ebec03a4b50959a90190cf68af1fc"));
        QCOMPARE(s.timeout_s, 60);
        QCOMPARE(s.news_host, QString());
        // A second read gives the same problem, so it is reported on every read and not just the
        // first one.
        QCOMPARE(设置::读取().问题, s.问题);
        // nor is it replaced by the settings dialog's save
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, 保存设置({{QStringLiteral("news_host"), QStringLiteral("n")}}));
        // 设置原值 finds nothing, because the special file is not read as settings.
        QVERIFY(设置原值({QStringLiteral("news_host")}).isEmpty());
        QCOMPARE(测试::文件种类(path), kind);
    }

    void settingsFromFile_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("newsHost");
        QTest::addColumn<int>("timeout");
        // Keys with no section are read as [General]. A timeout that is not a number, or is zero,
        // falls back to 60 with no problem reported.
        QTest::newRow("host and port") << QByteArray("[General]\nnews_host=127.0.0.1:8443\ntimeout_s=5\n")
                                       << QStringLiteral("127.0.0.1:8443") << 5;
        QTest::newRow("no section") << QByteArray("news_host=n.test\n") << QStringLiteral("n.test") << 60;
        QTest::newRow("bad timeout") << QByteArray("timeout_s=soon\n") << QString() << 60;
        QTest::newRow("zero timeout") << QByteArray("timeout_s=0\n") << QString() << 60;
    }
    void settingsFromFile()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, newsHost);
        QFETCH(int, timeout);
        测试::写入(设置::文件路径(), ini);
        const 设置 s = 设置::读取();
        QCOMPARE(s.news_host, newsHost);
        QCOMPARE(s.timeout_s, timeout);
        QCOMPARE(s.问题, QString());
    }

    // How old kept weather may be: whole days, 0 for never; anything else
    // is the default, 3.
    void cacheDays_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("days");
        QTest::newRow("not set") << QByteArray("[General]\n") << 3;
        QTest::newRow("a week") << QByteArray("[General]\ncache_days=7\n") << 7;
        // (rows in turn differ in size: QSettings may take a file of the
        // same size and time for the one it has read)
        QTest::newRow("negative") << QByteArray("[General]\ncache_days=-1\n") << 3;
        QTest::newRow("never") << QByteArray("[General]\ncache_days=0\n") << 0;
        QTest::newRow("not a number") << QByteArray("[General]\ncache_days=long\n") << 3;
        // Only whole numbers are taken, so 1.5 falls back to the default, just as a negative or a
        // word does.
        QTest::newRow("a fraction") << QByteArray("[General]\ncache_days=1.5\n") << 3;
    }
    void cacheDays()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, days);
        // These rows are written with 测试::写入 and not 写入设置文件. Their differing sizes are what keep
        // QSettings from reusing an earlier read.
        测试::写入(设置::文件路径(), ini);
        QCOMPARE(设置::读取().cache_days, days);
    }
};

MORVANE_TEST_GUILESS_MAIN(PlatformTest)
#include "tst_platform.moc"
