// Prints how fast the Jet writer reads TSV, builds pages and writes the file
// for 100,000 rows, each beside a baseline measured in the same run.

#include "jetwriter/jet4.h"
#include "jetwriter/mdbfile.h"
#include "jetwriter/tsv.h"
#include "table_row.h"
#include <QProcess>

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;

QByteArray makeTsv()
{
    QByteArray tsv = "序号\t名言\t代码\n";
    for (int i = 0; i < kRows; ++i) {
        tsv += QByteArray::number(i + 1);
        tsv += "\t学而时习之，不亦说乎？有朋自远方来，不亦乐乎？——第";
        tsv += QByteArray::number(i);
        tsv += "条\t";
        tsv += QByteArray::number(101010100 + i);
        tsv += '\n';
    }
    return tsv;
}

// Best of kRuns, in seconds.
double best(const std::function<void()> &work)
{
    double fastest = 1e100;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e9);
    }
    return fastest;
}

void report(QTextStream &out, const char *what, double seconds, qsizetype bytes)
{
    out << qSetFieldWidth(36) << Qt::left << what << qSetFieldWidth(0) << QString::number(seconds * 1000, 'f', 1)
        << " ms  " << QString::number(kRows / seconds, 'f', 0) << " rows/s  "
        << QString::number(bytes / seconds / 1e6, 'f', 1) << " MB/s\n";
}

} // namespace

int main()
{
    QTextStream out(stdout);
    const jetwriter::TableSpec shape{QStringLiteral("名言表"),
                                     {{QStringLiteral("序号"), jetwriter::ColumnType::Long, false},
                                      {QStringLiteral("名言"), jetwriter::ColumnType::Text, false},
                                      {QStringLiteral("代码"), jetwriter::ColumnType::Text, false}}};
    const QByteArray tsv = makeTsv();
    const QDateTime created = QDateTime::currentDateTime();

    jetwriter::Table table;
    const double parse = best([&] { table = jetwriter::parseTsv(tsv, shape); });
    QByteArray image;
    const double build = best([&] { image = jetwriter::buildDatabase(table, created); });

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    const double write = best([&] { jetwriter::writeDatabaseFile(path, image); });
    const double all = best([&] {
        jetwriter::writeDatabaseFile(path, jetwriter::buildDatabase(jetwriter::parseTsv(tsv, shape), created));
    });

    // Baselines: decoding and splitting the same input without any checks,
    // and copying an output of the same size.
    qsizetype fields = 0;
    const double decodeBaseline = best([&] {
        const QString text = QString::fromUtf8(tsv);
        fields = 0;
        for (const QStringView line : QStringTokenizer(text, u'\n'))
            for (const QStringView field : QStringTokenizer(line, u'\t')) {
                Q_UNUSED(field);
                ++fields;
            }
    });
    QByteArray copy;
    const double copyBaseline = best([&] { copy = QByteArray(image.constData(), image.size()); });

    out << "Jet writer, " << kRows << " rows (long + 2 texts), input " << tsv.size() << " bytes, output "
        << image.size() << " bytes, best of " << kRuns << "\n";
    report(out, "parse TSV (input MB/s)", parse, tsv.size());
    report(out, "  baseline: UTF-8 decode + split", decodeBaseline, tsv.size());
    report(out, "build pages (output MB/s)", build, image.size());
    report(out, "  baseline: copy output bytes", copyBaseline, image.size());
    report(out, "write file (output MB/s)", write, image.size());
    report(out, "parse + build + write (input MB/s)", all, tsv.size());

    // The reference reader going through the file we wrote.
    const double exportAll = best([&] {
        QProcess reader;
        reader.setStandardOutputFile(QProcess::nullDevice());
        reader.start(QStringLiteral("mdb-export"), {path, shape.name});
        reader.waitForFinished(-1);
    });
    report(out, "  baseline: mdb-export reads it all", exportAll, image.size());
    out.flush();
    表格行(QStringLiteral("Jet writer, 100,000 rows (parse, build, write)"), all * 1000, exportAll * 1000,
           QStringLiteral("ms"), QStringLiteral("mdb-export reading the same rows"));
    表格行(QStringLiteral("TSV reading, 100,000 rows"), parse * 1000, decodeBaseline * 1000, QStringLiteral("ms"),
           QStringLiteral("UTF-8 decode and split, no checks"));
    return fields > 0 && copy.size() == image.size() ? 0 : 1;
}
