#include "write.h"

#include "platform/datafolder.h"
#include "platform/textfile.h"
#include "platform/viewer.h"

#include <QDate>
#include <QLocale>

namespace 生成早报 {

QString 早报路径()
{
    return 平台::数据文件(QStringLiteral("早报.txt"));
}

void 写出(const QStringList &行, const QString &路径, const 平台::代码页 &页)
{
    // Characters outside the code page are written as '?': the report is
    // still worth having.
    平台::原子写入(路径, 平台::编码文本行(行, 页).字节);
}

void 写出并打开(const QStringList &行, const QString &查看器, const 平台::代码页 &页)
{
    写出(行, 早报路径(), 页);
    平台::打开报告(早报路径(), 查看器);
}

namespace {
QDate g_固定日期;
} // namespace

QString 今天()
{
    const QDate date = g_固定日期.isValid() ? g_固定日期 : QDate::currentDate();
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

void 设定今天(const QDate &日期)
{
    g_固定日期 = 日期;
}

} // namespace 生成早报
