#pragma once

// The city file: the one setting the user changes from the window.

#include "morning/env.h"
#include "morning/morning.h"

namespace 生成城市 {

QString 城市文件路径(const QString &数据夹 = 平台::数据文件夹());
// Puts the saved city into the state, or creates the city file with the
// state's city (the default) when there is none.
void 载入城市(早报状态 &状态, const 步骤环境 &环境);
// The save of "更新": writes the city as the one line of the city file.
void 保存城市(const QString &城市, const 步骤环境 &环境);

} // namespace 生成城市
