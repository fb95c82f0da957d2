#pragma once

// The report as a picture card, from the morning state: what goes on the
// card (the captions the window shows), and the card run of the command
// line (--report card). The painting is given: it needs Qt Gui, which
// nothing at this level links.

#include "morning/command_line.h"
#include "morning/morning.h"
#include "report/card.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace 生成早报 {

// The card's content: the report's (内容, made at 现在), and the wind and
// the five indices under the window's captions. After the weather go the
// lines of the cities of more_cities, then 附加行.
卡片资料 取卡片资料(const 早报状态 &状态, const QString &日期, const QDateTime &现在, const QStringList &附加行 = {});

// The card of the state as PNG, painted by 画 (what a posting puts in
// 待发早报::图片); empty without a painter or when the painting failed.
QByteArray 卡片图片(const 早报状态 &状态, const QString &日期, const QDateTime &现在, const 卡片画法 &画,
                    const QStringList &附加行 = {});

} // namespace 生成早报

namespace 命令行 {

// The card run (--report card), painted by 画: the steps of a start as the
// report run takes them (准备早报), then the card's PNG written to the
// task's --out, to standard output for "-", or to 早报.png of the data
// folder, in one step and never onto a device, pipe or folder. Returns
// 成功, 未写出 after a line saying why, or with 任务.严格 来源不新鲜 for a
// card written with a source that was not fresh. 状态输出, when given,
// receives the state the card was made from.
int 运行卡片早报(const 早报任务 &任务, const 生成早报::卡片画法 &画,
                 const std::function<void(const QString &)> &输出 = 错误行, 早报状态 *状态输出 = nullptr);

} // namespace 命令行
