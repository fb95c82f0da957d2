#pragma once

#include "table.h"

#include <QByteArrayView>

namespace jetwriter {

// Reads tab-separated UTF-8 text into a table of the given shape. Pure: bytes
// in, table out, no I/O.
//
// The first line names the columns of shape, in order and spelled the same.
// Every later line is one row; lines end in LF or CRLF and the last one may
// lack its newline. A UTF-8 byte order mark before the header is skipped.
// Fields are taken as they are (no quoting, no escapes). An empty field is
// NULL, except in a required column, where it is the empty text (text) or an
// error (long).
//
// Throws Error with the 1-based line number for: a missing or different
// header, a wrong number of fields, a long field that is not a whole number in
// -2147483648..2147483647, text over kMaxTextUnits UTF-16 units or holding a
// NUL character, and bytes that are not valid UTF-8.
Table parseTsv(QByteArrayView bytes, const TableSpec &shape);

} // namespace jetwriter
