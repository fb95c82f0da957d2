// The city file: the one setting the user changes from the window.

#include "app/main_window.h"
#include "app/steps.h"
#include "platform/datafolder.h"
#include "platform/failure.h"
#include "platform/textfile.h"

#include <QFileInfo>

using morvane::Failure;

namespace 生成城市 {

namespace {
const QString 默认城市 = QStringLiteral("龙岗");

void 写入城市(const QString &城市, const 平台::代码页 &页)
{
    const 平台::编码结果 bytes = 平台::编码文本行({城市}, 页);
    if (!bytes.无损)
        throw Failure(QStringLiteral("城市名含有无法保存的字符，未保存"));
    平台::原子写入(城市文件路径(), bytes.字节);
}
} // namespace

QString 城市文件路径()
{
    return 平台::数据文件(QStringLiteral("城市.txt"));
}

void 载入城市(const 平台::代码页 &页)
{
    主窗口 &窗口 = 主窗口::实例();
    const QString path = 城市文件路径();
    if (!QFileInfo::exists(path)) {
        // 城市s already shows the default city.
        写入城市(默认城市, 页);
        return;
    }
    QByteArray bytes;
    try {
        bytes = 平台::读取文件(path);
    } catch (const Failure &) {
        throw Failure(QStringLiteral("城市文件无法读取，使用默认城市“%1”").arg(默认城市));
    }
    if (bytes.isEmpty())
        throw Failure(QStringLiteral("城市文件为空，使用默认城市“%1”").arg(默认城市));
    窗口.城市s->setText(平台::首行(bytes, 页));
}

void 保存城市(const 平台::代码页 &页)
{
    写入城市(主窗口::实例().城市s->text(), 页);
}

} // namespace 生成城市
