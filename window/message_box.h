#pragma once

#include <QString>

#include <functional>

namespace 消息框 {

enum class 图标 { 信息, 警告, 严重 };

// Shows a modal message box with an OK button and returns when it is closed.
void 显示(const QString &标题, const QString &文本, 图标 类 = 图标::严重);

// Replaces what 显示 does (tests record the boxes instead of blocking on
// them). Returns the previous handler; an empty one restores the box.
using 处理器 = std::function<void(const QString &标题, const QString &文本, 图标 类)>;
处理器 设置处理器(处理器 新处理器);

} // namespace 消息框
