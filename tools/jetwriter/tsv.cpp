#include "tsv.h"

#include <QStringDecoder>
#include <QStringList>

#include <limits>

namespace jetwriter {

namespace {

QStringDecoder utf8Decoder()
{
    // Stateless: a sequence cut off at the end is an error, not pending input.
    // ConvertInitialBom keeps a U+FEFF inside the data as a character.
    return QStringDecoder(QStringConverter::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
}

// Called once the whole text failed to decode: finds the first bad line.
[[noreturn]] void throwFirstBadLine(QByteArrayView bytes)
{
    qsizetype line = 1;
    for (qsizetype pos = 0; pos <= bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        QStringDecoder decoder = utf8Decoder();
        const QString decoded = decoder.decode(bytes.sliced(pos, end - pos)); // converts only when assigned
        if (decoder.hasError())
            break;
        pos = end + 1;
    }
    throw Error(QStringLiteral("the line is not valid UTF-8"), line);
}

qint32 parseLong(QStringView field, const ColumnSpec &column, qsizetype line)
{
    auto fail = [&](const QString &why) {
        throw Error(QStringLiteral("column %1: \"%2\" %3").arg(column.name, field.toString(), why), line);
    };
    qsizetype i = 0;
    const bool negative = field.startsWith(QLatin1Char('-'));
    if (negative)
        i = 1;
    if (i == field.size())
        fail(QStringLiteral("is not a whole number"));
    qint64 value = 0;
    for (; i < field.size(); ++i) {
        const char16_t c = field[i].unicode();
        if (c < u'0' || c > u'9')
            fail(QStringLiteral("is not a whole number"));
        value = value * 10 + (c - u'0');
        if (value > qint64(1) << 31)
            fail(QStringLiteral("is outside the long integer range -2147483648..2147483647"));
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        fail(QStringLiteral("is outside the long integer range -2147483648..2147483647"));
    return qint32(value);
}

Value parseField(QStringView field, const ColumnSpec &column, qsizetype line)
{
    if (column.type == ColumnType::Long) {
        if (field.isEmpty()) {
            if (column.required)
                throw Error(QStringLiteral("column %1 is required but the field is empty").arg(column.name), line);
            return std::monostate{};
        }
        return parseLong(field, column, line);
    }
    if (field.isEmpty())
        return column.required ? Value(QString()) : Value(std::monostate{});
    if (field.size() > kMaxTextUnits)
        throw Error(QStringLiteral("column %1: the text has %2 UTF-16 units, more than %3")
                        .arg(column.name)
                        .arg(field.size())
                        .arg(kMaxTextUnits),
                    line);
    if (field.contains(QChar(0)))
        throw Error(QStringLiteral("column %1: the text holds a NUL character").arg(column.name), line);
    return field.toString();
}

} // namespace

Table parseTsv(QByteArrayView bytes, const TableSpec &shape)
{
    validateSpec(shape);

    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);

    // Decoding everything at once is much faster than line by line; the
    // slow search for the bad line only runs when it fails.
    QStringDecoder decoder = utf8Decoder();
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throwFirstBadLine(bytes);

    Table table;
    table.shape = shape;

    const qsizetype columns = shape.columns.size();
    const QStringView all(text);
    qsizetype pos = 0;
    qsizetype line = 0;
    std::vector<QStringView> fields;
    fields.reserve(columns);

    while (pos < all.size() || line == 0) {
        ++line;
        qsizetype end = all.indexOf(u'\n', pos);
        const qsizetype next = end < 0 ? all.size() : end + 1;
        if (end < 0)
            end = all.size();
        QStringView content = all.sliced(pos, end - pos);
        if (content.endsWith(u'\r'))
            content.chop(1);
        pos = next;

        fields.clear();
        for (const QStringView field : QStringTokenizer(content, u'\t'))
            fields.push_back(field);

        if (line == 1) {
            if (content.isEmpty())
                throw Error(QStringLiteral("there is no header line"), line);
            QStringList expected;
            for (const ColumnSpec &column : shape.columns)
                expected << column.name;
            QStringList found;
            for (const QStringView field : fields)
                found << field.toString();
            if (found != expected)
                throw Error(QStringLiteral("the header names %1, expected %2")
                                .arg(found.join(QLatin1String(", ")), expected.join(QLatin1String(", "))),
                            line);
            continue;
        }

        if (qsizetype(fields.size()) != columns)
            throw Error(QStringLiteral("%1 field%2, expected %3")
                            .arg(fields.size())
                            .arg(fields.size() == 1 ? QString() : QStringLiteral("s"))
                            .arg(columns),
                        line);

        Row row;
        row.reserve(columns);
        for (qsizetype c = 0; c < columns; ++c)
            row.push_back(parseField(fields[c], shape.columns[c], line));
        table.rows.push_back(std::move(row));
    }
    return table;
}

} // namespace jetwriter
