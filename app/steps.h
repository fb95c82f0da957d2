#pragma once

// The steps of the startup sequence and the handler bodies that live in
// modules. Each acts on 主窗口::实例().

#include "platform/codepage.h"

#include <QStringList>

namespace 生成城市 {
// Puts the saved city into 城市s, or creates the city file with the default.
void 载入城市(const 平台::代码页 &页 = 平台::代码页::系统());
// The save of "更新": writes 城市s as the one line of the city file.
void 保存城市(const 平台::代码页 &页 = 平台::代码页::系统());
QString 城市文件路径();
} // namespace 生成城市

namespace 获取新闻 {
void 获取标题();
}

namespace 获取天气 {
void 刷新天气();
}

namespace 获取一言 {
void 抽取一言();
}

namespace 生成早报 {
enum class 种类 { 普通, 链接 };
// The lines of the report from what the window shows now.
QStringList 窗口早报行(种类 类);
// Writes the plain report from the window and opens it.
void 生成普通早报(const 平台::代码页 &页 = 平台::代码页::系统());
// Writes the linked report from the window and opens it.
void 生成链接早报(const 平台::代码页 &页 = 平台::代码页::系统());
} // namespace 生成早报
