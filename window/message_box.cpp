#include "message_box.h"

#include <QMessageBox>

namespace 消息框 {

void 显示(const QString &标题, const QString &文本, 图标 类)
{
    const QMessageBox::Icon icon = 类 == 图标::严重   ? QMessageBox::Critical
                                   : 类 == 图标::警告 ? QMessageBox::Warning
                                                      : QMessageBox::Information;
    QMessageBox box(icon, 标题, 文本, QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace 消息框
