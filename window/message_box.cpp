#include "message_box.h"

#include "platform/secret.h"

#include <QMessageBox>

namespace 消息框 {

namespace {
处理器 &当前处理器()
{
    static 处理器 handler;
    return handler;
}
} // namespace

void 显示(const QString &原标题, const QString &原文本, 图标 类)
{
    // A box may quote a setting (the viewer that did not start): never a secret.
    const QString 标题 = 平台::隐去机密(原标题);
    const QString 文本 = 平台::隐去机密(原文本);
    if (const auto &handler = 当前处理器()) {
        handler(标题, 文本, 类);
        return;
    }
    const QMessageBox::Icon icon = 类 == 图标::严重   ? QMessageBox::Critical
                                   : 类 == 图标::警告 ? QMessageBox::Warning
                                                      : QMessageBox::Information;
    QMessageBox box(icon, 标题, 文本, QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

处理器 设置处理器(处理器 新处理器)
{
    return std::exchange(当前处理器(), std::move(新处理器));
}

} // namespace 消息框
