#include "message_box.h"

#include <QMessageBox>
#include <QPushButton>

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

bool 确认(const QString &标题, const QString &文本, const QString &是, const QString &否)
{
    QMessageBox box(QMessageBox::Question, 标题, 文本);
    QPushButton *yes = box.addButton(是, QMessageBox::AcceptRole);
    QPushButton *no = box.addButton(否, QMessageBox::RejectRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace 消息框
