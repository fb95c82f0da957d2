// The Jet 4 writer, checked through real readers: libmdb, the mdbtools
// commands and (when installed) the npm package mdb-reader.

#include "testenv.h"

#include "jetwriter/jet4.h"
#include "jetwriter/mdbfile.h"
#include "jetwriter/tsv.h"

#include <mdbtools.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace jetwriter;
using Rows = std::vector<Row>;

Q_DECLARE_METATYPE(jetwriter::Table)
Q_DECLARE_METATYPE(jetwriter::TableSpec)
Q_DECLARE_METATYPE(Rows)

namespace {

const QDateTime kCreated(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);

ColumnSpec longColumn(const QString &name, bool required = false)
{
    return {name, ColumnType::Long, required};
}
ColumnSpec textColumn(const QString &name, bool required = false)
{
    return {name, ColumnType::Text, required};
}

Table makeTable(const QString &name, QList<ColumnSpec> columns, Rows rows)
{
    return Table{TableSpec{name, std::move(columns)}, std::move(rows)};
}

Value null()
{
    return std::monostate{};
}
Value text(const QString &s)
{
    return s;
}

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &program, const QStringList &args,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000)) {
        r.err = "cannot start " + program.toUtf8();
        return r;
    }
    p.waitForFinished(300000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// mdbtools 1.0 converts stored UCS-2 with iconv, which refuses surrogates:
// each half of a character above U+FFFF comes out as '?'.
bool hasSurrogates(const QString &s)
{
    for (const QChar c : s)
        if (c.isSurrogate())
            return true;
    return false;
}
QString asMdbtoolsShowsIt(QString s)
{
    for (QChar &c : s)
        if (c.isSurrogate())
            c = QLatin1Char('?');
    return s;
}

QString csvField(const ColumnSpec &column, const Value &v, bool mdbtoolsView)
{
    if (std::holds_alternative<std::monostate>(v))
        return {};
    if (column.type == ColumnType::Long)
        return QString::number(std::get<qint32>(v));
    QString s = std::get<QString>(v);
    if (s.isEmpty()) // mdb-export cannot tell the empty text from NULL
        return {};
    if (mdbtoolsView)
        s = asMdbtoolsShowsIt(s);
    return QLatin1Char('"') + s.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString expectedCsv(const Table &table, bool mdbtoolsView)
{
    QStringList names;
    for (const ColumnSpec &c : table.shape.columns)
        names << c.name;
    QString out = names.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const Row &row : table.rows) {
        QStringList fields;
        for (int c = 0; c < table.shape.columns.size(); ++c)
            fields << csvField(table.shape.columns[c], row[c], mdbtoolsView);
        out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

// What libmdb reports about one table.
struct LibmdbTable
{
    QStringList names;
    QList<int> types;
    QList<int> sizes;
    unsigned declaredRows = 0;
    int usageMapType = -1;
    struct Field
    {
        bool isNull = true;
        QByteArray bound; // the value as libmdb converts it (UTF-8)
        QByteArray raw;   // the stored bytes
    };
    std::vector<std::vector<Field>> rows;
};

// The read sequence of mdbtools' own tools, plus mdb_crack_row on the row
// just fetched to see its null flags and stored bytes.
std::optional<LibmdbTable> readWithLibmdb(const QString &path, const QString &tableName, QString *why)
{
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb) {
        *why = QStringLiteral("mdb_open failed");
        return std::nullopt;
    }
    QByteArray name = tableName.toUtf8();
    MdbTableDef *table = mdb_read_table_by_name(mdb, name.data(), MDB_TABLE);
    if (!table) {
        mdb_close(mdb);
        *why = QStringLiteral("mdb_read_table_by_name found no table");
        return std::nullopt;
    }
    if (!mdb_read_columns(table)) {
        mdb_free_tabledef(table);
        mdb_close(mdb);
        *why = QStringLiteral("mdb_read_columns failed");
        return std::nullopt;
    }
    LibmdbTable result;
    result.declaredRows = table->num_rows;
    result.usageMapType = table->map_sz > 0 ? table->usage_map[0] : -1;
    const int columns = int(table->num_cols);
    for (int c = 0; c < columns; ++c) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, c));
        result.names << QString::fromUtf8(col->name);
        result.types << col->col_type;
        result.sizes << col->col_size;
    }
    mdb_rewind_table(table);
    std::vector<QByteArray> buffers(columns, QByteArray(MDB_BIND_SIZE, '\0'));
    std::vector<int> lengths(columns, 0);
    for (int c = 0; c < columns; ++c)
        mdb_bind_column(table, c + 1, buffers[c].data(), &lengths[c]);
    std::vector<MdbField> fields(columns);
    while (mdb_fetch_row(table)) {
        int start = 0;
        size_t size = 0;
        if (mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) != 0
            || mdb_crack_row(table, start & 0x1FFF, size, fields.data()) < 0) {
            *why = QStringLiteral("cannot crack row %1").arg(result.rows.size());
            mdb_free_tabledef(table);
            mdb_close(mdb);
            return std::nullopt;
        }
        std::vector<LibmdbTable::Field> row(columns);
        for (int c = 0; c < columns; ++c) {
            row[c].isNull = fields[c].is_null;
            row[c].bound = QByteArray(buffers[c].constData(), lengths[c]);
            if (!fields[c].is_null)
                row[c].raw = QByteArray(static_cast<const char *>(fields[c].value), fields[c].siz);
        }
        result.rows.push_back(std::move(row));
    }
    mdb_free_tabledef(table);
    mdb_close(mdb);
    return result;
}

