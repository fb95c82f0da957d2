#pragma once

#include <QLabel>
#include <QList>
#include <QPair>
#include <QRect>

// A label that reports a click. A double click counts as one click.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

// A label that keeps its width and grows or shrinks downward by whole lines to
// fit its text; an empty text is one line high.
class SayingLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    // Hides QLabel::setText so that every caption change refits the height.
    void setText(const QString &text);

    // The height the text needs at the label's width.
    int fittingHeight() const;
};

// The status line: one plain text made of parts, each said to be a failure
// (drawn in the failure colour) or not (in the text colour). It wraps, keeps
// to the bottom edge of its area and grows upward within it, never beyond.
// When the whole text needs more lines than the area has, the parts that may
// go are left out from the last of them back, one "…" in their place; then
// the first part is cut short ("…"), so that the last ones, which say what
// was just done, stay; when even they are too long, the last line that fits
// ends in "…". text() is always the whole text.
class StatusLabel : public QLabel
{
public:
    using QLabel::QLabel;

    struct Part
    {
        QString text;
        bool failure = false;
        bool mayGo = false;
    };

    // Where the label may be: it takes the width and the bottom edge of the
    // area, and as much of its height as the text needs.
    void setArea(const QRect &area);
    void setParts(const QList<Part> &parts);

    // The text as it is drawn.
    const QString &shownText() const { return m_shown; }
    // The colour of failures.
    static QColor failureColour();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The height the text takes at the area's width, in whole lines.
    int heightOf(const QString &text) const;
    void fit();

    QRect m_area;
    QList<Part> m_parts;
    QString m_shown;
    QList<QPair<int, int>> m_failures; // ranges of m_shown: start, length
};
