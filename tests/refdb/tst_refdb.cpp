// The reference databases: reading, guarding, the city lookup and the saying.
// Every database here is written by our own writer and read through libmdb.

#include "testenv.h"

#include "jetwriter/jet4.h"
#include "jetwriter/mdbfile.h"
#include "platform/datafolder.h"
#include "platform/failure.h"
#include "platform/settings.h"
#include "refdb/lookup.h"
#include "refdb/mdb_guard.h"
#include "refdb/mdb_reader.h"
#include "refdb/provision.h"
#include "source_server.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtEndian>
#include <QtTest>

#include <set>

using jetwriter::ColumnType;
using jetwriter::Value;

namespace {

const QDateTime 创建时间(QDate(2026, 1, 2), QTime(3, 4, 5));

// Where missing databases come from, as a start sets it up from the test's
// 设置.ini: its files_host, through a client with its time limit and CA (and
// a cap no test file comes near; the start's cap is tested with the start).
数据库准备::下载来源 来源()
{
    const 平台::设置 settings = 平台::设置::读取();
    auto client = std::make_shared<页面获取::客户端>();
    client->设定({settings.timeout_s, settings.ca_file});
    return {settings.files_host, [client](const 页面获取::请求 &r) { return client->获取(r); }, qint64(1) << 30};
}

// Writes a one-table database and returns its path.
QString 写库(const QString &文件名, const QString &表, const QList<jetwriter::ColumnSpec> &列,
             std::vector<jetwriter::Row> 行)
{
    jetwriter::Table t;
    t.shape.name = 表;
    t.shape.columns = 列;
    t.rows = std::move(行);
    const QString path = 测试::临时主目录() + QStringLiteral("/db/") + 文件名;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    jetwriter::writeDatabaseFile(path, jetwriter::buildDatabase(t, 创建时间));
    return path;
}

Value 文(const char *s)
{
    return QString::fromUtf8(s);
}

QString 城市库(std::vector<jetwriter::Row> 行)
{
    return 写库(QStringLiteral("cities.mdb"), QStringLiteral("城市代码表"),
                {{QStringLiteral("城市"), ColumnType::Text, false},
                 {QStringLiteral("代码"), ColumnType::Text, false},
                 {QStringLiteral("省份"), ColumnType::Text, false}},
                std::move(行));
}

QString 名言库(int 行数, const std::function<Value(int)> &名言 = {})
{
    std::vector<jetwriter::Row> rows;
    for (int i = 1; i <= 行数; ++i)
        rows.push_back({Value(qint32(i)), 名言 ? 名言(i) : Value(QStringLiteral("名言%1").arg(i))});
    return 写库(QStringLiteral("sayings.mdb"), QStringLiteral("名言表"),
                {{QStringLiteral("序号"), ColumnType::Long, false}, {QStringLiteral("名言"), ColumnType::Text, false}},
                std::move(rows));
}

// A sayings table of the given (序号, 名言) rows; a null 序号 is Value().
QString 名言库(const std::vector<std::pair<Value, const char *>> &行)
{
    std::vector<jetwriter::Row> rows;
    for (const auto &[serial, saying] : 行)
        rows.push_back({serial, 文(saying)});
    return 写库(QStringLiteral("sayings.mdb"), QStringLiteral("名言表"),
                {{QStringLiteral("序号"), ColumnType::Long, false}, {QStringLiteral("名言"), ColumnType::Text, false}},
                std::move(rows));
}

std::optional<QVariantList> 查(const QString &path, const QString &城市)
{
    mdb::Database db(path);
    mdb::Table t = db.table(QStringLiteral("城市代码表"));
    return 连接数据库::首个匹配行(t, 城市);
}

std::optional<QString> 抽(const QString &path, int N)
{
    mdb::Database db(path);
    mdb::Table t = db.table(QStringLiteral("名言表"));
    return 获取一言::按数字选取(t, N);
}

// Byte offset of the first data page of the user table, whose definition our
// writer puts on page 4; -1 when there is none.
qsizetype 数据页(const QByteArray &库)
{
    for (qsizetype p = 4096; p + 4096 <= 库.size(); p += 4096)
        if (库[p] == 1 && qFromLittleEndian<quint32>(库.constData() + p + 4) == 4)
            return p;
    return -1;
}

// Changes made to a written file, each the way a damaged or differently made
// file looks to the reader.
enum class 改动 {
    无,
    末列晚于行,       // row 0 was written before its last (text) column existed
    长整数只有两字节, // the long column's stored size says 2 bytes
};

// The bytes of a file our writer made, changed; the same size.
QByteArray 改(QByteArray bytes, 改动 how)
{
    switch (how) {
    case 改动::无:
        break;
    case 改动::末列晚于行: {
        // Row 0 ends at the page end: column count first, then variable
        // column count and null mask (one byte) last.
        const qsizetype page = 数据页(bytes);
        const qsizetype start = page + (qFromLittleEndian<quint16>(bytes.constData() + page + 0x0e) & 0x1fff);
        const qsizetype end = page + 4095;
        if (page < 0 || qFromLittleEndian<quint16>(bytes.constData() + start) != 3
            || qFromLittleEndian<quint16>(bytes.constData() + end - 2) != 2)
            qFatal("the writer's row layout changed");
        qToLittleEndian<quint16>(2, bytes.data() + start);
        qToLittleEndian<quint16>(1, bytes.data() + end - 2);
        break;
    }
    case 改动::长整数只有两字节: {
        // Column entries follow the 63-byte definition header; the size is the
        // last field of the first entry.
        const qsizetype entry = 4 * 4096 + 63;
        if (bytes[entry] != 0x04 || qFromLittleEndian<quint16>(bytes.constData() + entry + 23) != 4)
            qFatal("the writer's column entries changed");
        qToLittleEndian<quint16>(2, bytes.data() + entry + 23);
        break;
    }
    }
    return bytes;
}

// A three-column table (数 long, 文 text, 尾 text) of two rows, changed.
QString 改过的库(改动 how)
{
    const QString path = 写库(QStringLiteral("changed.mdb"), QStringLiteral("表"),
                              {{QStringLiteral("数"), ColumnType::Long, false},
                               {QStringLiteral("文"), ColumnType::Text, false},
                               {QStringLiteral("尾"), ColumnType::Text, true}},
                              {{Value(qint32(7)), Value(QStringLiteral("甲")), Value(QStringLiteral("乙"))},
                               {Value(qint32(8)), Value(), Value(QString())}});
    测试::写入(path, 改(测试::读取(path), how));
    return path;
}
const QStringList 改过的库列{QStringLiteral("数"), QStringLiteral("文"), QStringLiteral("尾")};

// A stand-in for the checker program, for as long as it lives: it notes the
// file of each call, then runs the real checker.
class 记录的检查程序
{
public:
    记录的检查程序()
    {
        const QString real = 数据库检查::检查程序();
        if (real.isEmpty())
            qFatal("no checker program");
        测试::写入(
            m_script,
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexec '%2' \"$@\"\n").arg(m_log, real).toUtf8());
        QFile::setPermissions(m_script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("MORVANE_MDBCHECK", m_script.toLocal8Bit());
    }
    ~记录的检查程序() { qputenv("MORVANE_MDBCHECK", m_real); }
    记录的检查程序(const 记录的检查程序 &) = delete;
    记录的检查程序 &operator=(const 记录的检查程序 &) = delete;

