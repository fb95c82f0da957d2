// refdb_check_once FILE TABLE [COLUMN ...]
//
// One run of a program that uses a database: checks it once as the lookups do
// (数据库检查::确认可读) and ends. Exit 0 when it passed; else 1 with the
// failure on stdout. Lets tests see which verdicts outlive a process.

#include "platform/failure.h"
#include "refdb/mdb_guard.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs("usage: refdb_check_once FILE TABLE [COLUMN ...]\n", stderr);
        return 2;
    }
    try {
        数据库检查::确认可读(args[1], args[2], args.mid(3));
    } catch (const morvane::Failure &failure) {
        std::printf("%s\n", failure.what());
        return 1;
    }
    return 0;
}
