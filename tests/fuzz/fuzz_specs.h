#pragma once

// The table shapes the TSV harnesses read: the two reference tables as the
// build writes them, and one with required columns of both types.

#include "jetwriter/table.h"

#include <vector>

namespace fuzz {

inline std::vector<jetwriter::TableSpec> tableSpecs()
{
    using jetwriter::ColumnType;
    return {
        {QStringLiteral("名言表"),
         {{QStringLiteral("序号"), ColumnType::Long, false}, {QStringLiteral("名言"), ColumnType::Text, false}}},
        {QStringLiteral("城市代码表"),
         {{QStringLiteral("城市"), ColumnType::Text, false},
          {QStringLiteral("代码"), ColumnType::Text, false},
          {QStringLiteral("地区"), ColumnType::Text, false},
          {QStringLiteral("省份"), ColumnType::Text, false}}},
        {QStringLiteral("必填"),
         {{QStringLiteral("数"), ColumnType::Long, true},
          {QStringLiteral("文"), ColumnType::Text, true},
          {QStringLiteral("可空"), ColumnType::Long, false}}},
    };
}

} // namespace fuzz
