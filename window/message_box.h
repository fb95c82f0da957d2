#pragma once

#include <QString>

#include <functional>

namespace 消息框 {

enum class 图标 { 信息, 警告, 严重 };

// Shows a modal message box with an OK button and returns when it is closed.
void 显示(const QString &标题, const QString &文本, 图标 类 = 图标::严重);

// What shows a message box: 显示, or what a test puts in its place (the
// window is given one; tests record the boxes instead of blocking on them).
using 处理器 = std::function<void(const QString &标题, const QString &文本, 图标 类)>;

// Asks a yes/no question in a modal box whose buttons are 是 (the answer
// true) and 否; 否 is the default and what Escape gives.
bool 确认(const QString &标题, const QString &文本, const QString &是, const QString &否 = QStringLiteral("取消"));

// What asks it: 确认, or a test's answer.
using 确认处理器 = std::function<bool(const QString &标题, const QString &文本, const QString &是)>;

} // namespace 消息框
