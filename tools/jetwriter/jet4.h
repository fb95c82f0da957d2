#pragma once

#include "table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QStringView>

namespace jetwriter {

inline constexpr int kPageSize = 4096;

// Builds the complete image of a Jet 4 database file that holds the system
// catalog and this one table. Pure: bytes out, no I/O. created is stamped
// into the file header and the catalog rows.
//
// Throws Error for a shape validateSpec refuses, for a value that does not
// match its column's type, and (with row() set) for a row too large for a
// data page or a text that cannot be stored.
QByteArray buildDatabase(const Table &table, const QDateTime &created);

// How a text value is stored in a row: UTF-16LE, or the engine's compressed
// form (FF FE, then runs of one-byte and two-byte characters separated by
// 00) when that is shorter. Exposed for tests and the benchmark.
QByteArray encodeText(QStringView text);

// The engine's date number: days since 1899-12-30, time of day as fraction,
// taken from the date and time as they read in created's own time zone.
double toJetDate(const QDateTime &created);

// RC4 over data in place (encryption and decryption are the same).
void rc4(QByteArrayView key, char *data, qsizetype size);

} // namespace jetwriter