    int 次数() const { return int(测试::读取(m_log).count('\n')); }

private:
    const QByteArray m_real = qgetenv("MORVANE_MDBCHECK");
    QTemporaryDir m_dir;
    const QString m_script = m_dir.filePath(QStringLiteral("mdbcheck"));
    const QString m_log = m_dir.filePath(QStringLiteral("calls"));
};

// 确认可读 in a process of its own (refdb_check_once): whether the file passed.
bool 另一进程确认(const QString &路径, const QString &表, const QStringList &列)
{
    const 测试::运行结果 r = 测试::运行程序(QStringLiteral(MORVANE_CHECK_ONCE), QStringList{路径, 表} + 列);
    if (r.退出码 != 0 && r.退出码 != 1)
        qFatal("refdb_check_once: %s", r.错误.constData());
    return r.退出码 == 0;
}

bool 本进程确认(const QString &路径, const QString &表, const QStringList &列)
{
    try {
        数据库检查::确认可读(路径, 表, 列);
        return true;
    } catch (const morvane::Failure &) {
        return false;
    }
}

// A sayings database that libmdb crashes on when it reads it (found by
// fuzzing: the usage map's row offsets cleared); the checker refuses it.
QByteArray 令libmdb崩溃的库()
{
    QByteArray bytes = 测试::读取(名言库(150));
    for (int offset : {0x2e, 0x30, 0x32})
        bytes[4096 + offset] = bytes[4096 + offset + 1] = 0;
    return bytes;
}

void 设修改时间(const QString &路径, const QDateTime &时间)
{
    QFile f(路径);
    if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(时间, QFileDevice::FileModificationTime))
        qFatal("cannot set the modification time");
}

} // namespace

class RefdbTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        测试::清空数据文件夹();
        数据库检查::忘记();
    }

    // Reading.

    void jetText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ucs-2") << QByteArray::fromHex("999F975C") << QStringLiteral("龙岗");
        QTest::newRow("surrogate pair") << QByteArray::fromHex("40D800DC") << QString::fromUcs4(U"\U00020000");
        QTest::newRow("compressed") << QByteArray::fromHex("FFFE414243") << QStringLiteral("ABC");
        QTest::newRow("compressed, then ucs-2") << QByteArray::fromHex("FFFE4100999F") << QStringLiteral("A龙");
        QTest::newRow("compressed, odd end") << QByteArray::fromHex("FFFE4100999F97") << QStringLiteral("A龙");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("odd byte") << QByteArray::fromHex("410042") << QStringLiteral("A");
    }
    void jetText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(mdb::decodeJetText(bytes), text);
    }

    void valuesAsWritten()
    {
        const QString wide = QString::fromUcs4(U"名\U0001F600言");
        const QString path = 写库(QStringLiteral("values.mdb"), QStringLiteral("表"),
                                  {{QStringLiteral("数"), ColumnType::Long, false},
                                   {QStringLiteral("文"), ColumnType::Text, false},
                                   {QStringLiteral("必"), ColumnType::Text, true}},
                                  {{Value(qint32(-2147483647 - 1)), Value(wide), Value(QString())},
                                   {Value(qint32(2147483647)), Value(), Value(QStringLiteral("x"))},
                                   {Value(), Value(QString(255, QChar(0x5B57))), Value(QString())}});
        mdb::Database db(path);
        mdb::Table t = db.table(QStringLiteral("表"));
        QCOMPARE(t.columnNames(), (QStringList{"数", "文", "必"}));
        QVERIFY(t.next());
        QCOMPARE(t.value(0), QVariant(int(-2147483647 - 1)));
        QCOMPARE(t.value(1).toString(), wide);
        QVERIFY(!t.value(2).isNull()); // the empty text is not NULL
        QCOMPARE(t.value(2).toString(), QString());
        QVERIFY(t.next());
        QCOMPARE(t.value(0), QVariant(2147483647));
        QVERIFY(t.value(1).isNull());
        QVERIFY(t.next());
        QVERIFY(t.value(0).isNull());
        QCOMPARE(t.value(1).toString(), QString(255, QChar(0x5B57)));
        QVERIFY(!t.next());
    }

    void missingThingsAreClearFailures()
    {
        const QString path = 名言库(3);
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, mdb::Database(path + QStringLiteral(".none")));
        mdb::Database db(path);
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, db.table(QStringLiteral("没有的表")));
        mdb::Table t = db.table(QStringLiteral("名言表"));
        QCOMPARE(t.columnIndex(QStringLiteral("没有的列")), -1);
        try {
            t.requireColumn(QStringLiteral("没有的列"));
            QFAIL("no failure");
        } catch (const morvane::Failure &f) {
            QVERIFY(f.message().contains(QStringLiteral("没有的列")));
        }
    }

    void valueNeedsACurrentRow()
    {
        mdb::Database db(名言库(1));
        mdb::Table t = db.table(QStringLiteral("名言表"));
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, t.value(0)); // before the first row
        QVERIFY(t.next());
        QCOMPARE(t.value(0), QVariant(1));
        QVERIFY(!t.next());
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, t.value(0)); // after the last: not the last row again
    }

    // Files that differ from what our writer makes: row 0 of the table read
    // back, or a failure (an empty list).
    void changedFiles_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QVariantList>("row");
        QTest::addColumn<QVariantList>("second");
        const QVariantList second{8, QVariant(), QString(QLatin1String(""))};
        QTest::newRow("as written") << int(改动::无) << QVariantList{7, QStringLiteral("甲"), QStringLiteral("乙")}
                                    << second;
        QTest::newRow("column added after the row was written is NULL")
            << int(改动::末列晚于行) << QVariantList{7, QStringLiteral("甲"), QVariant()} << second;
        QTest::newRow("long stored in two bytes fails")
            << int(改动::长整数只有两字节) << QVariantList() << QVariantList();
    }
    void changedFiles()
    {
        QFETCH(int, how);
        QFETCH(QVariantList, row);
        QFETCH(QVariantList, second);
        const QString path = 改过的库(改动(how));
        const QStringList columns{QStringLiteral("数"), QStringLiteral("文"), QStringLiteral("尾")};
        auto read = [&] {
            mdb::Database db(path);
            mdb::Table t = db.table(QStringLiteral("表"));
            QList<QVariantList> rows;
            while (t.next())
                rows.append(QVariantList{t.value(0), t.value(1), t.value(2)});
            return rows;
        };
        if (row.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(morvane::Failure, read());
            QVERIFY_THROWS_EXCEPTION(morvane::Failure, 数据库检查::确认可读(path, QStringLiteral("表"), columns));
            return;
        }
        数据库检查::确认可读(path, QStringLiteral("表"), columns);
        const QList<QVariantList> rows = read();
        QCOMPARE(rows.size(), 2);
        for (int pass = 0; pass < 2; ++pass) {
            const QVariantList &got = rows[pass];
            const QVariantList &want = pass == 0 ? row : second;
            for (int c = 0; c < 3; ++c) {
                QCOMPARE(got[c].isNull(), want[c].isNull());
                QCOMPARE(got[c], want[c]);
            }
        }
    }

    // The guard against damaged files.

    void headerProblems_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QByteArray good = 测试::读取(名言库(1));
        QTest::newRow("good") << good << true;
        QTest::newRow("zero bytes") << QByteArray() << false;
        QTest::newRow("one page") << good.left(4096) << false;
        QTest::newRow("cut inside a page") << good.left(good.size() - 100) << false;
        QByteArray jet3 = good;
        jet3[0x14] = 0;
        QTest::newRow("jet 3") << jet3 << false;
        QByteArray text(good.size(), 'x');
        QTest::newRow("text") << text << false;
    }
    void headerProblems()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QCOMPARE(!数据库检查::文件头问题(bytes.left(4096), bytes.size()).has_value(), ok);
    }

    void damagedFilesFailClearly_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed = 1; seed <= 12; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void damagedFilesFailClearly()
    {
        // Truncated at page boundaries, or with bytes changed in the first
        // pages: either a clear failure or a readable table, never a crash.
        QFETCH(int, seed);
        QByteArray bytes = 测试::读取(名言库(400));
        QRandomGenerator random{quint32(seed)};
        if (seed % 3 == 0)
            bytes.truncate(4096 * (3 + random.bounded(int(bytes.size() / 4096) - 3)));
        else
            for (int i = 0; i < 1 + seed; ++i)
                bytes[random.bounded(int(std::min<qsizetype>(bytes.size(), 5 * 4096)))] = char(random.bounded(256));
        const QString path = 测试::临时主目录() + QStringLiteral("/db/damaged.mdb");
        测试::写入(path, bytes);
        try {
            数据库检查::确认可读(path, QStringLiteral("名言表"), {QStringLiteral("序号"), QStringLiteral("名言")});
            mdb::Database db(path);
            mdb::Table t = db.table(QStringLiteral("名言表"));
            while (t.next())
                t.value(1);
        } catch (const morvane::Failure &f) {
            QVERIFY(!f.message().isEmpty());
        }
    }

    void garbageAndEmptyFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("zero bytes") << QByteArray();
        QByteArray random(5 * 4096, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
        QTest::newRow("random pages") << random;
        QByteArray header = 测试::读取(名言库(2)).left(4096);
        QTest::newRow("header then random") << header + random;
        // With these row offsets of the usage-map page cleared, libmdb
        // dereferences a missing usage map and crashes. The checker process
        // takes the crash; the file is refused.
        QTest::newRow("usage map rows cleared (libmdb crashes)") << 令libmdb崩溃的库();
    }
    void garbageAndEmptyFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        const QString path = 测试::临时主目录() + QStringLiteral("/db/garbage.mdb");
        测试::写入(path, bytes);
        QVERIFY_THROWS_EXCEPTION(morvane::Failure,
                                 数据库检查::确认可读(path, QStringLiteral("名言表"), {QStringLiteral("序号")}));
    }

    void guardChecksTableAndColumns()
    {
        const QString path = 名言库(2);
        数据库检查::确认可读(path, QStringLiteral("名言表"), {QStringLiteral("序号"), QStringLiteral("名言")});
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, 数据库检查::确认可读(path, QStringLiteral("城市代码表"), {}));
        QVERIFY_THROWS_EXCEPTION(morvane::Failure,
                                 数据库检查::确认可读(path, QStringLiteral("名言表"), {QStringLiteral("作者")}));
        // the checker reads a copy, and calls it by the file's name
        try {
            数据库检查::确认可读(path, QStringLiteral("城市代码表"), {});
            QFAIL("passed");
        } catch (const morvane::Failure &f) {
            QCOMPARE(f.message(), QStringLiteral("数据库 sayings.mdb 中没有表 城市代码表"));
        }
    }

    // What this process reads is what the checker passed: the bytes are
    // held in a copy of its own when they are checked, so a file changed,
    // replaced or removed afterwards (here by bytes libmdb crashes on) is not
    // what libmdb reads.
    void readsTheBytesThatWereChecked_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("changed in place") << "in place";
        QTest::newRow("another file in its place") << "replaced";
        QTest::newRow("removed") << "removed";
    }
    void readsTheBytesThatWereChecked()
    {
        QFETCH(QString, how);
        const QByteArray damaged = 令libmdb崩溃的库();
        const QString path = 名言库(150);
        const 数据库检查::已检查库 checked =
            数据库检查::确认可读(path, QStringLiteral("名言表"), {QStringLiteral("序号"), QStringLiteral("名言")});
        if (how == u"in place") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(damaged), damaged.size());
        } else {
            QVERIFY(QFile::remove(path));
            if (how == u"replaced")
                测试::写入(path, damaged);
        }
        QCOMPARE(测试::读取(path), how == u"removed" ? QByteArray() : damaged);
        mdb::Database db = checked.打开();
        mdb::Table table = db.table(QStringLiteral("名言表"));
        int rows = 0;
        while (table.next())
            QCOMPARE(table.value(1).toString(), QStringLiteral("名言%1").arg(++rows));
        QCOMPARE(rows, 150);
    }

    // The same bytes under another name are the same database: no second
    // check (a download checked before it takes its name, a copy).
    void sameContentIsCheckedOnce()
    {
        记录的检查程序 checker;
        const QString path = 名言库(3);
        const QString table = QStringLiteral("名言表");
        const QStringList columns{QStringLiteral("序号"), QStringLiteral("名言")};
        QVERIFY(另一进程确认(path, table, columns));
        const QString copy = 测试::临时主目录() + QStringLiteral("/elsewhere/copy.mdb");
        测试::写入(copy, 测试::读取(path));
        QVERIFY(另一进程确认(copy, table, columns));
        QVERIFY(本进程确认(copy, table, columns));
        QCOMPARE(checker.次数(), 1);
    }

    // A verdict of this run that the data folder lost meanwhile is kept
    // again, without a check: the next run needs none either.
    void verdictKeptAgainWhenItsFileWentAway()
    {
        记录的检查程序 checker;
        const QString path = 名言库(3);
        const QStringList columns{QStringLiteral("序号"), QStringLiteral("名言")};
        QVERIFY(本进程确认(path, QStringLiteral("名言表"), columns));
        QVERIFY(QFile::remove(数据库检查::记录文件路径()));
        QVERIFY(本进程确认(path, QStringLiteral("名言表"), columns));
        QVERIFY(QFile::exists(数据库检查::记录文件路径()));
        QVERIFY(另一进程确认(path, QStringLiteral("名言表"), columns));
        QCOMPARE(checker.次数(), 1);
    }

    // A program without its checker says so, and reads nothing.
    void noCheckerNoDatabase()
    {
        const QByteArray chosen = qgetenv("MORVANE_MDBCHECK");
        const auto restore = qScopeGuard([&] { qputenv("MORVANE_MDBCHECK", chosen); });
        qunsetenv("MORVANE_MDBCHECK");
        QCOMPARE(数据库检查::检查程序(), QString()); // none beside this test program
        try {
            数据库检查::确认可读(名言库(2), QStringLiteral("名言表"), {QStringLiteral("序号")});
            QFAIL("read without a check");
        } catch (const morvane::Failure &f) {
            QCOMPARE(f.message(), QStringLiteral("数据库文件 sayings.mdb 无法检查：找不到检查程序 morvane-mdbcheck"));
        }
    }

    // Kept verdicts: a file the checker passed is not checked again, not even
    // by a later run, until it changes.

    void keptVerdictOutlivesTheProcess()
    {
        记录的检查程序 checker;
        const QString path = 名言库(3);
        const QString table = QStringLiteral("名言表");
        const QStringList columns{QStringLiteral("序号"), QStringLiteral("名言")};
        QVERIFY(另一进程确认(path, table, columns));
        QCOMPARE(checker.次数(), 1);
        QVERIFY(另一进程确认(path, table, columns));
        QCOMPARE(checker.次数(), 1);
        QVERIFY(本进程确认(path, table, columns));
        QCOMPARE(checker.次数(), 1);
        // other columns of the same file are a check of their own
        QVERIFY(另一进程确认(path, table, {QStringLiteral("序号")}));
        QCOMPARE(checker.次数(), 2);
        // forgetting forgets the kept verdicts too
        数据库检查::忘记();
        QVERIFY(!QFile::exists(数据库检查::记录文件路径()));
        QVERIFY(另一进程确认(path, table, columns));
        QCOMPARE(checker.次数(), 3);
    }

    // A file that passed, then changed in place with its size and modification
    // time as before: only its change time and content tell. It is checked
    // again and refused, by this run (remembered verdict) and by the next one
    // (kept verdict).
    void changedInPlaceIsCheckedAgain_data()
    {
        QTest::addColumn<bool>("sameProcess");
        QTest::newRow("the same run") << true;
        QTest::newRow("a later run") << false;
    }
    void changedInPlaceIsCheckedAgain()
    {
        QFETCH(bool, sameProcess);
        记录的检查程序 checker;
        const QString path = 改过的库(改动::无);
        const auto check = [&] {
            return sameProcess ? 本进程确认(path, QStringLiteral("表"), 改过的库列)
                               : 另一进程确认(path, QStringLiteral("表"), 改过的库列);
        };
        const QDateTime whole(QDate(2026, 3, 4), QTime(5, 6, 7)); // no fraction: set back exactly
        设修改时间(path, whole);
        QVERIFY(check());
        QCOMPARE(checker.次数(), 1);
        const QFileInfo before(path);

        QTest::qSleep(50); // a later change time also where file times are coarse
        测试::写入(path, 改(测试::读取(path), 改动::长整数只有两字节)); // same file, same size
        设修改时间(path, whole);
        const QFileInfo after(path);
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.lastModified(), before.lastModified());

        QVERIFY(!check());
        QCOMPARE(checker.次数(), 2);
        QVERIFY(!check()); // a refusal is not kept
        QCOMPARE(checker.次数(), 3);
    }

    void damagedVerdictFileIsIgnored_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("keptAfter"); // whether the file can be written again
        QTest::newRow("not JSON") << "garbage" << true;
        QTest::newRow("empty") << "empty" << true;
        QTest::newRow("cut short") << "cut" << true;
        QTest::newRow("another format") << "format" << true;
        QTest::newRow("a hash that is no hash") << "hash" << true;
        QTest::newRow("a folder in its place") << "folder" << false;
    }
    void damagedVerdictFileIsIgnored()
    {
        QFETCH(QString, how);
        QFETCH(bool, keptAfter);
        记录的检查程序 checker;
        const QString path = 名言库(3);
        const QString table = QStringLiteral("名言表");
        const QStringList columns{QStringLiteral("序号"), QStringLiteral("名言")};
        QVERIFY(另一进程确认(path, table, columns));
        const QString kept = 数据库检查::记录文件路径();
        const QByteArray good = 测试::读取(kept);
        // named by its content
        QVERIFY(good.contains(QCryptographicHash::hash(测试::读取(path), QCryptographicHash::Blake2b_256).toHex()));

        QByteArray bad = good;
        if (how == u"garbage")
            bad = QByteArray("\x00\x01{[\"", 5);
        else if (how == u"empty")
            bad.clear();
        else if (how == u"cut")
            bad.chop(good.size() / 2);
        else if (how == u"format")
            bad.replace("\"格式\":2", "\"格式\":3");
        else if (how == u"hash")
            bad.replace("\"内容\":\"", "\"内容\":\"x");
        QVERIFY(how == u"folder" || how == u"empty" || bad != good);
        QFile::remove(kept);
        if (how == u"folder")
            QVERIFY(QDir().mkpath(kept));
        else
            测试::写入(kept, bad);

        QVERIFY(另一进程确认(path, table, columns)); // checked again, and passes
        QCOMPARE(checker.次数(), 2);
        QVERIFY(另一进程确认(path, table, columns));
        QCOMPARE(checker.次数(), keptAfter ? 2 : 3);
        if (keptAfter)
            QCOMPARE(测试::读取(kept), good); // written anew
    }

    void damagedFileNeverPassesOnAKeptVerdict()
    {
        // A kept verdict for a good file; then another file, refused by the
        // checker, takes its name: other file number, other change time.
        记录的检查程序 checker;
        const QString path = 改过的库(改动::无);
        QVERIFY(另一进程确认(path, QStringLiteral("表"), 改过的库列));
        const QByteArray damaged = 改(测试::读取(path), 改动::长整数只有两字节);
        const QString other = path + QStringLiteral(".new");
        测试::写入(other, damaged);
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(other, path));
        QVERIFY(!另一进程确认(path, QStringLiteral("表"), 改过的库列));
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, 数据库检查::确认可读(path, QStringLiteral("表"), 改过的库列));
        QCOMPARE(checker.次数(), 3);
    }

    // The city lookup.

    void cityLookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("code");
        QTest::newRow("present") << QStringLiteral("龙岗") << true << QStringLiteral("101280606");
        QTest::newRow("absent") << QStringLiteral("火星") << false << QString();
        QTest::newRow("empty name") << QString() << false << QString();
        QTest::newRow("double quote is a name") << QStringLiteral("A\"B") << true << QStringLiteral("3");
        QTest::newRow("blank before") << QStringLiteral(" 龙岗") << false << QString();
        QTest::newRow("blank after") << QStringLiteral("龙岗 ") << false << QString();
        QTest::newRow("blanks in the table") << QStringLiteral(" 南山 ") << true << QStringLiteral("5");
        QTest::newRow("two rows: the first") << QStringLiteral("朝阳") << true << QStringLiteral("101010300");
        QTest::newRow("null code") << QStringLiteral("无码") << true << QString();
        QTest::newRow("latin other case") << QStringLiteral("hong KONG") << true << QStringLiteral("101320101");
        QTest::newRow("accented other case") << QStringLiteral("ÉCOLE") << true << QStringLiteral("7");
        QTest::newRow("greek is exact") << QStringLiteral("ΑΒ") << false << QString();
        QTest::newRow("no prefix match") << QStringLiteral("龙") << false << QString();
    }
    void cityLookup()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        QFETCH(QString, code);
        const QString path = 城市库({
            {文("北京"), 文("101010100"), 文("北京市")},
            {文("朝阳"), 文("101010300"), 文("北京市")},
            {文("A\"B"), 文("3"), Value()},
            {文(" 南山 "), 文("5"), Value()},
            {文("龙岗"), 文("101280606"), 文("广东省")},
            {文("朝阳"), 文("101071201"), 文("辽宁省")},
            {文("无码"), Value(), Value()},
            {文("Hong Kong"), 文("101320101"), Value()},
            {文("école"), 文("7"), Value()},
            {文("αβ"), 文("8"), Value()},
        });
        const auto row = 查(path, name);
        QCOMPARE(row.has_value(), found);
        if (found)
            QCOMPARE(城市编码::编码文本(row->value(1)), code);
    }

    // When no row has the name as typed: without the blanks around it, then
    // without one trailing 市, 区 or 县. A name that a row has exactly wins,
    // wherever its row is.
    void cityNameFallbacks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");     // empty: no row
        QTest::addColumn<bool>("longerFirst"); // 西安市's row before 西安's
        QTest::newRow("exact") << QStringLiteral("北京") << QStringLiteral("1") << false;
        QTest::newRow("trailing 市") << QStringLiteral("北京市") << QStringLiteral("1") << false;
        QTest::newRow("trailing 区") << QStringLiteral("朝阳区") << QStringLiteral("5") << false;
        QTest::newRow("trailing 县") << QStringLiteral("杭州县") << QStringLiteral("2") << false;
        QTest::newRow("blanks around") << QStringLiteral(" 杭州 ") << QStringLiteral("2") << false;
        QTest::newRow("blanks and 市") << QStringLiteral("杭州市 ") << QStringLiteral("2") << false;
        QTest::newRow("ideographic blank") << QStringLiteral("\u3000杭州") << QStringLiteral("2") << false;
        QTest::newRow("a name ending in 市 is itself") << QStringLiteral("沙市") << QStringLiteral("3") << false;
        QTest::newRow("exact beats an earlier row of the shorter name")
            << QStringLiteral("西安市") << QStringLiteral("8") << false;
        QTest::newRow("trimmed beats an earlier row of the shorter name")
            << QStringLiteral(" 西安市") << QStringLiteral("8") << false;
        QTest::newRow("latin, other case, blanks") << QStringLiteral(" nanshan ") << QStringLiteral("6") << false;
        QTest::newRow("only one suffix goes") << QStringLiteral("北京市市") << QString() << false;
        QTest::newRow("other suffixes stay") << QStringLiteral("北京省") << QString() << false;
        QTest::newRow("blanks inside stay") << QStringLiteral("北 京") << QString() << false;
        QTest::newRow("the suffix alone") << QStringLiteral("市") << QString() << false;
        QTest::newRow("blanks only") << QStringLiteral("  ") << QString() << false;
        // The better name's row first: a later row of a worse name never
        // takes its place.
        QTest::newRow("exact, its row first") << QStringLiteral("西安市") << QStringLiteral("8") << true;
        QTest::newRow("trimmed, its row first") << QStringLiteral(" 西安市") << QStringLiteral("8") << true;
        QTest::newRow("without 市, the longer name's row first")
            << QStringLiteral("西安区") << QStringLiteral("7") << true;
    }
    void cityNameFallbacks()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(bool, longerFirst);
        std::vector<jetwriter::Row> rows{
            {文("西安"), 文("7"), Value()},    {文("北京"), 文("1"), Value()},   {文("杭州"), 文("2"), Value()},
            {文("沙市"), 文("3"), Value()},    {文("沙"), 文("4"), Value()},     {文("朝阳"), 文("5"), Value()},
            {文("Nanshan"), 文("6"), Value()}, {文("西安市"), 文("8"), Value()},
        };
        if (longerFirst)
            std::swap(rows.front(), rows.back());
        const QString path = 城市库(std::move(rows));
        测试::写入(连接数据库::城市代码库路径(), 测试::读取(path));
        const auto r = 城市编码::查询城市编码(name, 来源());
        QCOMPARE(r.类(), code.isEmpty() ? 城市编码::查询结果::类别::无行 : 城市编码::查询结果::类别::编码);
        if (!code.isEmpty())
            QCOMPARE(r.文本(), code);
    }

    // The names offered while the user types a city.
    void cityNamesForCompletion()
    {
        QCOMPARE(城市编码::城市名称(平台::数据文件夹()), QStringList()); // no database yet, and none is made for it
        QVERIFY(!QFile::exists(连接数据库::城市代码库路径()));
        const QString path = 城市库({
            {文("朝阳"), 文("1"), Value()},
            {Value(), 文("2"), Value()},
            {文("北京"), 文("3"), Value()},
            {文("朝阳"), 文("4"), Value()},
        });
        测试::写入(连接数据库::城市代码库路径(), 测试::读取(path));
        QCOMPARE(城市编码::城市名称(平台::数据文件夹()), (QStringList{QStringLiteral("朝阳"), QStringLiteral("北京")}));
        测试::写入(连接数据库::城市代码库路径(), "not a database");
        QCOMPARE(城市编码::城市名称(平台::数据文件夹()), QStringList());
    }

    // A NULL 城市 is no name at all: not even the empty name matches it.
    void nullCityNeverMatches_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("emptyTextRow"); // a row whose 城市 is the empty text, after the NULL ones
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("code");
        QTest::newRow("empty name, NULL rows only") << QString() << false << false << QString();
        QTest::newRow("empty name finds the empty text, not NULL") << QString() << true << true << QStringLiteral("2");
        QTest::newRow("a name after NULL rows")
            << QStringLiteral("北京") << false << true << QStringLiteral("101010100");
    }
    void nullCityNeverMatches()
    {
        QFETCH(QString, name);
        QFETCH(bool, emptyTextRow);
        QFETCH(bool, found);
        QFETCH(QString, code);
        std::vector<jetwriter::Row> rows{{Value(), 文("1"), 文("空")}, {Value(), Value(), Value()}};
        if (emptyTextRow)
            rows.push_back({文(""), 文("2"), Value()});
        rows.push_back({文("北京"), 文("101010100"), 文("北京市")});
        const QString path = 城市库(std::move(rows));
        const auto row = 查(path, name);
        QCOMPARE(row.has_value(), found);
        if (found)
            QCOMPARE(城市编码::编码文本(row->value(1)), code);

        // the whole lookup, from the data folder: no row (the window then says
        // the city is not supported), never the NULL row's code
        测试::写入(连接数据库::城市代码库路径(), 测试::读取(path));
        const auto r = 城市编码::查询城市编码(name, 来源());
        QCOMPARE(r.类(), found ? 城市编码::查询结果::类别::编码 : 城市编码::查询结果::类别::无行);
        if (found)
            QCOMPARE(r.文本(), code);
    }

    void codeText_data()
    {
        QTest::addColumn<QVariant>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << QString();
        QTest::newRow("text") << QVariant(QStringLiteral("0101")) << QStringLiteral("0101");
        QTest::newRow("long") << QVariant(101280606) << QStringLiteral("101280606");
        QTest::newRow("double") << QVariant(101280606.0) << QStringLiteral("101280606");
    }
    void codeText()
    {
        QFETCH(QVariant, field);
        QFETCH(QString, text);
        QCOMPARE(城市编码::编码文本(field), text);
    }

    void noRowFailsWhenRead()
    {
        const auto none = 城市编码::查询结果::无行();
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, none.文本());
        QCOMPARE(城市编码::查询结果::空(QStringLiteral("x")).文本(), QString());
    }

    void lookupWithBundledDatabase()
    {
        // No file host set: the program's own copy is put in the data folder.
        const auto r = 城市编码::查询城市编码(QStringLiteral("龙岗"), 来源());
        QCOMPARE(r.类(), 城市编码::查询结果::类别::编码);
        QCOMPARE(r.文本(), QStringLiteral("101280606"));
        QCOMPARE(测试::读取(连接数据库::城市代码库路径()),
                 测试::读取(测试::构建文件(QStringLiteral("data/城市代码.mdb"))));
        QCOMPARE(城市编码::查询城市编码(QStringLiteral("不存在的地方"), 来源()).类(), 城市编码::查询结果::类别::无行);
    }

    void unreadableDatabaseGivesEmpty()
    {
        测试::写入(连接数据库::城市代码库路径(), "not a database");
        const auto r = 城市编码::查询城市编码(QStringLiteral("龙岗"), 来源());
        QCOMPARE(r.类(), 城市编码::查询结果::类别::空);
        QCOMPARE(r.文本(), QString());
        QVERIFY(!r.原因().isEmpty());
        QCOMPARE(测试::读取(连接数据库::城市代码库路径()), QByteArray("not a database")); // never replaced
    }

    // Provisioning.

    void downloadUrl()
    {
        QCOMPARE(数据库准备::下载地址(数据库准备::名言库, QStringLiteral("files.test:8443")).toEncoded(),
                 QByteArray("https://files.test:8443/dorn/%E5%90%8D%E8%A8%80%E8%AD%A6%E5%8F%A5.mdb"));
        QCOMPARE(数据库准备::下载地址(数据库准备::城市代码库, QStringLiteral("files.test")).toEncoded(),
                 QByteArray("https://files.test/dorn/%E5%9F%8E%E5%B8%82%E4%BB%A3%E7%A0%81.mdb"));
        QVERIFY(数据库准备::下载地址(数据库准备::名言库, QString()).isEmpty());
        // host[:port] only: no user, path or scheme of its own
        for (const char *bad : {"user@files.test", "files.test/other", "https://files.test"})
            QVERIFY2(数据库准备::下载地址(数据库准备::名言库, QString::fromLatin1(bad)).isEmpty(), bad);
    }

    void downloadsOnceThenKeeps()
    {
        记录的检查程序 checker;
        测试::来源服务器 server;
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        server.写入设置();
        const QString path = 获取一言::名言库路径();
        const QString served = QStringLiteral("/dorn/名言警句.mdb");
        QCOMPARE(数据库准备::准备数据库(path, 数据库准备::名言库, 来源()), QString());
        QCOMPARE(server.次数(served), 1);
        QCOMPARE(测试::读取(path), 测试::读取(测试::构建文件(QStringLiteral("demo/dorn/名言警句.mdb"))));
        QVERIFY(获取一言::抽取(3, 来源()).endsWith(QLatin1Char(' ')));
        QCOMPARE(数据库准备::准备数据库(path, 数据库准备::名言库, 来源()), QString());
        QCOMPARE(server.次数(served), 1); // an existing file is never fetched again
        QCOMPARE(checker.次数(), 1);      // checked before it took its name, never again
        // no leftovers: the database, the settings and the kept verdict of its check
        QCOMPARE(QDir(平台::数据文件夹()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{".数据库检查", "名言警句.mdb", "设置.ini"}));
    }

    void badDownloadsLeaveNoFile_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // served instead of the database; empty: the real file
        using 行为 = 测试::来源服务器::行为;
        QTest::newRow("not found") << int(行为::状态码) << 404 << QByteArray();
        QTest::newRow("server error with the file") << int(行为::状态码) << 500 << QByteArray();
        QTest::newRow("garbage body") << int(行为::正常) << 0 << QByteArray(8192, 'g');
        QTest::newRow("html error page") << int(行为::正常) << 0 << QByteArray("<html>quota exceeded</html>");
        QTest::newRow("cut mid-body") << int(行为::中途断开) << 0 << QByteArray();
        QTest::newRow("stalled") << int(行为::停顿) << 0 << QByteArray();
    }
    void badDownloadsLeaveNoFile()
    {
        QFETCH(int, behaviour);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QString root = 测试::构建文件(QStringLiteral("demo"));
        if (!body.isEmpty()) {
            root = 测试::临时主目录() + QStringLiteral("/badroot");
            测试::写入(root + QStringLiteral("/dorn/名言警句.mdb"), body);
        }
        测试::来源服务器 server(root);
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        server.写入设置();
        测试::写入设置项(QStringLiteral("timeout_s"), 1);
        const QString served = QStringLiteral("/dorn/名言警句.mdb");
        server.设置行为(served, 测试::来源服务器::行为(behaviour), status);
        const QString path = 获取一言::名言库路径();
        QVERIFY(!数据库准备::准备数据库(path, 数据库准备::名言库, 来源()).isEmpty());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(平台::数据文件夹()).entryList(QDir::Files | QDir::Hidden), QStringList{"设置.ini"});
        try {
            获取一言::抽取(1, 来源());
            QFAIL("a saying without a database");
        } catch (const morvane::Failure &f) {
            QVERIFY(f.message().startsWith(QStringLiteral("每日一言：")));
        }
        // the next call tries again, and a good answer is kept
        if (!body.isEmpty())
            测试::写入(root + QStringLiteral("/dorn/名言警句.mdb"),
                       测试::读取(测试::构建文件(QStringLiteral("demo/dorn/名言警句.mdb"))));
        server.设置行为(served, 测试::来源服务器::行为::正常);
        const int before = server.次数(served);
        QCOMPARE(数据库准备::准备数据库(path, 数据库准备::名言库, 来源()), QString());
        QCOMPARE(server.次数(served), before + 1);
        QVERIFY(QFile::exists(path));
    }

    void wrongTableIsRefused()
    {
        // A real database, but not the one asked for.
        const QString root = 测试::临时主目录() + QStringLiteral("/otherroot");
        测试::写入(root + QStringLiteral("/dorn/城市代码.mdb"), 测试::读取(名言库(3)));
        测试::来源服务器 server(root);
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        server.写入设置();
        QVERIFY(!数据库准备::准备数据库(连接数据库::城市代码库路径(), 数据库准备::城市代码库, 来源()).isEmpty());
        QVERIFY(!QFile::exists(连接数据库::城市代码库路径()));
        QCOMPARE(城市编码::查询城市编码(QStringLiteral("龙岗"), 来源()).类(), 城市编码::查询结果::类别::空);
    }

    // A run killed while it checked a download leaves the file under its
    // hidden name. Once it is older than any check can take, the next call
    // removes it, whether or not the database is there by then.
    void leftoverOfAKilledCheck_data()
    {
        QTest::addColumn<QString>("name"); // in the data folder
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("databaseThere");
        QTest::addColumn<bool>("removed");
        const QString mine = QStringLiteral(".名言警句.mdb.Ab3xYz");
        QTest::newRow("old, database missing") << mine << 3600 << false << true;
        QTest::newRow("old, database there") << mine << 3600 << true << true;
        QTest::newRow("a check may be at it now") << mine << 10 << false << false;
        QTest::newRow("the other database's") << QStringLiteral(".城市代码.mdb.Ab3xYz") << 3600 << false << false;
        QTest::newRow("not a name of ours") << QStringLiteral(".名言警句.mdb.keep") << 3600 << false << false;
    }
    void leftoverOfAKilledCheck()
    {
        QFETCH(QString, name);
        QFETCH(int, ageSeconds);
        QFETCH(bool, databaseThere);
        QFETCH(bool, removed);
        const QString path = 获取一言::名言库路径();
        if (databaseThere)
            QCOMPARE(数据库准备::准备数据库(path, 数据库准备::名言库, 来源()), QString());
        const QString leftover = 平台::数据文件(name);
        测试::写入(leftover, 测试::读取(测试::构建文件(QStringLiteral("data/名言警句.mdb"))));
        {
            QFile f(leftover);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(
                f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        }
        QCOMPARE(数据库准备::准备数据库(path, 数据库准备::名言库, 来源()), QString());
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFile::exists(leftover), !removed);
    }

    void bundledCopyWithoutFileHost()
    {
        记录的检查程序 checker;
        const QString path = 获取一言::名言库路径();
        QCOMPARE(数据库准备::准备数据库(path, 数据库准备::名言库, 来源()), QString());
        QCOMPARE(测试::读取(path), 测试::读取(测试::构建文件(QStringLiteral("data/名言警句.mdb"))));
        QVERIFY(获取一言::抽取(9, 来源()).endsWith(QLatin1Char(' ')));
        QCOMPARE(checker.次数(), 1);
    }

    // The saying.

    void sameNumberSameSaying()
    {
        const QString path = 名言库(50);
        for (int N : {1, 42, 9999, 10000})
            QCOMPARE(抽(path, N), 抽(path, N));
    }

    void numbersSpreadOverRows()
    {
        // Rough uniformity: over all 10000 numbers, most of 1000 rows win
        // sometimes and no row wins far more often than its share.
        const QString path = 名言库(1000);
        mdb::Database db(path);
        std::map<QString, int> wins;
        for (int N = 1; N <= 10000; ++N) {
            mdb::Table t = db.table(QStringLiteral("名言表"));
            ++wins[*获取一言::按数字选取(t, N)];
        }
        QVERIFY2(wins.size() > 900, qPrintable(QString::number(wins.size())));
        int most = 0;
        for (const auto &[saying, count] : wins)
            most = std::max(most, count);
        QVERIFY2(most < 60, qPrintable(QString::number(most)));
    }

    void keysAreScatteredAndInRange()
    {
        std::set<double> keys;
        for (qint64 p = -10000; p <= -1; ++p) {
            const double k = 获取一言::随机键(p);
            QVERIFY(k >= 0 && k < 1);
            keys.insert(k);
        }
        QCOMPARE(keys.size(), size_t(10000));
        QCOMPARE(获取一言::随机键(qint64(-7)), 获取一言::随机键(-7.0));
    }

    void oneRowAlwaysWins()
    {
        const QString path = 名言库(1);
        for (int N : {1, 5000, 10000})
            QCOMPARE(抽(path, N), std::optional<QString>(QStringLiteral("名言1 ")));
    }

    void emptyTableGivesNothing() { QCOMPARE(抽(名言库(0), 7), std::nullopt); }

    void nullSayingIsABlank()
    {
        QCOMPARE(抽(名言库(1, [](int) { return Value(); }), 3), std::optional<QString>(QStringLiteral(" ")));
    }

    void nullSerialWinsForEveryNumber()
    {
        // The first row whose 序号 is NULL comes first whatever N is: its key
        // sorts below every number's.
        const QString path = 名言库({{Value(qint32(3)), "甲"},
                                     {Value(), "乙"},
                                     {Value(qint32(8)), "丙"},
                                     {Value(), "丁"},
                                     {Value(qint32(-5)), "戊"}});
        for (int N : {1, 2, 17, 4999, 5000, 9999, 10000})
            QCOMPARE(抽(path, N), std::optional<QString>(QStringLiteral("乙 ")));
    }

    void equalSerialsEarlierRowWins()
    {
        // 先 and 后 have the same key for every N; 后 never wins, 先 wins
        // whenever its key is below 中's.
        const QString path = 名言库({{Value(qint32(7)), "先"}, {Value(qint32(3)), "中"}, {Value(qint32(7)), "后"}});
        mdb::Database db(path);
        int first = 0, middle = 0;
        for (int N = 1; N <= 10000; ++N) {
            mdb::Table t = db.table(QStringLiteral("名言表"));
            const QString got = *获取一言::按数字选取(t, N);
            QVERIFY2(got != QStringLiteral("后 "), qPrintable(QString::number(N)));
            const bool 先小 = 获取一言::随机键(-7 * qint64(N)) < 获取一言::随机键(-3 * qint64(N));
            QCOMPARE(got, 先小 ? QStringLiteral("先 ") : QStringLiteral("中 "));
            ++(先小 ? first : middle);
        }
        QVERIFY(first > 4000 && middle > 4000);
    }

    // The key function decides which saying a day shows; these values pin it,
    // so changing it is a decision and not an accident.
    void knownNumbersKnownSayings_data()
    {
        QTest::addColumn<int>("N");
        QTest::addColumn<QString>("saying");
        QTest::newRow("1") << 1 << QStringLiteral("名言5 ");
        QTest::newRow("1234") << 1234 << QStringLiteral("名言2 ");
        QTest::newRow("10000") << 10000 << QStringLiteral("名言3 ");
    }
    void knownNumbersKnownSayings()
    {
        QFETCH(int, N);
        QFETCH(QString, saying);
        QCOMPARE(抽(名言库(10), N), std::optional<QString>(saying));
    }

    void knownKeys()
    {
        QCOMPARE(获取一言::随机键(qint64(-5)), 0.08865044484243612);
        QCOMPARE(获取一言::随机键(qint64(-2468)), 0.18990771306160592);
        QCOMPARE(获取一言::随机键(-30000.0), 0.005672994238554496);
    }

    void drawnNumbersInRange()
    {
        int low = 10001, high = 0;
        for (int i = 0; i < 20000; ++i) {
            const int n = 获取一言::抽取数字();
            low = std::min(low, n);
            high = std::max(high, n);
        }
        QVERIFY(low >= 1 && low < 50);
        QVERIFY(high <= 10000 && high > 9950);
    }
};

MORVANE_TEST_MAIN(RefdbTest)
#include "tst_refdb.moc"
