#pragma once

#include <QLabel>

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
