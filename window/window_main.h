#pragma once

// The window's start lives in a library of its own, morvane_window, which the
// program loads only when the command line asks for the window: a report
// run then maps none of Qt Gui and Widgets. The library exports one C
// function of this type under this name; it takes main's arguments and
// returns the exit code.

namespace 窗口库 {

inline constexpr char 入口名[] = "morvane_window_main";
using 入口 = int (*)(int argc, char *argv[]);

} // namespace 窗口库
