#pragma once

#include <QString>

namespace 平台 {

// Opens a finished report for the user: 查看器 (the setting report_viewer)
// with the path as its own argument, never through a shell. Not waited for.
// A failure if the program cannot be started.
void 打开报告(const QString &文件路径, const QString &查看器);

} // namespace 平台
