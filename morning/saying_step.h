#pragma once

// The daily saying.

#include "morning/env.h"
#include "morning/morning.h"

namespace 获取一言 {
// A new saying from the sayings database; a failure leaves the saying as it
// was.
void 抽取一言(早报状态 &状态, const 步骤环境 &环境);
} // namespace 获取一言
