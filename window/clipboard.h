#pragma once

// What the report buttons put on the clipboard besides the file: the report
// as text, and for the linked report also as HTML, so that chat and mail
// programs that take HTML show clickable headlines.

#include "morning/captions.h"
#include "morning/morning.h"

#include <QMimeData>
#include <QString>

#include <memory>

namespace 生成早报 {

// The clipboard's content for a report of that kind: text/plain (早报文本),
// and for the linked report text/html too (链接早报HTML, UTF-8).
std::unique_ptr<QMimeData> 剪贴板内容(const 早报状态 &状态, 种类 类, const QString &日期, const QDateTime &现在);

// The report for chats that show only text, each headline with its link on
// its line (文字早报行): text/plain alone, so a chat that would take HTML
// takes the text as it is.
std::unique_ptr<QMimeData> 文字剪贴板内容(const 早报状态 &状态, const QString &日期, const QDateTime &现在);

} // namespace 生成早报
