// The daily saying.

#include "morning/saying_step.h"

#include "refdb/lookup.h"

namespace 获取一言 {

void 抽取一言(早报状态 &状态, const 步骤环境 &环境)
{
    // A failure leaves the saying as it was; the status line says why.
    状态.每日一言 = 抽取(抽取数字(), 环境.数据库来源());
    状态.一言来历 = {数据来历::类别::新鲜, 环境.现在()};
}

} // namespace 获取一言
