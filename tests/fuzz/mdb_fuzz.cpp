// A damaged database through our reader layer, the way the program reads one:
// the header check first, then mdb::Database, the table, its columns and every
// value of every row. libmdb itself is the system's build, not instrumented;
// where it spins on a damaged file libFuzzer's -timeout reports it (see
// docs/fuzzing.md for what was seen).

#include "fuzz_check.h"
#include "fuzz_file.h"
#include "platform/failure.h"
#include "refdb/mdb_guard.h"
#include "refdb/mdb_reader.h"

#include <QVariant>

#include <optional>

namespace {

// Enough rows to walk every page of a small file; a damaged row count is not
// ours to follow to the end.
constexpr int kMaxRows = 20000;

void readTable(const mdb::Database &db, const QString &name)
{
    mdb::Table t = db.table(name);
    FUZZ_CHECK(t.name() == name);
    const QStringList columns = t.columnNames();
    for (int c = 0; c < int(columns.size()); ++c)
        FUZZ_CHECK(t.columnIndex(columns[c]) <= c);
    bool more = false;
    for (int rows = 0; rows < kMaxRows && (more = t.next()); ++rows) {
        for (int c = 0; c < int(columns.size()); ++c) {
            const QVariant v = t.value(c);
            const int type = v.typeId();
            FUZZ_CHECK(v.isNull() || type == QMetaType::QString || type == QMetaType::Int || type == QMetaType::Double
                       || type == QMetaType::Bool);
            if (type == QMetaType::QString)
                FUZZ_CHECK(v.toString().size() <= 4096);
        }
        for (int c : {-1, int(columns.size())}) {
            bool failed = false;
            try {
                t.value(c);
            } catch (const morvane::Failure &) {
                failed = true;
            }
            FUZZ_CHECK(failed);
        }
    }
    // Past the last row there are no values to give.
    if (!more && !columns.isEmpty()) {
        bool failed = false;
        try {
            t.value(0);
        } catch (const morvane::Failure &) {
            failed = true;
        }
        FUZZ_CHECK(failed);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = fuzz::bytes(data, size);
    if (数据库检查::文件头问题(bytes.first(std::min<qsizetype>(bytes.size(), 数据库检查::页大小)), bytes.size()))
        return 0;
    try {
        const QString path = fuzz::writeInputFile(bytes);
        std::optional<mdb::Database> opened;
        try {
            opened.emplace(path);
        } catch (...) {
            fuzz::removeInputFile();
            throw;
        }
        fuzz::removeInputFile();
        const mdb::Database &db = *opened;
        // The two tables the program reads, and the catalog, whose columns
        // have most of the other types.
        for (const QString &name :
             {QStringLiteral("名言表"), QStringLiteral("城市代码表"), QStringLiteral("MSysObjects")}) {
            try {
                readTable(db, name);
            } catch (const morvane::Failure &f) {
                FUZZ_CHECK(!f.message().isEmpty());
            }
        }
    } catch (const morvane::Failure &f) {
        FUZZ_CHECK(!f.message().isEmpty());
    }
    return 0;
}
