#include "table.h"

#include <QSet>

namespace jetwriter {

namespace {

void checkName(const QString &name, const QString &what)
{
    if (name.isEmpty())
        throw Error(QStringLiteral("%1 name is empty").arg(what));
    if (name.size() > kMaxNameUnits)
        throw Error(QStringLiteral("%1 name \"%2\" is longer than %3 characters").arg(what, name).arg(kMaxNameUnits));
    if (name.front() == QLatin1Char(' '))
        throw Error(QStringLiteral("%1 name \"%2\" starts with a space").arg(what, name));
    for (const QChar c : name) {
        // The engine keeps these for its own syntax (qualifiers, brackets).
        if (c.unicode() < 0x20 || c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('`')
            || c == QLatin1Char('[') || c == QLatin1Char(']'))
            throw Error(QStringLiteral(
                            "%1 name \"%2\" contains a character names may not hold (. ! ` [ ] or a control character)")
                            .arg(what, name));
    }
}

} // namespace

void validateSpec(const TableSpec &shape)
{
    checkName(shape.name, QStringLiteral("table"));
    if (shape.name.compare(QLatin1String("MSysObjects"), Qt::CaseInsensitive) == 0)
        throw Error(QStringLiteral("table name \"%1\" is the catalog's own name").arg(shape.name));
    if (shape.columns.isEmpty())
        throw Error(QStringLiteral("table \"%1\" has no columns").arg(shape.name));
    if (shape.columns.size() > kMaxColumns)
        throw Error(QStringLiteral("table \"%1\" has %2 columns, at most %3 are allowed")
                        .arg(shape.name)
                        .arg(shape.columns.size())
                        .arg(kMaxColumns));
    QSet<QString> seen;
    for (const ColumnSpec &column : shape.columns) {
        checkName(column.name, QStringLiteral("column"));
        // Column names are matched without regard to case.
        const QString folded = column.name.toCaseFolded();
        if (seen.contains(folded))
            throw Error(QStringLiteral("column name \"%1\" appears twice").arg(column.name));
        seen.insert(folded);
    }
}

} // namespace jetwriter
