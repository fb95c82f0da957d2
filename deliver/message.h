#pragma once

// The message posted to a chat, made from the report: its lines as the
// report writes them (line 1 says the age of old data), the
// headlines with their links as the linked report keeps them; and the rule
// that parts a message too big for a chat.

#include "deliver/channels.h"
#include "report/compose.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace 发送早报 {

// What is posted: the report's content (with the sources that are not
// fresh, 内容.旧数据, which line 1 says and the general webhook lists), and
// the time of the posting (the journal's day is counted from it). 图片 is
// the report as a picture card (PNG), for
// the channels that post it as a picture (form=card of wecom, telegram and
// discord; 要卡片图片 says whether a posting has one); deliver/ cannot
// paint, so whoever posts makes it (the window library's painter) or
// leaves it empty, and such a channel then fails with nothing posted.
struct 待发早报
{
    生成早报::早报内容 内容;
    QDateTime 时间;
    // When given, the message is these lines instead of the report (a test
    // message); the first one is its first line.
    QStringList 文字;
    // The picture card (PNG) for the channels that post it; empty: none.
    QByteArray 图片;
};

// A short message that asks nothing of the sources, to try a channel out.
待发早报 测试消息(const QDateTime &时间);

// One line of a message: text, or a headline (编号 > 0) with its link as
// the report writes it (empty: none).
struct 消息行
{
    QString 文字;
    QString 链接;
    int 编号 = 0;
    bool 首行 = false; // the report's first line, which chats with a title show as it

    bool operator==(const 消息行 &) const = default;
};

// The message's first line: the report's, with the age of old data.
QString 首行(const 待发早报 &早报);

// The lines of the message in that form: 文本 the plain report's lines
// (headlines without links), markdown and 卡片 the linked report's.
QList<消息行> 消息行列表(const 待发早报 &早报, 形式 式);

// Parts the lines into messages in order, each as many whole lines as
// 容得下 accepts. A line that does not fit alone is cut: a text line at a
// character (never inside a surrogate pair), a headline by shortening its
// title with "…" (its link stays whole).
QList<QList<消息行>> 分段(const QList<消息行> &行, const std::function<bool(const QList<消息行> &)> &容得下);

} // namespace 发送早报
