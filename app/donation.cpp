// The donation dialog.

#include "app/main_window.h"

void 主窗口::打赏_Click()
{
}
