#include "textfile.h"

#include "failure.h"
#include "native.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace 平台 {

编码结果 编码文本行(const QStringList &行, const 代码页 &页)
{
    QString text;
    for (const QString &line : 行) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return 页.编码(text);
}

QString 首行(QByteArrayView 字节, const 代码页 &页)
{
    qsizetype end = 0;
    while (end < 字节.size() && 字节[end] != '\r' && 字节[end] != '\n')
        ++end;
    return 页.解码(字节.first(end));
}

namespace {

// Why a file could not be written, in a few words for the user (Qt's own
// error texts are English).
QString 写入原因(const QString &路径)
{
    const QFileInfo file(路径);
    if (file.isDir())
        return QStringLiteral("同名的文件夹占用了这个位置");
    if (file.exists() && !file.isWritable())
        return QStringLiteral("文件是只读的");
    if (!QFileInfo(file.absolutePath()).isWritable())
        return QStringLiteral("文件夹不允许写入");
    return QStringLiteral("写入出错，磁盘可能已满");
}

} // namespace

void 原子写入(const QString &路径, const QByteArray &字节)
{
    const QString shown = QDir::toNativeSeparators(路径);
    const QString folder = QFileInfo(路径).absolutePath();
    if (!QDir().mkpath(folder))
        throw morvane::Failure(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));
    QSaveFile file(路径);
    // The new content reaches the disk before it takes the name, so a power
    // cut leaves the old file or the new one, not an empty one.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(字节) == 字节.size() && file.flush()
                         && 本机::写到磁盘(file.handle());
    if (!written || !file.commit())
        throw morvane::Failure(QStringLiteral("无法写入 %1：%2").arg(shown, 写入原因(路径)));
}

QByteArray 读取文件(const QString &路径)
{
    QFile file(路径);
    if (!file.open(QIODevice::ReadOnly))
        throw morvane::Failure(QStringLiteral("无法读取 %1").arg(QDir::toNativeSeparators(路径)));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw morvane::Failure(QStringLiteral("无法读取 %1").arg(QDir::toNativeSeparators(路径)));
    return bytes;
}

} // namespace 平台
