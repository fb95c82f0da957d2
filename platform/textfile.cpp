#include "textfile.h"

#include "failure.h"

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

void 原子写入(const QString &路径, const QByteArray &字节)
{
    const QString shown = QDir::toNativeSeparators(路径);
    const QString folder = QFileInfo(路径).absolutePath();
    if (!QDir().mkpath(folder))
        throw morvane::Failure(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));
    QSaveFile file(路径);
    if (!file.open(QIODevice::WriteOnly))
        throw morvane::Failure(QStringLiteral("无法写入 %1：%2").arg(shown, file.errorString()));
    if (file.write(字节) != 字节.size())
        throw morvane::Failure(QStringLiteral("无法写入 %1：%2").arg(shown, file.errorString()));
    if (!file.commit())
        throw morvane::Failure(QStringLiteral("无法保存 %1：%2").arg(shown, file.errorString()));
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
