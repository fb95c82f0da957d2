// The daily saying.

#include "app/steps.h"

namespace 获取一言 {

void 抽取一言()
{
}

} // namespace 获取一言
