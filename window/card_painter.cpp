#include "window/card_painter.h"

#include "window/style.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace 卡片图 {

namespace {

using 类别 = 生成早报::卡片行::类别;

// Sizes in the card's pixels: a phone shows the card about as wide as its
// screen, where 17 of them read as body text.
constexpr qreal 边距 = 40;
constexpr qreal 内容宽 = 宽度 - 2 * 边距;
constexpr qreal 上下留白 = 36;
constexpr qreal 编号间隙 = 10;

const QColor 底色(0xff, 0xff, 0xff);
const QColor 字色(0x1a, 0x1a, 0x1a);
const QColor 强调色(0xa0, 0x00, 0x00); // the window's colour of what it says
const QColor 淡色(0x66, 0x66, 0x66);
const QColor 分隔色(0xdd, 0xdd, 0xdd);

qreal 字号(类别 类)
{
    switch (类) {
    case 类别::日期:
        return 28;
    case 类别::小标题:
        return 20;
    case 类别::淡:
        return 15;
    case 类别::新闻:
    case 类别::指数:
    case 类别::正文:
        break;
    }
    return 17;
}

QColor 颜色(类别 类)
{
    switch (类) {
    case 类别::小标题:
        return 强调色;
    case 类别::淡:
        return 淡色;
    default:
        return 字色;
    }
}

// The space above a line, by what it follows.
qreal 行前距(类别 类, std::optional<类别> 前)
{
    if (!前)
        return 0;
    if (类 == 类别::小标题)
        return *前 == 类别::日期 ? 22 : 28;
    if (*前 == 类别::小标题)
        return 10;
    if (类 == 类别::淡 && *前 == 类别::指数)
        return 2; // the advice belongs to its index
    return 类 == 类别::指数 ? 10 : 6;
}

// One line of the card laid out: its text (wrapped to the width it has)
// and what stands beside it.
struct 段
{
    类别 类;
    std::unique_ptr<QTextLayout> 文字;
    std::unique_ptr<QTextLayout> 编号; // a headline's number
    qreal 上 = 0;                      // its top
    qreal 高 = 0;
    qreal 缩进 = 0;
};

// Lays the text out in lines of the width from the top, and says how high
// they stand. A long run without breaks (a link) is broken anywhere.
qreal 排版(QTextLayout &文字, qreal 宽)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    文字.setTextOption(option);
    文字.setCacheEnabled(true);
    qreal y = 0;
    文字.beginLayout();
    for (QTextLine line = 文字.createLine(); line.isValid(); line = 文字.createLine()) {
        line.setLineWidth(宽);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    文字.endLayout();
    return y;
}

// The card in its few colours: each ink blended with the ground in steps
// too fine to see, one byte a pixel. The PNG is then a third of an RGB one,
// which keeps a full card within what the chats take.
QImage 少色(const QImage &图)
{
    static const QList<QRgb> table = [] {
        QList<QRgb> colours{底色.rgb(), 分隔色.rgb()};
        for (const QColor &ink : {字色, 强调色, 淡色}) {
            constexpr int steps = 80;
            for (int i = 1; i <= steps; ++i) {
                const auto mix = [i](int a, int b) { return a + (b - a) * i / steps; };
                colours << qRgb(mix(底色.red(), ink.red()), mix(底色.green(), ink.green()),
                                mix(底色.blue(), ink.blue()));
            }
        }
        return colours;
    }();
    QImage out = 图.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
    out.setDevicePixelRatio(图.devicePixelRatio());
    out.setDotsPerMeterX(图.dotsPerMeterX());
    out.setDotsPerMeterY(图.dotsPerMeterY());
    return out;
}

} // namespace

QFont 字体(类别 类, const QStringList &字族)
{
    QFont font;
    if (字族.isEmpty())
        font = 窗口样式::标准字体();
    else
        font.setFamilies(字族);
    font.setPixelSize(int(字号(类)));
    font.setBold(类 == 类别::日期 || 类 == 类别::小标题);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QImage 画(const QList<生成早报::卡片行> &版面, const QStringList &字族)
{
    // Measured first, so that the image is as high as the card.
    QFont numberFont = 字体(类别::新闻, 字族);
    numberFont.setBold(true);
    const qreal numberWidth = QFontMetricsF(numberFont).horizontalAdvance(QStringLiteral("10")) + 编号间隙;

    std::vector<段> parts;
    qreal y = 上下留白;
    qreal ruleY = -1; // the accent rule under the date
    std::optional<类别> previous;
    for (const 生成早报::卡片行 &line : 版面) {
        段 part{line.类, {}, {}, 0, 0, 0};
        y += 行前距(line.类, previous);
        const QFont font = 字体(line.类, 字族);
        if (line.类 == 类别::指数) {
            // The index's name in bold, its value after it.
            part.文字 = std::make_unique<QTextLayout>(line.标记 + line.文字, font);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            part.文字->setFormats({QTextLayout::FormatRange{0, int(line.标记.size()), bold}});
        } else {
            part.文字 = std::make_unique<QTextLayout>(line.文字, font);
        }
        if (line.类 == 类别::新闻) {
            part.缩进 = numberWidth;
            if (!line.标记.isEmpty()) {
                part.编号 = std::make_unique<QTextLayout>(line.标记, numberFont);
                排版(*part.编号, numberWidth - 编号间隙);
            }
        }
        part.上 = y;
        part.高 = 排版(*part.文字, 内容宽 - part.缩进);
        y += part.高;
        if (line.类 == 类别::日期) {
            y += 10;
            ruleY = y;
            y += 3;
        }
        previous = line.类;
        parts.push_back(std::move(part));
    }
    y += 上下留白;

    QImage image(int(宽度 * 像素比), int(std::ceil(y * 像素比)), QImage::Format_RGB32);
    image.setDevicePixelRatio(像素比);
    // 96 dpi on the card's own pixels: viewers that read it show it at its size.
    const int dotsPerMeter = qRound(96 * 像素比 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(底色);

    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (ruleY >= 0)
        painter.fillRect(QRectF(边距, ruleY, 内容宽, 3), 强调色);
    std::optional<类别> before;
    for (const 段 &part : parts) {
        if (part.类 == 类别::小标题 && before && *before != 类别::日期)
            painter.fillRect(QRectF(边距, part.上 - 14, 内容宽, 1), 分隔色);
        painter.setPen(颜色(part.类));
        part.文字->draw(&painter, QPointF(边距 + part.缩进, part.上));
        if (part.编号) {
            painter.setPen(强调色);
            // right-aligned in its column, on the first line's baseline
            const QTextLine number = part.编号->lineAt(0);
            const QTextLine text = part.文字->lineAt(0);
            if (number.isValid() && text.isValid())
                part.编号->draw(&painter, QPointF(边距 + numberWidth - 编号间隙 - number.naturalTextWidth(),
                                                  part.上 + text.ascent() - number.ascent()));
        }
        before = part.类;
    }
    painter.end();
    return 少色(image);
}

QByteArray PNG(const QImage &图)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (图.isNull() || !writer.write(图))
        return {};
    return bytes;
}

QByteArray 画PNG(const QList<生成早报::卡片行> &版面)
{
    return PNG(画(版面));
}

} // namespace 卡片图
