// The weather frame.

#include "app/steps.h"

namespace 获取天气 {

void 刷新天气()
{
}

} // namespace 获取天气
