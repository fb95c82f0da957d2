#include "mdbfile.h"

#include "table.h"

#include <QSaveFile>

namespace jetwriter {

void writeDatabaseFile(const QString &path, const QByteArray &image)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("cannot create %1: %2").arg(path, file.errorString()));
    if (file.write(image) != image.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw Error(QStringLiteral("cannot write %1: %2").arg(path, why));
    }
    if (!file.commit())
        throw Error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace jetwriter
