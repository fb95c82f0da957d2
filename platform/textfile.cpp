#include "textfile.h"

#include "failure.h"
#include "native.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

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

bool 是特殊文件(const QString &路径)
{
    const QFileInfo file(路径);
    return file.exists() && !file.isFile();
}

QString 常见写入原因(const QString &系统说明)
{
    for (const auto &[code, words] : 本机::写入错误说明()) {
        if (系统说明 == qt_error_string(code))
            return QString::fromUtf16(words);
    }
    return {};
}

namespace {

// Why a file could not be written, in a few words for the user (Qt's own
// error texts are English). 系统说明 is Qt's text for the system's error.
QString 写入原因(const QString &路径, const QString &系统说明)
{
    const QFileInfo file(路径);
    if (file.isDir())
        return QStringLiteral("同名的文件夹占用了这个位置");
    if (const QString words = 常见写入原因(系统说明); !words.isEmpty())
        return words;
    if (QStorageInfo(file.absolutePath()).isReadOnly())
        return QStringLiteral("文件系统是只读的");
    // Permission: which of the two refused.
    if (file.exists() && !file.isWritable())
        return QStringLiteral("文件是只读的");
    if (!QFileInfo(file.absolutePath()).isWritable())
        return QStringLiteral("文件夹不允许写入");
    return 系统说明.isEmpty() ? QStringLiteral("写入出错") : QStringLiteral("写入出错（%1）").arg(系统说明);
}

} // namespace

void 原子写入(const QString &路径, const QByteArray &字节, 新文件权限 权限)
{
    const QString shown = QDir::toNativeSeparators(路径);
    const auto refuse = [&](const QString &why) {
        throw morvane::Failure(QStringLiteral("无法写入 %1：%2").arg(shown, why));
    };
    // Nothing is made for a target that cannot be one: no folder for "d1/".
    const QFileInfo target(路径);
    if (target.isDir())
        refuse(QStringLiteral("同名的文件夹占用了这个位置"));
    if (target.exists() && !target.isFile())
        refuse(QStringLiteral("这不是普通文件（设备、管道或套接字），不会替换它"));
    const QString name = target.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        refuse(QStringLiteral("路径的最后一段是文件夹，缺少文件名"));

    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder))
        throw morvane::Failure(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));
    // QSaveFile writes beside the target of a symbolic link and renames over
    // it, so the link stays.
    QSaveFile file(路径);
    // QSaveFile gives the new file the permissions of the one it replaces,
    // or those the umask leaves; one for the owner alone is narrowed before
    // anything is written into it.
    const bool narrow = 权限 == 新文件权限::仅本人 && !target.exists();
    if (!file.open(QIODevice::WriteOnly))
        refuse(写入原因(路径, file.errorString()));
    if (narrow && !本机::仅限本人(file.handle()))
        refuse(写入原因(路径, qt_error_string()));
    // The new content reaches the disk before it takes the name, so a power
    // cut leaves the old file or the new one, not an empty one.
    if (file.write(字节) != 字节.size() || !file.flush())
        refuse(写入原因(路径, file.errorString()));
    if (!本机::写到磁盘(file.handle()))
        refuse(写入原因(路径, qt_error_string()));
    if (!file.commit())
        refuse(写入原因(路径, file.errorString()));
}

QByteArray 读取文件(const QString &路径, qint64 上限)
{
    const QString shown = QDir::toNativeSeparators(路径);
    QFile file(路径);
    switch (本机::打开普通文件(file)) {
    case 本机::打开结果::已打开:
        break;
    case 本机::打开结果::不是普通文件:
        throw 不是普通文件(QStringLiteral("无法读取 %1：这不是普通文件").arg(shown));
    case 本机::打开结果::失败:
        throw morvane::Failure(QStringLiteral("无法读取 %1").arg(shown));
    }
    QByteArray bytes = 上限 < 0 ? file.readAll() : file.read(上限);
    if (file.error() != QFileDevice::NoError)
        throw morvane::Failure(QStringLiteral("无法读取 %1").arg(shown));
    return bytes;
}

} // namespace 平台
