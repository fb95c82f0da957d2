#include "window/style.h"

#include <QFontDatabase>
#include <QPalette>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace 窗口样式 {

QFont 标准字体()
{
    // The first CJK family of these that is installed, found once: a family
    // that is missing makes every font lookup ask the font configuration for
    // substitutes, which cost a good part of building the window. A family
    // is listed under its name in the locale's language (文泉驿微米黑 under
    // zh_CN), hence the other names.
    // WenQuanYi Micro Hei has a glyph for ℃ that draws nothing, so no other
    // font is asked for it: with that family, DejaVu Sans goes first and
    // draws letters, digits and symbols, and the CJK family the rest.
    static const QStringList families = [] {
        struct 候选
        {
            QStringList 名称;
            bool 符号空白;
        };
        const 候选 candidates[] = {
            {{QStringLiteral("SimSun"), QStringLiteral("宋体")}, false},
            {{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("文泉驿微米黑"), QStringLiteral("文泉驛微米黑")},
             true},
            {{QStringLiteral("Noto Sans CJK SC")}, false},
            {{QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑")}, false},
        };
        const QStringList installed = QFontDatabase::families();
        const auto has = [&](const QString &family) { return installed.contains(family, Qt::CaseInsensitive); };
        const QString latin = QStringLiteral("DejaVu Sans");
        for (const 候选 &candidate : candidates) {
            for (const QString &name : candidate.名称) {
                if (!has(name))
                    continue;
                if (candidate.符号空白 && has(latin))
                    return QStringList{latin, name};
                return QStringList{name};
            }
        }
        return QStringList(); // the platform's default
    }();
    QFont font;
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPointSize(9);
    return font;
}

void 白底(QWidget &窗口)
{
    QPalette pal = 窗口.palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Text));
    窗口.setPalette(pal);
    窗口.setAutoFillBackground(true);
}

QColor 旧值颜色()
{
    return QColor(112, 112, 112);
}

void 居中(QWidget &窗口)
{
    if (const QScreen *s = 窗口.screen())
        窗口.move(s->availableGeometry().center() - QPoint(窗口.width() / 2, 窗口.height() / 2));
}

} // namespace 窗口样式
