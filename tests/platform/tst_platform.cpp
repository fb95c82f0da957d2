// Code-page text, atomic files, the data folder and the settings.

#include "testenv.h"

#include "platform/datafolder.h"
#include "platform/failure.h"
#include "platform/settings.h"
#include "platform/textfile.h"

#include <QDir>
#include <QtTest>

using namespace 平台;

class PlatformTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { 测试::清空数据文件夹(); }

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
        const 编码结果 r = gb.编码(text);
        QCOMPARE(r.字节, bytes);
        QVERIFY(r.无损);
        QCOMPARE(gb.解码(bytes), text);
    }

    void invalidBytesDecodeToReplacement()
    {
        QCOMPARE(代码页("UTF-8").解码("a\xFF" "b"), QStringLiteral("a\uFFFDb"));
        QCOMPARE(代码页("GB18030").解码("\xC1"), QStringLiteral("\uFFFD")); // cut short
    }

    void unknownCodePageIsFailure()
    {
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, 代码页("NO-SUCH-CHARSET").编码(u"x"));
    }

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
        QCOMPARE(首行(bytes, 代码页("GB18030")), line);
    }

    void atomicWriteCreatesFolderAndReplaces()
    {
        const QString path = 数据文件(QStringLiteral("x.txt"));
        原子写入(path, "old");
        QCOMPARE(测试::读取(path), QByteArray("old"));
        原子写入(path, "new");
        QCOMPARE(测试::读取(path), QByteArray("new"));
        QCOMPARE(QDir(数据文件夹()).entryList(QDir::Files), QStringList{"x.txt"}); // no temporary left
    }

    void failedWriteKeepsNothingHalf()
    {
        // A folder where the file should be: the write cannot complete.
        const QString path = 数据文件(QStringLiteral("busy.txt"));
        QVERIFY(QDir().mkpath(path));
        try {
            原子写入(path, "data");
            QFAIL("written over a folder");
        } catch (const morvane::Failure &f) {
            // plain words, naming the file
            QCOMPARE(f.message(), QStringLiteral("无法写入 %1：同名的文件夹占用了这个位置").arg(QDir::toNativeSeparators(path)));
        }
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(QDir(数据文件夹()).entryList(QDir::Files), QStringList{});
    }

    void dataFolderFollowsXdg()
    {
        QCOMPARE(数据文件夹(), QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Tovrik/Morvane"));
    }

    void settingsDefaults()
    {
        const 设置 s = 设置::读取();
        QCOMPARE(s.news_host, QString());
        QCOMPARE(s.weather_host, QString());
        QCOMPARE(s.files_host, QString());
        QCOMPARE(s.weather_appkey, QStringLiteral("b8f2c61d07a94e3f5c2d8a1b96e0f47c"));
        QCOMPARE(s.timeout_s, 60);
        QCOMPARE(s.report_viewer, QStringLiteral("xdg-open"));
    }

    void settingsFromFile_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("newsHost");
        QTest::addColumn<int>("timeout");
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
    }
};

MORVANE_TEST_GUILESS_MAIN(PlatformTest)
#include "tst_platform.moc"
