// mdbwrite: turns a tab-separated UTF-8 file into a Jet 4 database holding
// one table.

#include "jet4.h"
#include "mdbfile.h"
#include "tsv.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kExitInput = 1; // bad input or a failed write
constexpr int kExitUsage = 2; // bad command line

int fail(int code, const QString &message)
{
    QTextStream(stderr) << "mdbwrite: " << message << Qt::endl;
    return code;
}

// NAME:long, NAME:text, optionally followed by :required. The name itself may
// hold colons; the type is whatever follows the last one (or the last two).
bool parseColumn(const QString &text, jetwriter::ColumnSpec &column)
{
    QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return false;
    column.required = false;
    if (parts.size() >= 3 && parts.last() == QLatin1String("required")) {
        column.required = true;
        parts.removeLast();
    }
    const QString type = parts.takeLast();
    if (type == QLatin1String("long"))
        column.type = jetwriter::ColumnType::Long;
    else if (type == QLatin1String("text"))
        column.type = jetwriter::ColumnType::Text;
    else
        return false;
    column.name = parts.join(QLatin1Char(':'));
    return true;
}

QDateTime creationTime(const QString &option)
{
    if (!option.isEmpty())
        return QDateTime::fromString(option, Qt::ISODate);
    // Reproducible builds pin the time through SOURCE_DATE_EPOCH.
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (ok)
        return QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC);
    return QDateTime::currentDateTime();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mdbwrite"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a Jet 4 (.mdb) database with one table from a tab-separated UTF-8 file.\n"
                       "The file's first line names the columns, in the order given by --column.\n"
                       "An empty field is NULL, except in a required column (text: empty text; long: error)."));
    parser.addHelpOption();
    const QCommandLineOption tableOption(QStringLiteral("table"), QStringLiteral("Name of the table."),
                                         QStringLiteral("name"));
    const QCommandLineOption columnOption(QStringLiteral("column"),
                                          QStringLiteral("A column, in file order: NAME:long or NAME:text (up to 255 "
                                                         "characters), with :required appended for NOT NULL."),
                                          QStringLiteral("column"));
    const QCommandLineOption createdOption(QStringLiteral("created"),
                                           QStringLiteral("Creation time stamped into the file (ISO 8601); default "
                                                          "SOURCE_DATE_EPOCH if set, else now."),
                                           QStringLiteral("time"));
    parser.addOption(tableOption);
    parser.addOption(columnOption);
    parser.addOption(createdOption);
    parser.addPositionalArgument(QStringLiteral("OUT.mdb"), QStringLiteral("Database to write (replaced if present)."));
    parser.addPositionalArgument(QStringLiteral("IN.tsv"), QStringLiteral("Tab-separated input."));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        return fail(kExitUsage, QStringLiteral("expected OUT.mdb and IN.tsv (see --help)"));
    if (!parser.isSet(tableOption))
        return fail(kExitUsage, QStringLiteral("--table is missing"));
    const QStringList columnTexts = parser.values(columnOption);
    if (columnTexts.isEmpty())
        return fail(kExitUsage, QStringLiteral("no --column given"));

    jetwriter::TableSpec shape;
    shape.name = parser.value(tableOption);
    for (const QString &text : columnTexts) {
        jetwriter::ColumnSpec column;
        if (!parseColumn(text, column))
            return fail(kExitUsage,
                        QStringLiteral("--column %1: expected NAME:long or NAME:text, optionally :required").arg(text));
        shape.columns << column;
    }
    const QDateTime created = creationTime(parser.value(createdOption));
    if (!created.isValid())
        return fail(kExitUsage, QStringLiteral("--created: not an ISO 8601 date and time"));

    const QString outPath = args.at(0);
    const QString inPath = args.at(1);
    QFile in(inPath);
    if (!in.open(QIODevice::ReadOnly))
        return fail(kExitInput, QStringLiteral("cannot read %1: %2").arg(inPath, in.errorString()));
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return fail(kExitInput, QStringLiteral("cannot read %1: %2").arg(inPath, in.errorString()));

    try {
        const jetwriter::Table table = jetwriter::parseTsv(bytes, shape);
        const QByteArray image = jetwriter::buildDatabase(table, created);
        jetwriter::writeDatabaseFile(outPath, image);
    } catch (const jetwriter::Error &e) {
        // Row i of the table is line i + 2 of the file (the header is line 1).
        const qsizetype line = e.line() > 0 ? e.line() : (e.row() >= 0 ? e.row() + 2 : 0);
        if (line > 0)
            return fail(kExitInput, QStringLiteral("%1:%2: %3").arg(inPath).arg(line).arg(e.message()));
        return fail(kExitInput, e.message());
    }
    return 0;
}
