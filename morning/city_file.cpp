// The city file: the one setting the user changes from the window.

#include "morning/city_file.h"

#include "platform/datafolder.h"
#include "platform/failure.h"
#include "platform/textfile.h"

#include <QFileInfo>

using morvane::Failure;

namespace 生成城市 {

namespace {
// The city is the first line; a name is a few dozen bytes at most.
constexpr qint64 读取上限 = 4096;
} // namespace

QString 城市文件路径(const QString &数据夹)
{
    return 平台::数据文件(QStringLiteral("城市.txt"), 数据夹);
}

void 保存城市(const QString &城市, const 步骤环境 &环境)
{
    const 平台::编码结果 bytes = 平台::编码文本行({城市}, 环境.页);
    if (!bytes.无损)
        throw Failure(QStringLiteral("城市名含有无法保存的字符，未保存"));
    平台::原子写入(城市文件路径(环境.数据夹), bytes.字节);
}

void 载入城市(早报状态 &状态, const 步骤环境 &环境)
{
    const QString path = 城市文件路径(环境.数据夹);
    if (!QFileInfo::exists(path)) {
        // The state holds the default city already.
        保存城市(状态.城市, 环境);
        return;
    }
    QByteArray bytes;
    try {
        bytes = 平台::读取文件(path, 读取上限);
    } catch (const 平台::不是普通文件 &) {
        throw Failure(QStringLiteral("城市文件不是普通文件，使用默认城市“%1”").arg(状态.城市));
    } catch (const Failure &) {
        throw Failure(QStringLiteral("城市文件无法读取，使用默认城市“%1”").arg(状态.城市));
    }
    if (bytes.isEmpty())
        throw Failure(QStringLiteral("城市文件为空，使用默认城市“%1”").arg(状态.城市));
    状态.城市 = 平台::首行(bytes, 环境.页);
}

} // namespace 生成城市
