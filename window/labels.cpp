#include "labels.h"

#include <QMouseEvent>

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click arrives as this event alone, and its
    // release must not click again. The base class passes the event on to
    // mousePressEvent, so the flag is cleared after it.
    QLabel::mouseDoubleClickEvent(event);
    m_pressed = false;
}

void SayingLabel::setText(const QString &text)
{
    QLabel::setText(text);
    resize(width(), fittingHeight());
}

int SayingLabel::fittingHeight() const
{
    const int oneLine = fontMetrics().height();
    if (text().isEmpty())
        return oneLine;
    return std::max(oneLine, heightForWidth(width()));
}
