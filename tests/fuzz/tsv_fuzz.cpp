// The writer's TSV reader on any bytes, for each table shape we build. A
// refusal (jetwriter::Error) is the expected answer to bad input; anything it
// accepts must be a table the page builder can take.

#include "fuzz_check.h"
#include "fuzz_specs.h"
#include "jetwriter/tsv.h"

#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::vector<jetwriter::TableSpec> specs = fuzz::tableSpecs();
    for (const jetwriter::TableSpec &shape : specs) {
        jetwriter::Table table;
        try {
            table = jetwriter::parseTsv(fuzz::bytes(data, size), shape);
        } catch (const jetwriter::Error &e) {
            FUZZ_CHECK(!e.message().isEmpty());
            FUZZ_CHECK(e.line() >= 1);
            continue;
        }
        FUZZ_CHECK(table.shape.name == shape.name);
        for (const jetwriter::Row &row : table.rows) {
            FUZZ_CHECK(row.size() == size_t(shape.columns.size()));
            for (size_t c = 0; c < row.size(); ++c) {
                const jetwriter::ColumnSpec &column = shape.columns[qsizetype(c)];
                const jetwriter::Value &v = row[c];
                if (std::holds_alternative<std::monostate>(v)) {
                    FUZZ_CHECK(!column.required);
                } else if (column.type == jetwriter::ColumnType::Long) {
                    FUZZ_CHECK(std::holds_alternative<qint32>(v));
                } else {
                    FUZZ_CHECK(std::holds_alternative<QString>(v));
                    const QString &text = std::get<QString>(v);
                    FUZZ_CHECK(text.size() <= jetwriter::kMaxTextUnits);
                    FUZZ_CHECK(!text.contains(QChar(0)));
                    FUZZ_CHECK(!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')));
                    FUZZ_CHECK(!text.isEmpty() || column.required);
                }
            }
        }
    }
    return 0;
}
