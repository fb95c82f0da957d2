#pragma once

#include <QByteArray>
#include <QString>

namespace jetwriter {

// Writes a finished file image to path through a temporary file that only
// replaces path once everything is on disk: on failure no file appears and
// an existing one stays as it was. Throws Error on failure.
void writeDatabaseFile(const QString &path, const QByteArray &image);

} // namespace jetwriter
