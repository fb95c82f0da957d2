#pragma once

// The look the window and its dialogs share.

#include <QColor>
#include <QFont>

class QWidget;

namespace 窗口样式 {

// 宋体 9 pt where it exists, else the platform's CJK font (after a Latin
// one where that CJK font leaves symbols blank).
QFont 标准字体();

// Background and text in the colours of text areas (white, black), as the
// design has them, not the grey of dialogs.
void 白底(QWidget &窗口);

// The text colour of captions whose values are kept from an earlier fetch
// (or belong to another city than the one typed): muted beside fresh ones,
// still easy to read on white.
QColor 旧值颜色();

// In the middle of the screen the window is on.
void 居中(QWidget &窗口);

} // namespace 窗口样式
