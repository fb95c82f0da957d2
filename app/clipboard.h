#pragma once

// What the report buttons put on the clipboard besides the file: the report
// as text, and for the linked report also as HTML, so that chat and mail
// programs that take HTML show clickable headlines.

#include "app/captions.h"
#include "app/morning.h"

#include <QMimeData>
#include <QString>
#include <QStringList>

#include <memory>

namespace 生成早报 {

// The report's text: each line followed by a line break, as the file has
// them ("\n"; the clipboard of Windows makes CR LF of it).
QString 早报文本(const QStringList &行);

// The linked report as an HTML fragment: each headline it keeps as
// <a href="…">title</a>, with the link the report writes; every other line
// as text. Lines are parted by <br>, runs of blanks stay, and all text is
// escaped.
QString 链接早报HTML(const 早报内容 &内容);

// The clipboard's content for a report of that kind: text/plain (早报文本),
// and for the linked report text/html too (UTF-8).
std::unique_ptr<QMimeData> 剪贴板内容(const 早报状态 &状态, 种类 类, const QString &日期);

} // namespace 生成早报
