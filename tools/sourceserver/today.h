#pragma once

// The demo weather answers were written on one day, 2025-03-14; served on
// another they would be old. The server gives an answer of that day's
// "updatetime" today's date (the time of day as written), so the demo
// morning is a fresh one; an answer of any other date is served as it is.
// Tests that read an answer file compare it with what was served through
// the same change.

#include <QByteArray>
#include <QDate>
#include <QRegularExpression>

namespace 演示 {

inline QByteArray 今日答案(QByteArray 答案, const QDate &今天 = QDate::currentDate())
{
    static const QRegularExpression date(QStringLiteral(R"(("updatetime"\s*:\s*")2025-03-14)"));
    QString text = QString::fromUtf8(答案);
    text.replace(date, QStringLiteral("\\1") + 今天.toString(Qt::ISODate));
    return text.toUtf8();
}

} // namespace 演示
