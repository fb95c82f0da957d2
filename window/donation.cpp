// The donation dialog.

#include "window/donation.h"

#include "window/style.h"
#include "ui_donation_dialog.h"

#include <QKeyEvent>
#include <QScreen>

赞赏::赞赏() : QWidget(nullptr), ui(std::make_unique<Ui::DonationDialogForm>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose); // closing discards it; the next click makes a new one
    窗口样式::白底(*this);
    setFont(窗口样式::标准字体());
    // Label1[2] is the note above the pictures.
    const std::array<QLabel *, 3> Label1 = {ui->Label1_0, ui->Label1_1, ui->Label1_2};
    QPalette red = Label1[2]->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label1[2]->setPalette(red);
    for (QLabel *label : Label1) {
        QFont f = label->font();
        f.setPointSizeF(10.5);
        label->setFont(f);
    }
    setFixedSize(626, 383);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    窗口样式::居中(*this);
}

赞赏::~赞赏() = default;

void 赞赏::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