QString mdbReaderFolder()
{
    const QString folder = qEnvironmentVariable("MORVANE_MDB_READER_DIR");
    if (folder.isEmpty() || !QFile::exists(folder + QStringLiteral("/node_modules/mdb-reader/package.json")))
        return {};
    return folder;
}

// QJsonDocument drops a U+FEFF that opens a string; spelled as an escape it
// survives, so readers' JSON goes through this first.
QJsonDocument parseJson(QByteArray json, QJsonParseError *error = nullptr)
{
    json.replace("\xEF\xBB\xBF", "\\ufeff");
    return QJsonDocument::fromJson(json, error);
}

QString repeated(const QString &s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

class JetWriterTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString write(const Table &table, const QString &fileName)
    {
        const QString file = path(fileName);
        writeDatabaseFile(file, buildDatabase(table, kCreated));
        return file;
    }

    static void addRoundTripRows()
    {
        QTest::addColumn<Table>("table");
        QTest::addColumn<int>("usageMapType");

        const QList<ColumnSpec> numberAndText{longColumn(QStringLiteral("n")), textColumn(QStringLiteral("t"))};

        QTest::newRow("empty table") << makeTable(QStringLiteral("empty"), numberAndText, {}) << 0;

        QTest::newRow("one row") << makeTable(QStringLiteral("one"), numberAndText,
                                              {{qint32(1), text(QStringLiteral("one"))}})
                                 << 0;

        QTest::newRow("Chinese and other text")
            << makeTable(QStringLiteral("名言表"),
                         {longColumn(QStringLiteral("序号")), textColumn(QStringLiteral("名言"))},
                         {
                             {qint32(1), text(QStringLiteral("学而时习之，不亦说乎？——孔子"))},
                             {qint32(2), text(QStringLiteral("他说：“好”"))},
                             {qint32(3), text(QStringLiteral("Hello 世界 mixed"))},
                             {qint32(4), text(QStringLiteral("ab"))},
                             {qint32(5), text(QStringLiteral("café crème"))},
                             {qint32(6), text(QStringLiteral("一丁七万丈"))}, // U+4E00: low byte zero
                             {qint32(7), text(QStringLiteral("say \"hi\", back\\slash"))},
                             {qint32(8), text(QStringLiteral("101010100"))},
                         })
            << 0;

        QTest::newRow("characters above U+FFFF") << makeTable(QStringLiteral("astral"), numberAndText,
                                                              {
                                                                  {qint32(1), text(QStringLiteral("𝄞"))},
                                                                  {qint32(2), text(QStringLiteral("a😀b"))},
                                                                  {qint32(3), text(QStringLiteral("𠀀𪚥 字"))},
                                                              })
                                                 << 0;

        QTest::newRow("255-character texts")
            << makeTable(QStringLiteral("long texts"), numberAndText,
                         {
                             {qint32(1), text(repeated(QStringLiteral("x"), 255))},
                             {qint32(2), text(repeated(QStringLiteral("字"), 255))},
                             {qint32(3), text(repeated(QStringLiteral("字"), 253) + QStringLiteral("😀"))},
                         })
            << 0;

        QTest::newRow("NULLs and empty text")
            << makeTable(QStringLiteral("nulls"),
                         {longColumn(QStringLiteral("n")), textColumn(QStringLiteral("t")),
                          textColumn(QStringLiteral("r"), true)},
                         {
                             {null(), null(), text(QString())},
                             {qint32(5), null(), text(QStringLiteral("x"))},
                             {null(), text(QStringLiteral("y")), text(QString())},
                         })
            << 0;

        QTest::newRow("long integer extremes")
            << makeTable(QStringLiteral("extremes"), {longColumn(QStringLiteral("a")), longColumn(QStringLiteral("b"))},
                         {
                             {qint32(std::numeric_limits<qint32>::min()), qint32(std::numeric_limits<qint32>::max())},
                             {qint32(0), qint32(-1)},
                         })
            << 0;

        QTest::newRow("leading U+FEFF") << makeTable(QStringLiteral("marks"), numberAndText,
                                                     {
                                                         {qint32(1), text(QStringLiteral("\uFEFFabc"))},
                                                         {qint32(2), text(QStringLiteral("\uFEFF"))},
                                                         {qint32(3), text(QStringLiteral("\uFEFF字"))},
                                                     })
                                        << 0;

        {
            Rows rows;
            for (int i = 0; i < 1000; ++i)
                rows.push_back({qint32(i)});
            QTest::newRow("1,000 narrow rows")
                << makeTable(QStringLiteral("narrow"), {longColumn(QStringLiteral("n"))}, std::move(rows)) << 0;
        }
        {
            QList<ColumnSpec> columns;
            Row first, second;
            for (int i = 0; i < 200; ++i) {
                columns << (i % 2 ? textColumn(QStringLiteral("text column %1").arg(i))
                                  : longColumn(QStringLiteral("long column %1").arg(i)));
                first.push_back(i % 2 ? text(QString::number(i)) : Value(qint32(i)));
                second.push_back(null());
            }
            QTest::newRow("200 columns (definition over two pages)")
                << makeTable(QStringLiteral("wide"), columns, {first, second}) << 0;
        }
        {
            Rows rows;
            rows.reserve(100000);
            for (int i = 0; i < 100000; ++i)
                rows.push_back({qint32(i * 7 - 350000), text(QStringLiteral("第%1行 row %1").arg(i))});
            QTest::newRow("100,000 rows") << makeTable(QStringLiteral("big"), numberAndText, std::move(rows)) << 1;
        }
    }

    static const QList<ColumnSpec> &tsvColumns()
    {
        static const QList<ColumnSpec> columns{longColumn(QStringLiteral("id"), true), longColumn(QStringLiteral("n")),
                                               textColumn(QStringLiteral("t")), textColumn(QStringLiteral("r"), true)};
        return columns;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qunsetenv("MDBICONV"); // libmdb hands out UTF-8
    }

    // ---- reading TSV ----

    void parsesTsv_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Rows>("expected");

        const QByteArray header = "id\tn\tt\tr\n";
        QTest::newRow("header only") << header << Rows{};
        QTest::newRow("header without newline") << QByteArray("id\tn\tt\tr") << Rows{};
        QTest::newRow("last line without newline")
            << header + "1\t2\tx\ty"
            << Rows{{qint32(1), qint32(2), text(QStringLiteral("x")), text(QStringLiteral("y"))}};
        QTest::newRow("CRLF line ends") << QByteArray("id\tn\tt\tr\r\n1\t2\tx\ty\r\n")
                                        << Rows{{qint32(1), qint32(2), text(QStringLiteral("x")),
                                                 text(QStringLiteral("y"))}};
        QTest::newRow("byte order mark before the header") << "\xEF\xBB\xBF" + header + "1\t\t\t\n"
                                                           << Rows{{qint32(1), null(), null(), text(QString())}};
        QTest::newRow("U+FEFF inside a field is kept")
            << header + "1\t\t\xEF\xBB\xBFx\t\n"
            << Rows{{qint32(1), null(), text(QStringLiteral("\uFEFFx")), text(QString())}};
        QTest::newRow("empty fields: NULL, or empty text where required")
            << header + "3\t\t\t\n"
            << Rows{{qint32(3), null(), null(), text(QString())}};
        QTest::newRow("spaces in text are kept")
            << header + "1\t2\t a b \t \n"
            << Rows{{qint32(1), qint32(2), text(QStringLiteral(" a b ")), text(QStringLiteral(" "))}};
        QTest::newRow("leading zeros and minus zero")
            << header + "007\t-0\tx\ty\n"
            << Rows{{qint32(7), qint32(0), text(QStringLiteral("x")), text(QStringLiteral("y"))}};
        QTest::newRow("long integer extremes")
            << header + "-2147483648\t2147483647\tx\ty\n"
            << Rows{{qint32(std::numeric_limits<qint32>::min()), qint32(std::numeric_limits<qint32>::max()),
                     text(QStringLiteral("x")), text(QStringLiteral("y"))}};
        QTest::newRow("255 UTF-16 units with a surrogate pair")
            << header + "1\t2\t" + repeated(QStringLiteral("字"), 253).toUtf8() + "\xF0\x9F\x98\x80\ty\n"
            << Rows{{qint32(1), qint32(2), text(repeated(QStringLiteral("字"), 253) + QStringLiteral("😀")),
                     text(QStringLiteral("y"))}};
    }

    void parsesTsv()
    {
        QFETCH(QByteArray, input);
        QFETCH(Rows, expected);
        const Table table = parseTsv(input, TableSpec{QStringLiteral("t"), tsvColumns()});
        QCOMPARE(table.rows.size(), expected.size());
        for (std::size_t r = 0; r < expected.size(); ++r)
            for (std::size_t c = 0; c < expected[r].size(); ++c)
                QVERIFY2(table.rows[r][c] == expected[r][c],
                         qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(c)));
    }

    void rejectsBadTsv_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");

        const QByteArray header = "id\tn\tt\tr\n";
        const QByteArray good = "1\t2\tx\ty\n";
        QTest::newRow("empty file") << QByteArray() << 1 << "no header";
        QTest::newRow("header names another column") << QByteArray("id\tn\tx\tr\n") << 1 << "header";
        QTest::newRow("header in another order") << QByteArray("n\tid\tt\tr\n") << 1 << "header";
        QTest::newRow("header misses a column") << QByteArray("id\tn\tt\n") << 1 << "header";
        QTest::newRow("too few fields") << header + "1\t2\tx\n" << 2 << "3 fields, expected 4";
        QTest::newRow("too many fields") << header + "1\t2\tx\ty\tz\n" << 2 << "5 fields, expected 4";
        QTest::newRow("blank line between rows") << header + good + "\n" + good << 3 << "1 field, expected 4";
        QTest::newRow("error on a later line") << header + good + good + good + "1\tabc\tx\ty\n"
                                               << 5 << "not a whole number";
        QTest::newRow("error line with CRLF ends")
            << QByteArray("id\tn\tt\tr\r\n1\t2\tx\ty\r\n1\tabc\tx\ty\r\n") << 3 << "not a whole number";
        QTest::newRow("letters in a long column") << header + "1\tabc\tx\ty\n" << 2 << "not a whole number";
        QTest::newRow("decimal point in a long column") << header + "1\t1.5\tx\ty\n" << 2 << "not a whole number";
        QTest::newRow("space before a number") << header + "1\t 7\tx\ty\n" << 2 << "not a whole number";
        QTest::newRow("plus sign") << header + "1\t+7\tx\ty\n" << 2 << "not a whole number";
        QTest::newRow("lone minus sign") << header + "1\t-\tx\ty\n" << 2 << "not a whole number";
        QTest::newRow("long above the range") << header + "1\t2147483648\tx\ty\n"
                                              << 2 << "outside the long integer range";
        QTest::newRow("long below the range") << header + "1\t-2147483649\tx\ty\n"
                                              << 2 << "outside the long integer range";
        QTest::newRow("twenty digits") << header + "1\t99999999999999999999\tx\ty\n"
                                       << 2 << "outside the long integer range";
        QTest::newRow("required long left empty") << header + "\t2\tx\ty\n" << 2 << "required";
        QTest::newRow("text of 256 characters") << header + "1\t2\t" + QByteArray(256, 'a') + "\ty\n"
                                                << 2 << "256 UTF-16 units";
        QTest::newRow("254 characters and a surrogate pair")
            << header + "1\t2\t" + QByteArray(254, 'a') + "\xF0\x9F\x98\x80\ty\n"
            << 2 << "256 UTF-16 units";
        QTest::newRow("invalid UTF-8 byte") << header + "1\t2\t\xFF\ty\n" << 2 << "UTF-8";
        QTest::newRow("truncated UTF-8 sequence") << header + "1\t2\tx\xE5\xAD\ty\n" << 2 << "UTF-8";
        QTest::newRow("UTF-8 encoded surrogate") << header + "1\t2\t\xED\xA0\x80\ty\n" << 2 << "UTF-8";
        QTest::newRow("overlong UTF-8 encoding") << header + "1\t2\t\xC0\xAF\ty\n" << 2 << "UTF-8";
        QTest::newRow("invalid UTF-8 in the header") << QByteArray("id\tn\tt\xFF\tr\n") << 1 << "UTF-8";
        QTest::newRow("NUL character in text") << header + QByteArray("1\t2\ta\0b\ty\n", 12) << 2 << "NUL";
    }

    void rejectsBadTsv()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, line);
        QFETCH(QString, message);

        const TableSpec shape{QStringLiteral("t"), tsvColumns()};
        try {
            parseTsv(input, shape);
            QFAIL("bad input was accepted");
        } catch (const Error &e) {
            QCOMPARE(e.line(), line);
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }

        // The command says the same with the line number, fails, and leaves no file.
        const QString in = path(QStringLiteral("bad.tsv"));
        const QString out = path(QStringLiteral("bad.mdb"));
        QFile::remove(out);
        测试::写入(in, input);
        const Run r = run(QStringLiteral(MDBWRITE_PATH),
                          {QStringLiteral("--table"), QStringLiteral("t"), QStringLiteral("--column"),
                           QStringLiteral("id:long:required"), QStringLiteral("--column"), QStringLiteral("n:long"),
                           QStringLiteral("--column"), QStringLiteral("t:text"), QStringLiteral("--column"),
                           QStringLiteral("r:text:required"), out, in});
        QCOMPARE(r.exitCode, 1);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(QStringLiteral("bad.tsv:%1: ").arg(line)), qPrintable(err));
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(!QFile::exists(out));
    }

    void failedRunKeepsExistingFile()
    {
        const QString in = path(QStringLiteral("keep.tsv"));
        const QString out = path(QStringLiteral("keep.mdb"));
        测试::写入(in, "n\n1\nx\n");
        测试::写入(out, "previous content");
        const Run r =
            run(QStringLiteral(MDBWRITE_PATH), {QStringLiteral("--table"), QStringLiteral("t"),
                                                QStringLiteral("--column"), QStringLiteral("n:long"), out, in});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(测试::读取(out), QByteArray("previous content"));
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("keep*")}, QDir::Files | QDir::Hidden).size(), 2);
    }

    void rejectsBadTableSpec_data()
    {
        QTest::addColumn<TableSpec>("shape");
        QTest::addColumn<QString>("message");

        const QList<ColumnSpec> one{longColumn(QStringLiteral("n"))};
        QTest::newRow("empty table name") << TableSpec{QString(), one} << "empty";
        QTest::newRow("dot in a table name") << TableSpec{QStringLiteral("a.b"), one} << "may not hold";
        QTest::newRow("bracket in a column name")
            << TableSpec{QStringLiteral("t"), {longColumn(QStringLiteral("a[1]"))}} << "may not hold";
        QTest::newRow("control character in a name") << TableSpec{QStringLiteral("a\tb"), one} << "may not hold";
        QTest::newRow("name starting with a space") << TableSpec{QStringLiteral(" t"), one} << "starts with a space";
        QTest::newRow("65-character name") << TableSpec{QString(65, QLatin1Char('t')), one} << "longer than 64";
        QTest::newRow("the catalog's name") << TableSpec{QStringLiteral("msysobjects"), one} << "catalog";
        QTest::newRow("no columns") << TableSpec{QStringLiteral("t"), {}} << "no columns";
        QTest::newRow("same column name in other case")
            << TableSpec{QStringLiteral("t"), {longColumn(QStringLiteral("Name")), textColumn(QStringLiteral("NAME"))}}
            << "twice";
        QList<ColumnSpec> many;
        for (int i = 0; i < 256; ++i)
            many << longColumn(QStringLiteral("c%1").arg(i));
        QTest::newRow("256 columns") << TableSpec{QStringLiteral("t"), many} << "at most 255";
    }

    void rejectsBadTableSpec()
    {
        QFETCH(TableSpec, shape);
        QFETCH(QString, message);
        try {
            buildDatabase(Table{shape, {}}, kCreated);
            QFAIL("bad table shape was accepted");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void rejectsRowsThatCannotBeStored_data()
    {
        QTest::addColumn<Table>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("message");

        QList<ColumnSpec> tenTexts;
        Row small, huge;
        for (int i = 0; i < 10; ++i) {
            tenTexts << textColumn(QStringLiteral("t%1").arg(i));
            small.push_back(text(QStringLiteral("x")));
            huge.push_back(text(repeated(QStringLiteral("字"), 255)));
        }
        QTest::newRow("first row larger than a page")
            << makeTable(QStringLiteral("t"), tenTexts, {huge}) << 0 << "more than the 4060";
        QTest::newRow("third row larger than a page")
            << makeTable(QStringLiteral("t"), tenTexts, {small, small, huge}) << 2 << "more than the 4060";
        QTest::newRow("leading U+FEFF with a low-zero character")
            << makeTable(QStringLiteral("t"), {textColumn(QStringLiteral("t"))},
                         {{text(QStringLiteral("a"))}, {text(QStringLiteral("\uFEFF一"))}})
            << 1 << "U+FEFF";
        QTest::newRow("number in a text column")
            << makeTable(QStringLiteral("t"), {textColumn(QStringLiteral("t"))}, {{Value(qint32(1))}}) << 0
            << "holds text";
        QTest::newRow("missing value") << makeTable(QStringLiteral("t"),
                                                    {textColumn(QStringLiteral("t")), textColumn(QStringLiteral("u"))},
                                                    {{text(QStringLiteral("a"))}})
                                       << 0 << "expected 2";
    }

    void rejectsRowsThatCannotBeStored()
    {
        QFETCH(Table, table);
        QFETCH(int, row);
        QFETCH(QString, message);
        try {
            buildDatabase(table, kCreated);
            QFAIL("the table was built");
        } catch (const Error &e) {
            QCOMPARE(e.row(), row);
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void commandReportsOversizedRowLine()
    {
        QByteArray input = "a\tb\tc\td\te\tf\tg\th\ti\tj\n";
        input += "x\tx\tx\tx\tx\tx\tx\tx\tx\tx\n";
        const QByteArray big = repeated(QStringLiteral("字"), 255).toUtf8();
        for (int i = 0; i < 10; ++i)
            input += big + (i < 9 ? "\t" : "\n");
        const QString in = path(QStringLiteral("wide.tsv"));
        const QString out = path(QStringLiteral("wide.mdb"));
        测试::写入(in, input);
        QStringList args{QStringLiteral("--table"), QStringLiteral("t")};
        for (const char c : QByteArray("abcdefghij"))
            args << QStringLiteral("--column") << QStringLiteral("%1:text").arg(QLatin1Char(c));
        const Run r = run(QStringLiteral(MDBWRITE_PATH), args << out << in);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("wide.tsv:3: "), r.err.constData());
        QVERIFY(!QFile::exists(out));
    }

    void commandLineErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString out = QStringLiteral("never.mdb");
        const QString in = QStringLiteral("never.tsv");
        QTest::newRow("no --table") << QStringList{QStringLiteral("--column"), QStringLiteral("n:long"), out, in}
                                    << "--table";
        QTest::newRow("no --column") << QStringList{QStringLiteral("--table"), QStringLiteral("t"), out, in}
                                     << "--column";
        QTest::newRow("column without type") << QStringList{QStringLiteral("--table"),
                                                            QStringLiteral("t"),
                                                            QStringLiteral("--column"),
                                                            QStringLiteral("n"),
                                                            out,
                                                            in}
                                             << "NAME:long";
        QTest::newRow("unknown column type") << QStringList{QStringLiteral("--table"),
                                                            QStringLiteral("t"),
                                                            QStringLiteral("--column"),
                                                            QStringLiteral("n:int"),
                                                            out,
                                                            in}
                                             << "NAME:long";
        QTest::newRow("one file only") << QStringList{QStringLiteral("--table"), QStringLiteral("t"),
                                                      QStringLiteral("--column"), QStringLiteral("n:long"), out}
                                       << "OUT.mdb and IN.tsv";
        QTest::newRow("bad creation time") << QStringList{QStringLiteral("--table"),
                                                          QStringLiteral("t"),
                                                          QStringLiteral("--column"),
                                                          QStringLiteral("n:long"),
                                                          QStringLiteral("--created"),
                                                          QStringLiteral("yesterday"),
                                                          out,
                                                          in}
                                           << "--created";
    }

    void commandLineErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral(MDBWRITE_PATH), args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(!QFile::exists(path(QStringLiteral("never.mdb"))));
    }

    // ---- the file, through readers ----

    void libmdbRoundTrip_data() { addRoundTripRows(); }

    void libmdbRoundTrip()
    {
        QFETCH(Table, table);
        QFETCH(int, usageMapType);
        const QString file = write(table, QStringLiteral("libmdb.mdb"));

        QString why;
        const std::optional<LibmdbTable> read = readWithLibmdb(file, table.shape.name, &why);
        QVERIFY2(read, qPrintable(why));
        QCOMPARE(read->declaredRows, unsigned(table.rows.size()));
        QCOMPARE(read->usageMapType, usageMapType);
        QCOMPARE(read->names.size(), table.shape.columns.size());
        for (int c = 0; c < table.shape.columns.size(); ++c) {
            const ColumnSpec &column = table.shape.columns[c];
            QCOMPARE(read->names[c], column.name);
            QCOMPARE(read->types[c], column.type == ColumnType::Long ? int(MDB_LONGINT) : int(MDB_TEXT));
            QCOMPARE(read->sizes[c], column.type == ColumnType::Long ? 4 : 510);
        }

        QCOMPARE(read->rows.size(), table.rows.size());
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            for (int c = 0; c < table.shape.columns.size(); ++c) {
                const Value &expected = table.rows[r][c];
                const LibmdbTable::Field &got = read->rows[r][c];
                const QByteArray where = QStringLiteral("row %1 column %2").arg(r).arg(c).toUtf8();
                QVERIFY2(got.isNull == std::holds_alternative<std::monostate>(expected), where.constData());
                if (got.isNull)
                    continue;
                if (const qint32 *n = std::get_if<qint32>(&expected)) {
                    QCOMPARE(got.bound, QByteArray::number(*n));
                    continue;
                }
                const QString &s = std::get<QString>(expected);
                if (got.bound == s.toUtf8())
                    continue;
                // libmdb's own conversion loses characters above U+FFFF; the
                // stored bytes must still be the exact UTF-16LE text.
                QVERIFY2(hasSurrogates(s), where.constData());
                QCOMPARE(QString::fromUtf8(got.bound), asMdbtoolsShowsIt(s));
                QVERIFY(!got.raw.startsWith("\xFF\xFE"));
                QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(got.raw.constData()),
                                            got.raw.size() / 2),
                         s);
            }
        }
    }

    void mdbToolsRoundTrip_data() { addRoundTripRows(); }

    void mdbToolsRoundTrip()
    {
        QFETCH(Table, table);
        const QString file = write(table, QStringLiteral("tools.mdb"));

        const Run tables = run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), file});
        QCOMPARE(tables.exitCode, 0);
        QCOMPARE(QString::fromUtf8(tables.out).trimmed(), table.shape.name);

        const Run exported = run(QStringLiteral("mdb-export"), {file, table.shape.name});
        QCOMPARE(exported.exitCode, 0);
        QVERIFY2(exported.err.isEmpty(), exported.err.constData());
        const QString csv = QString::fromUtf8(exported.out);
        if (csv != expectedCsv(table, false))
            QCOMPARE(csv, expectedCsv(table, true));

        const Run json = run(QStringLiteral("mdb-json"), {file, table.shape.name});
        QCOMPARE(json.exitCode, 0);
        QList<QByteArray> lines = json.out.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        QCOMPARE(lines.size(), qsizetype(table.rows.size()));
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            QJsonParseError error;
            const QJsonObject object = parseJson(lines[r], &error).object();
            QVERIFY2(error.error == QJsonParseError::NoError, lines[r].constData());
            for (int c = 0; c < table.shape.columns.size(); ++c) {
                const QString &name = table.shape.columns[c].name;
                const Value &expected = table.rows[r][c];
                if (const qint32 *n = std::get_if<qint32>(&expected)) {
                    QCOMPARE(object.value(name).toDouble(), double(*n));
                } else if (const QString *s = std::get_if<QString>(&expected); s && !s->isEmpty()) {
                    const QString got = object.value(name).toString();
                    QVERIFY2(got == *s || got == asMdbtoolsShowsIt(*s), qPrintable(got));
                } else {
                    QVERIFY(!object.contains(name)); // NULL and empty text are both left out
                }
            }
        }
    }

    void independentReaderRoundTrip_data() { addRoundTripRows(); }

    void independentReaderRoundTrip()
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        const QString folder = mdbReaderFolder();
        if (node.isEmpty() || folder.isEmpty())
            QSKIP("needs node and MORVANE_MDB_READER_DIR with node_modules/mdb-reader");

        QFETCH(Table, table);
        const QString file = write(table, QStringLiteral("reader.mdb"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        const Run r =
            run(node, {测试::源文件(QStringLiteral("tools/jetwriter/mdb-reader-dump.mjs")), folder, file}, env);
        QVERIFY2(r.exitCode == 0, r.err.constData());

        const QJsonObject dump = parseJson(r.out).object();
        QCOMPARE(dump.value(QStringLiteral("created")).toString(), QStringLiteral("2024-05-06T07:08:09.000Z"));
        QVERIFY(dump.value(QStringLiteral("password")).isNull());
        QCOMPARE(dump.value(QStringLiteral("tables")).toArray(), QJsonArray{table.shape.name});
        QCOMPARE(dump.value(QStringLiteral("systemTables")).toArray(), QJsonArray{QStringLiteral("MSysObjects")});

        const QJsonObject data = dump.value(QStringLiteral("data")).toObject().value(table.shape.name).toObject();
        QCOMPARE(data.value(QStringLiteral("rowCount")).toInt(), int(table.rows.size()));
        const QJsonArray columns = data.value(QStringLiteral("columns")).toArray();
        QCOMPARE(columns.size(), table.shape.columns.size());
        for (int c = 0; c < columns.size(); ++c) {
            const QJsonObject column = columns[c].toObject();
            const bool isLong = table.shape.columns[c].type == ColumnType::Long;
            QCOMPARE(column.value(QStringLiteral("name")).toString(), table.shape.columns[c].name);
            QCOMPARE(column.value(QStringLiteral("type")).toString(),
                     isLong ? QStringLiteral("long") : QStringLiteral("text"));
            QCOMPARE(column.value(QStringLiteral("size")).toInt(), isLong ? 4 : 510);
        }
        const QJsonArray rows = data.value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows.size(), qsizetype(table.rows.size()));
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const QJsonArray row = rows[qsizetype(r)].toArray();
            for (int c = 0; c < table.shape.columns.size(); ++c) {
                const Value &expected = table.rows[r][c];
                const QJsonValue got = row[c];
                if (std::holds_alternative<std::monostate>(expected))
                    QVERIFY2(got.isNull(), qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(c)));
                else if (const qint32 *n = std::get_if<qint32>(&expected))
                    QCOMPARE(got.toDouble(), double(*n));
                else {
                    QVERIFY(got.isString()); // the empty text stays distinct from NULL here
                    QCOMPARE(got.toString(), std::get<QString>(expected));
                }
            }
        }
    }

    void textCompression_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("ASCII") << QStringLiteral("101010100") << true;
        QTest::newRow("Latin-1") << QStringLiteral("crème brûlée") << true;
        QTest::newRow("Latin and Chinese") << QStringLiteral("Hello 世界 and more") << true;
        QTest::newRow("two characters") << QStringLiteral("ab") << false;
        QTest::newRow("Chinese") << QStringLiteral("温故而知新") << false;
        QTest::newRow("character with low byte zero") << QStringLiteral("abc一def") << false;
        QTest::newRow("leading U+FEFF") << QStringLiteral("\uFEFF") << true;
    }

    // Where compression applies the stored bytes start with its mark, and
    // libmdb's decoder gives the text back.
    void textCompression()
    {
        QFETCH(QString, value);
        QFETCH(bool, compressed);
        const Table table = makeTable(QStringLiteral("t"), {textColumn(QStringLiteral("t"))}, {{text(value)}});
        QString why;
        const auto read = readWithLibmdb(write(table, QStringLiteral("compression.mdb")), table.shape.name, &why);
        QVERIFY2(read, qPrintable(why));
        QCOMPARE(read->rows.size(), std::size_t(1));
        const LibmdbTable::Field &field = read->rows[0][0];
        QCOMPARE(field.raw.startsWith("\xFF\xFE"), compressed);
        if (!compressed)
            QCOMPARE(field.raw.size(), value.size() * 2);
        else
            QVERIFY(field.raw.size() < value.size() * 2 || value.startsWith(QChar(0xFEFF)));
        QCOMPARE(field.bound, value.toUtf8()); // fromUtf8 would drop a leading U+FEFF
    }

    void schemaShowsColumnTypes()
    {
        const Table table = makeTable(QStringLiteral("名言表"),
                                      {longColumn(QStringLiteral("序号")), textColumn(QStringLiteral("名言"))},
                                      {{qint32(1), text(QStringLiteral("x"))}});
        const Run r = run(QStringLiteral("mdb-schema"), {write(table, QStringLiteral("schema.mdb"))});
        QCOMPARE(r.exitCode, 0);
        const QString schema = QString::fromUtf8(r.out);
        QVERIFY2(schema.contains(QStringLiteral("CREATE TABLE [名言表]")), qPrintable(schema));
        static const QRegularExpression longLine(QStringLiteral("\\[序号\\]\\s+Long Integer"));
        static const QRegularExpression textLine(QStringLiteral("\\[名言\\]\\s+Text \\(255\\)"));
        QVERIFY2(schema.contains(longLine), qPrintable(schema));
        QVERIFY2(schema.contains(textLine), qPrintable(schema));
        QVERIFY2(!schema.contains(QStringLiteral("MSysObjects")), qPrintable(schema));
    }

    // The header as libmdb decodes it (RC4 region included) and the catalog rows.
    void headerAndCatalog()
    {
        const Table table = makeTable(QStringLiteral("城市代码表"), {textColumn(QStringLiteral("城市"))},
                                      {{text(QStringLiteral("北京"))}});
        const QString file = write(table, QStringLiteral("catalog.mdb"));

        const QByteArray bytes = 测试::读取(file);
        QCOMPARE(bytes.size() % kPageSize, 0);
        QCOMPARE(bytes.mid(4, 16), QByteArray("Standard Jet DB\0", 16));
        QCOMPARE(int(bytes[0x14]), 1);

        const Run ver = run(QStringLiteral("mdb-ver"), {file});
        QCOMPARE(ver.out.trimmed(), QByteArray("JET4"));
        const Run system = run(QStringLiteral("mdb-tables"), {QStringLiteral("-S"), QStringLiteral("-1"), file});
        QCOMPARE(QString::fromUtf8(system.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("MSysObjects"), QStringLiteral("城市代码表")}));

        MdbHandle *mdb = mdb_open(QFile::encodeName(file).constData(), MDB_NOFLAGS);
        QVERIFY(mdb);
        const auto closeMdb = qScopeGuard([mdb] { mdb_close(mdb); });
        QCOMPARE(int(mdb->f->jet_version), int(MDB_VER_JET4));
        QCOMPARE(mdb->f->db_key, 0u);
        QCOMPARE(int(mdb->f->lang_id), 0x0409);
        QCOMPARE(int(mdb->f->code_page), 1252);

        QVERIFY(mdb_read_catalog(mdb, MDB_ANY));
        QMap<QString, MdbCatalogEntry *> entries;
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
            entries.insert(QString::fromUtf8(entry->object_name), entry);
        }
        QCOMPARE(entries.keys(), (QStringList{QStringLiteral("Databases"), QStringLiteral("MSysObjects"),
                                              QStringLiteral("Relationships"), QStringLiteral("Tables"),
                                              QStringLiteral("城市代码表")}));
        QCOMPARE(entries[QStringLiteral("MSysObjects")]->table_pg, 2ul);
        QVERIFY(mdb_is_system_table(entries[QStringLiteral("MSysObjects")]));
        QCOMPARE(entries[QStringLiteral("城市代码表")]->table_pg, 4ul);
        QVERIFY(mdb_is_user_table(entries[QStringLiteral("城市代码表")]));
        QCOMPARE(entries[QStringLiteral("Tables")]->object_type, 3);
    }

    void sameInputSameBytes()
    {
        const Table table =
            makeTable(QStringLiteral("t"), {longColumn(QStringLiteral("n")), textColumn(QStringLiteral("t"))},
                      {{qint32(1), text(QStringLiteral("a"))}, {null(), null()}});
        QCOMPARE(buildDatabase(table, kCreated), buildDatabase(table, kCreated));
        QVERIFY(buildDatabase(table, kCreated) != buildDatabase(table, kCreated.addDays(1)));
    }

    // ---- the bundled databases ----

    void bundledDatabasesMatchTheirTsv_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<QString>("tsv");
        QTest::addColumn<QList<bool>>("isLong");
        QTest::newRow("sayings") << QStringLiteral(SAYINGS_MDB) << QStringLiteral("名言表")
                                 << QStringLiteral("data/名言警句.tsv") << QList<bool>{true, false};
        QTest::newRow("city codes") << QStringLiteral(CITYCODES_MDB) << QStringLiteral("城市代码表")
                                    << QStringLiteral("data/城市代码.tsv") << QList<bool>{false, false, false, false};
    }

    // mdb-export quotes text and doubles quotes inside; that is all we undo.
    void bundledDatabasesMatchTheirTsv()
    {
        QFETCH(QString, database);
        QFETCH(QString, tableName);
        QFETCH(QString, tsv);
        QFETCH(QList<bool>, isLong);

        const QStringList lines =
            QString::fromUtf8(测试::读取(测试::源文件(tsv))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 1);
        QString expected;
        for (int i = 0; i < lines.size(); ++i) {
            QStringList fields = lines[i].split(QLatin1Char('\t'));
            QCOMPARE(fields.size(), isLong.size());
            if (i > 0)
                for (int c = 0; c < fields.size(); ++c)
                    if (!isLong[c] && !fields[c].isEmpty())
                        fields[c] = QLatin1Char('"') + fields[c].replace(QLatin1Char('"'), QLatin1String("\"\""))
                                    + QLatin1Char('"');
            expected += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
        }

        const Run r = run(QStringLiteral("mdb-export"), {database, tableName});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QString::fromUtf8(r.out), expected);

        QString why;
        const auto read = readWithLibmdb(database, tableName, &why);
        QVERIFY2(read, qPrintable(why));
        QCOMPARE(read->declaredRows, unsigned(lines.size() - 1));
    }
};

MORVANE_TEST_GUILESS_MAIN(JetWriterTest)
#include "tst_jetwriter.moc"
