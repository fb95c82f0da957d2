#pragma once

// Paints the card (report/card.h) with QPainter on an image: no window, so
// it works as well on the offscreen platform. 750 px wide at a device pixel
// ratio of 2 (1500 pixels), in the window's fonts, sized to be read on a
// phone.

#include "report/card.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QStringList>

namespace 卡片图 {

inline constexpr int 宽度 = 750; // in the card's own (logical) pixels
inline constexpr qreal 像素比 = 2;

// The font a kind of line is set in. 字族: the families, first to last;
// empty: the window's (窗口样式::标准字体). An index's name is set in the
// bold of its font.
QFont 字体(生成早报::卡片行::类别 类, const QStringList &字族 = {});

// The card as an image of 宽度 × 像素比 pixels across, its device pixel
// ratio 像素比 (and its resolution said so: 96 dpi × 像素比), as high as its
// lines need.
QImage 画(const QList<生成早报::卡片行> &版面, const QStringList &字族 = {});

// The image as PNG; empty when it could not be written.
QByteArray PNG(const QImage &图);

// 画 and PNG: the painting a run is given (生成早报::卡片画法).
QByteArray 画PNG(const QList<生成早报::卡片行> &版面);

} // namespace 卡片图
