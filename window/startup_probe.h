#pragma once

// Hooks for the start-up benchmark, off unless its environment variables are
// set: MORVANE_SHOWN_STAMP names a file that receives the steady-clock time
// (nanoseconds) at the window's first paint; MORVANE_QUIT_WHEN_IDLE=1 ends
// the program once the start is over and the event loop is idle.

class QWidget;

void 安装启动探针(QWidget &窗口);
// Called once the start is over and the window is shown.
void 启动完成();
