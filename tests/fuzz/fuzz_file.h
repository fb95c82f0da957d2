#pragma once

// libmdb reads files, not memory: the database harnesses write each input to
// one file in a folder of their own, made once per process and removed at exit.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

namespace fuzz {

inline QString writeInputFile(QByteArrayView bytes)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/morvane-fuzz-XXXXXX"));
    static const QString path = dir.filePath(QStringLiteral("input.mdb"));
    static const QByteArray name = QFile::encodeName(path);
    std::FILE *f = std::fopen(name.constData(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, size_t(bytes.size()), f) != size_t(bytes.size()) || std::fclose(f) != 0) {
        std::perror("writing the input file");
        std::abort();
    }
    return path;
}

} // namespace fuzz
