#pragma once

#include <QString>

namespace 平台 {

// Opens a finished report for the user: the setting report_viewer, else
// notepad on Windows and xdg-open elsewhere, with the path as its own argument.
// Not waited for. A failure if the program cannot be started.
void 打开报告(const QString &文件路径);

// Opens an article link with the desktop's default handler, only when it is an
// absolute http or https URL. Returns whether it was handed on.
bool 打开链接(const QString &链接);

} // namespace 平台
