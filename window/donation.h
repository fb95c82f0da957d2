#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class DonationDialogForm;
}

// The small window that invites the user to tip the author: a note and two
// payment-code pictures, shown at their own size and clipped, never scaled.
// Its labels keep the design's names (Label1_0 .. Label1_2, Picture1, Picture2).
class 赞赏 : public QWidget
{
public:
    赞赏();
    ~赞赏() override;

protected:
    // Esc closes it, as it closes a dialog.
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::DonationDialogForm> ui;
};
