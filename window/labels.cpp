#include "labels.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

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

namespace {

const QString statusSeparator = QStringLiteral("；");
const QString ellipsis = QStringLiteral("…");

QTextOption statusOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lays the text out in lines of the given width; returns the height.
qreal layOut(QTextLayout &layout, qreal width)
{
    layout.setTextOption(statusOption());
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

QColor StatusLabel::failureColour()
{
    return QColor(160, 0, 0);
}

void StatusLabel::setArea(const QRect &area)
{
    m_area = area;
    fit();
}

void StatusLabel::setParts(const QList<Part> &parts)
{
    m_parts = parts;
    QStringList texts;
    for (const Part &part : parts)
        texts << part.text;
    QLabel::setText(texts.join(statusSeparator));
    fit();
}

int StatusLabel::heightOf(const QString &text) const
{
    QTextLayout layout(text, font());
    return qCeil(layOut(layout, m_area.width()));
}

void StatusLabel::fit()
{
    if (m_area.isNull())
        m_area = geometry();
    const auto joined = [](const QList<Part> &parts) {
        QStringList texts;
        for (const Part &part : parts)
            texts << part.text;
        return texts.join(statusSeparator);
    };
    const auto fits = [&](const QList<Part> &parts) { return heightOf(joined(parts)) <= m_area.height(); };

    // All the parts, else without the last ones that may go (one "…" where
    // the first of those was).
    QList<int> mayGo;
    for (int i = 0; i < m_parts.size(); ++i)
        if (m_parts[i].mayGo)
            mayGo << i;
    const auto without = [&](qsizetype dropped) {
        QList<Part> shown;
        const qsizetype from = mayGo.size() - dropped;
        for (int i = 0; i < m_parts.size(); ++i) {
            const qsizetype k = mayGo.indexOf(i);
            if (k < 0 || k < from)
                shown << m_parts[i];
            else if (k == from)
                shown << Part{ellipsis};
        }
        return shown;
    };
    QList<Part> shown = m_parts;
    for (qsizetype dropped = 1; !fits(shown) && dropped <= mayGo.size(); ++dropped)
        shown = without(dropped);
    // Then the first part gives way: as much of its beginning as leaves room
    // for the others, which say what the action did.
    if (!shown.isEmpty() && !fits(shown)) {
        const QString first = shown[0].text;
        qsizetype keep = 0; // the most characters of it that fit, by halves
        for (qsizetype low = 1, high = first.size() - 1; low <= high;) {
            const qsizetype middle = (low + high) / 2;
            shown[0].text = first.left(middle) + ellipsis;
            if (fits(shown)) {
                keep = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        shown[0].text = first.left(keep) + ellipsis;
    }

    m_shown.clear();
    m_failures.clear();
    for (const Part &part : std::as_const(shown)) {
        if (!m_shown.isEmpty())
            m_shown += statusSeparator;
        if (part.failure)
            m_failures.append({int(m_shown.size()), int(part.text.size())});
        m_shown += part.text;
    }

    // Still too long (the others alone are): the lines that fit, the last of
    // them ending in "…".
    QTextLayout layout(m_shown, font());
    layOut(layout, m_area.width());
    qreal height = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (height + line.height() > m_area.height() + 0.5) {
            const QTextLine last = layout.lineAt(std::max(0, i - 1));
            const QString rest = m_shown.mid(last.textStart());
            const QString lastLine = fontMetrics().elidedText(rest + ellipsis, Qt::ElideRight, m_area.width());
            m_shown = m_shown.left(last.textStart()) + (lastLine.endsWith(ellipsis) ? lastLine : lastLine + ellipsis);
            for (auto &[start, length] : m_failures)
                length = std::clamp(int(m_shown.size()) - start, 0, length);
            break;
        }
        height += line.height();
    }

    const int needed = std::clamp(heightOf(m_shown), fontMetrics().height(), std::max(m_area.height(), 1));
    setGeometry(m_area.x(), m_area.y() + m_area.height() - needed, m_area.width(), needed);
    update();
}

void StatusLabel::paintEvent(QPaintEvent *)
{
    QTextLayout layout(m_shown, font());
    QList<QTextLayout::FormatRange> formats;
    for (const auto &[start, length] : std::as_const(m_failures)) {
        QTextCharFormat red;
        red.setForeground(failureColour());
        formats.append({start, length, red});
    }
    layout.setFormats(formats);
    const QRect area = contentsRect();
    const qreal height = layOut(layout, area.width());
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const qreal top = alignment() & Qt::AlignBottom ? area.bottom() + 1 - height : area.top();
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        qreal x = 0;
        if (alignment() & Qt::AlignRight)
            x = area.width() - line.naturalTextWidth();
        else if (alignment() & Qt::AlignHCenter)
            x = (area.width() - line.naturalTextWidth()) / 2;
        line.draw(&painter, QPointF(area.left() + x, top));
    }
}
