#pragma once

#include <QString>

// A tooltip that shows outside text (a headline, a weather caption, the status
// line) as the characters it is. Qt takes a tooltip for rich text whenever
// Qt::mightBeRichText says so, and a headline "<img src=…>" would then show a
// picture of the user's disk over the window. Such a text becomes rich text
// whose content is the text escaped, its blanks and line breaks kept, wrapped
// as rich tooltips are; any other text is the tooltip as it is, shown as
// plain text.
QString 纯文本提示(const QString &文字);

// The same for a text that may be long (the status line): beyond a line's
// worth it becomes rich text too, which Qt wraps at a readable width, where
// a plain tooltip runs on in one line off the screen.
QString 换行提示(const QString &文字);
