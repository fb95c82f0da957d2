// TSV in, database out, read back through our reader layer: whatever the TSV
// reader accepts must come back from libmdb value for value, NULL apart from
// the empty text, characters above U+FFFF intact.

#include "fuzz_check.h"
#include "fuzz_file.h"
#include "fuzz_specs.h"
#include "jetwriter/jet4.h"
#include "jetwriter/tsv.h"
#include "refdb/mdb_guard.h"
#include "refdb/mdb_reader.h"

#include <QDateTime>
#include <QVariant>

#include <variant>

namespace {

void check(const jetwriter::Table &table)
{
    QByteArray image;
    try {
        image = jetwriter::buildDatabase(table, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    } catch (const jetwriter::Error &) {
        return; // a table the writer refuses (mdbwrite then fails the build)
    }
    FUZZ_CHECK(!数据库检查::文件头问题(image.first(数据库检查::页大小), image.size()));

    // Our writer's files must open: any failure here propagates and stops the run.
    const mdb::Database db(fuzz::writeInputFile(image));
    fuzz::removeInputFile();
    mdb::Table t = db.table(table.shape.name);
    QStringList names;
    for (const jetwriter::ColumnSpec &column : table.shape.columns)
        names << column.name;
    FUZZ_CHECK(t.columnNames() == names);
    for (const jetwriter::Row &row : table.rows) {
        FUZZ_CHECK(t.next());
        for (size_t c = 0; c < row.size(); ++c) {
            const QVariant got = t.value(int(c));
            const jetwriter::Value &want = row[c];
            if (std::holds_alternative<std::monostate>(want)) {
                FUZZ_CHECK(got.isNull());
            } else if (const auto *n = std::get_if<qint32>(&want)) {
                FUZZ_CHECK(got.typeId() == QMetaType::Int && got.toInt() == *n);
            } else {
                const QString &text = std::get<QString>(want);
                if (got.typeId() != QMetaType::QString || got.toString() != text)
                    std::fprintf(stderr, "row %zu column %zu: wrote \"%s\", read \"%s\"%s\n",
                                 size_t(&row - table.rows.data()), c, qPrintable(text), qPrintable(got.toString()),
                                 got.isNull() ? " (NULL)" : "");
                FUZZ_CHECK(got.typeId() == QMetaType::QString && got.toString() == text);
            }
        }
    }
    FUZZ_CHECK(!t.next());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::vector<jetwriter::TableSpec> specs = fuzz::tableSpecs();
    for (const jetwriter::TableSpec &shape : specs) {
        jetwriter::Table table;
        try {
            table = jetwriter::parseTsv(fuzz::bytes(data, size), shape);
        } catch (const jetwriter::Error &) {
            continue;
        }
        check(table);
    }
    return 0;
}
