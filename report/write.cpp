#include "write.h"

#include "platform/textfile.h"

#include <QLocale>

namespace 生成早报 {

QString 早报路径(const QString &数据夹)
{
    return 平台::数据文件(QStringLiteral("早报.txt"), 数据夹);
}

void 写出(const QStringList &行, const QString &路径, const 平台::代码页 &页)
{
    // Characters outside the code page are written as '?': the report is
    // still worth having.
    平台::原子写入(路径, 平台::编码文本行(行, 页).字节);
}

QString 日期文字(const QDate &日期)
{
    return QLocale::system().toString(日期, QLocale::ShortFormat);
}

} // namespace 生成早报
