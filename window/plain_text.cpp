#include "window/plain_text.h"

#include <QTextDocument>

QString 纯文本提示(const QString &文字)
{
    // The same test the tooltip makes: what it would show as plain text is
    // left as it is, and looks as it always did.
    if (!Qt::mightBeRichText(文字))
        return 文字;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + 文字.toHtmlEscaped() + QStringLiteral("</p>");
}

QString 换行提示(const QString &文字)
{
    constexpr qsizetype 一行 = 40;
    if (文字.size() <= 一行)
        return 纯文本提示(文字);
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + 文字.toHtmlEscaped() + QStringLiteral("</p>");
}
