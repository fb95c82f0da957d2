#pragma once

// The posting run of the command line (--post): the morning made as the
// report run makes it, then posted to the team chats of 设置.ini, all at
// once; and the message a morning state makes, for the window's posting
// too.

#include "deliver/message.h"
#include "morning/command_line.h"
#include "morning/morning.h"
#include "report/card.h"

#include <QDateTime>
#include <QList>

#include <functional>

namespace 命令行 {

// What is posted of the state at 现在: the report's content as the window
// shows it, dated 现在, with the sources that are not fresh (line 1 says
// their age).
发送早报::待发早报 待发早报于(const 早报状态 &状态, const QDateTime &现在);

// The posting run: with no chat to post to, 未写出 after a line saying so
// (the sources are not asked then); the morning as 运行早报 makes it, its
// warnings on 错误输出; with 任务.严格 and a source that is not fresh,
// nothing is posted (来源不新鲜). Then every chosen channel at once: each
// that took the report is one line "<name>: <result>" on 输出, every other
// one a line "morvane: <name>: <result>" on 错误输出. Returns 成功, or
// 有群未发送 when a channel did not take it (one that had the day's report
// already counts as taken).
// 画 paints the picture card for the channels that post it (form=card);
// without it, those channels fail ("没有早报图片") and the others post.
int 运行发送(const 发送任务 &任务, const std::function<void(const QString &)> &错误输出 = 错误行,
             const std::function<void(const QString &)> &输出 = 输出行, const 生成早报::卡片画法 &画 = {});

// Whether the posting of 任务 goes to a channel that posts the picture card:
// then the program runs it through the window library, which can paint.
bool 发送要卡片(const 发送任务 &任务);

} // namespace 命令行
