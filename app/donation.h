#pragma once

#include "ui_donation_dialog.h"

#include <QLabel>
#include <QWidget>

#include <array>

// The small window that invites the user to tip the author: a note and two
// payment-code pictures, shown at their own size and clipped, never scaled.
class 赞赏 : public QWidget, public Ui::DonationDialogForm
{
public:
    赞赏();

    std::array<QLabel *, 3> Label1{}; // Label1[2] is the note above the pictures
};
