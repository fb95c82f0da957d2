#pragma once

// One row of the table scripts/bench prints: a figure of ours beside a
// baseline measured in the same run. Written as a tab-separated line that
// starts with "TABLE"; the programs' other output is for people.

#include <QString>

#include <cstdio>

inline void 表格行(const QString &项目, double 我们的, double 基准, const QString &单位, const QString &基准说明,
                   const QString &目标 = {})
{
    std::printf("TABLE\t%s\t%.3f\t%.3f\t%s\t%s\t%s\n", qPrintable(项目), 我们的, 基准, qPrintable(单位),
                qPrintable(基准说明), qPrintable(目标));
    std::fflush(stdout);
}
