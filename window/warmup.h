#pragma once

#include "platform/settings.h"
#include "sources/ahead.h"

#include <memory>

// Loads, on a worker thread, the TLS library and then issues the start's
// news request there with the start's settings, so the page is on its way
// while the main thread loads the fonts and builds the window; the start
// takes it (主窗口::启动预备). None when no news source is set or its
// setting is invalid: the start then says so as it always does.
std::shared_ptr<页面获取::先行请求> 后台预热(const 平台::设置 &设定);
