// Writes the small databases the .mdb harness starts from, with our own
// writer: the two reference tables with a few rows each (NULLs, empty text,
// compressed and wide text, extreme numbers), and one whose rows fill several
// data pages.
//
// fuzz_make_mdb_seeds FOLDER

#include "jetwriter/jet4.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>

using jetwriter::ColumnType;
using jetwriter::Value;

namespace {

const QDateTime created(QDate(2026, 1, 2), QTime(3, 4, 5));

bool write(const QString &path, const jetwriter::Table &table)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(jetwriter::buildDatabase(table, created)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

jetwriter::Table sayings(int rows)
{
    jetwriter::Table t;
    t.shape = {QStringLiteral("名言表"),
               {{QStringLiteral("序号"), ColumnType::Long, false}, {QStringLiteral("名言"), ColumnType::Text, false}}};
    const QString texts[] = {QStringLiteral("学而不思则罔，思而不学则殆。"), QStringLiteral("Knowledge is power."),
                             QString::fromUcs4(U"千里之行\U00020000始于足下"),
                             QStringLiteral("Ā mixed ASCII and 中文")};
    for (int i = 1; i <= rows; ++i)
        t.rows.push_back({Value(qint32(i)), Value(texts[i % 4])});
    return t;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_mdb_seeds FOLDER\n");
        return 2;
    }
    const QString dir = QFile::decodeName(argv[1]);
    QDir().mkpath(dir);

    jetwriter::Table few = sayings(3);
    few.rows.push_back({Value(), Value()});
    few.rows.push_back({Value(qint32(-2147483647 - 1)), Value(QString())});
    few.rows.push_back({Value(qint32(2147483647)), Value(QString(255, QChar(0x5B57)))});

    jetwriter::Table cities;
    cities.shape = {QStringLiteral("城市代码表"),
                    {{QStringLiteral("城市"), ColumnType::Text, false},
                     {QStringLiteral("代码"), ColumnType::Text, false},
                     {QStringLiteral("地区"), ColumnType::Text, false},
                     {QStringLiteral("省份"), ColumnType::Text, false}}};
    cities.rows = {
        {Value(QStringLiteral("北京")), Value(QStringLiteral("101010100")), Value(QStringLiteral("华北")),
         Value(QStringLiteral("北京"))},
        {Value(QStringLiteral("Hong Kong")), Value(QStringLiteral("101320101")), Value(), Value(QString())},
        {Value(QStringLiteral("龙岗")), Value(), Value(QStringLiteral("华南")), Value(QStringLiteral("广东"))},
    };

    const bool ok = write(dir + QStringLiteral("/sayings_few.mdb"), few)
                    && write(dir + QStringLiteral("/sayings_pages.mdb"), sayings(150))
                    && write(dir + QStringLiteral("/cities.mdb"), cities);
    return ok ? 0 : 1;
}
