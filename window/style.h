#pragma once

// The look the window and its dialogs share.

#include <QFont>

class QWidget;

namespace 窗口样式 {

// 宋体 9 pt where it exists, else the platform's CJK font (after a Latin
// one where that CJK font leaves symbols blank).
QFont 标准字体();

// Background and text in the colours of text areas (white, black), as the
// design has them, not the grey of dialogs.
void 白底(QWidget &窗口);

// In the middle of the screen the window is on.
void 居中(QWidget &窗口);

} // namespace 窗口样式
