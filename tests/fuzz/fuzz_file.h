#pragma once

// libmdb reads files, not memory: the database harnesses write each input to a
// file of their own in the temporary folder and remove it as soon as libmdb
// has it open (libmdb keeps the file open and reads pages as it goes), so an
// input that crashes leaves nothing behind.

#include <QByteArray>
#include <QCoreApplication>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzz {

inline QString inputFilePath()
{
    static const QString path =
        QDir::tempPath() + QStringLiteral("/morvane-fuzz-%1.mdb").arg(QCoreApplication::applicationPid());
    return path;
}

inline QString writeInputFile(QByteArrayView bytes)
{
    const QString path = inputFilePath();
    const QByteArray name = QFile::encodeName(path);
    std::FILE *f = std::fopen(name.constData(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, size_t(bytes.size()), f) != size_t(bytes.size()) || std::fclose(f) != 0) {
        std::perror("writing the input file");
        std::abort();
    }
    return path;
}

inline void removeInputFile()
{
    ::unlink(QFile::encodeName(inputFilePath()).constData());
}

} // namespace fuzz
