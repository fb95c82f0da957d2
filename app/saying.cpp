// The daily saying.

#include "app/main_window.h"
#include "app/steps.h"
#include "refdb/lookup.h"

namespace 获取一言 {

void 抽取一言()
{
    // A failure leaves the caption as it was; the status line says why.
    主窗口 &窗口 = 主窗口::实例();
    窗口.每日一言->setText(抽取(抽取数字()));
}

} // namespace 获取一言
