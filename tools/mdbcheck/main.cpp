// morvane-mdbcheck [--name NAME] FILE TABLE [COLUMN...]
//
// Reads every row of a table the way the program does, so that a file that
// would make libmdb crash or spin does it here, in a process that can be
// stopped, rather than in the window. Exit 0 and the row count when all went
// well; otherwise a non-zero exit and one line on standard output saying why,
// which calls the file NAME (default: its file name; the program hands over
// a copy of the file whose path says nothing to the user).

#include "refdb/mdb_reader.h"

#include "platform/failure.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList args = app.arguments().mid(1);
    QString name;
    if (args.size() >= 2 && args[0] == QLatin1String("--name")) {
        name = args[1];
        args = args.mid(2);
    }
    if (args.size() < 2) {
        out << "usage: morvane-mdbcheck [--name NAME] FILE TABLE [COLUMN...]\n";
        return 64;
    }
    try {
        mdb::Database db(args[0], name);
        mdb::Table table = db.table(args[1]);
        for (const QString &column : args.mid(2))
            table.requireColumn(column);
        const int columns = int(table.columnNames().size());
        qint64 rows = 0;
        while (table.next()) {
            for (int c = 0; c < columns; ++c)
                table.value(c);
            ++rows;
        }
        out << rows << '\n';
        return 0;
    } catch (const morvane::Failure &failure) {
        out << failure.message() << '\n';
        return 1;
    }
}
