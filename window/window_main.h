#pragma once

// The window's start lives in a library of its own, morvane_window, which the
// program loads only when the command line asks for the window: a report
// run then maps none of Qt Gui and Widgets. The library exports C functions
// of this type under these names; each takes main's arguments and returns
// the exit code.

namespace 窗口库 {

inline constexpr char 入口名[] = "morvane_window_main";
// The card run (--report card): Qt Gui paints the card, on a display or
// without one.
inline constexpr char 卡片入口名[] = "morvane_card_main";
using 入口 = int (*)(int argc, char *argv[]);

} // namespace 窗口库
