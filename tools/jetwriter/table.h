#pragma once

// The in-memory table the writer turns into a database: a name, typed columns
// and rows of values. Shared by the TSV reader and the page builder.

#include <QList>
#include <QString>

#include <stdexcept>
#include <variant>
#include <vector>

namespace jetwriter {

enum class ColumnType { Long, Text };

// Longest text value, in UTF-16 code units (the column holds 2 bytes each).
inline constexpr int kMaxTextUnits = 255;
// Longest table or column name, in UTF-16 code units.
inline constexpr int kMaxNameUnits = 64;
// Most columns one table may have.
inline constexpr int kMaxColumns = 255;

struct ColumnSpec
{
    QString name;
    ColumnType type = ColumnType::Text;
    // A required column never holds NULL: an empty field is the empty text,
    // and an error for a long column.
    bool required = false;
};

struct TableSpec
{
    QString name;
    QList<ColumnSpec> columns;
};

// std::monostate is NULL.
using Value = std::variant<std::monostate, qint32, QString>;
using Row = std::vector<Value>;

struct Table
{
    TableSpec shape;
    std::vector<Row> rows;
};

// Bad input or a table that cannot be stored. line() is the 1-based input
// line it concerns (0 when none); row() the 0-based data row (-1 when none).
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message, qsizetype line = 0, qsizetype row = -1)
        : std::runtime_error(message.toStdString()), m_message(message), m_line(line), m_row(row)
    {
    }

    const QString &message() const noexcept { return m_message; }
    qsizetype line() const noexcept { return m_line; }
    qsizetype row() const noexcept { return m_row; }

private:
    QString m_message;
    qsizetype m_line;
    qsizetype m_row;
};

// Throws Error when a name or the column list cannot make a valid table
// (empty or over-long names, characters the engine refuses, duplicates).
void validateSpec(const TableSpec &shape);

} // namespace jetwriter
