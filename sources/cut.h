#pragma once

// The key-marker cut: a value is found by a case-sensitive search for a start
// marker, a fixed skip from the marker's first character to the value's first
// character, a search from there for an end marker, and a fixed count back
// from the end marker to just past the value's last character.
//
// Positions are 1-based and 0 means "not found", the way the page layouts are
// described; they are qsizetype, so a page of any length scans right.
//
// Example, a weather row and the detail row that follows it:
//     auto r = 标记扫描::切取(页, u"\"运动指数\"", 17, u"\"detail\"", 2);
//     label1->setText(r.取值());
//     auto d = 标记扫描::切取于(页, r.结束标记位置, 10, u"\"iname\"", 4);
//     label2->setText(d.取值());

#include <QString>
#include <QStringView>

namespace 标记扫描 {

// Where 标记 first occurs in 文本 at or after 1-based position 起点; 0 when
// it does not occur there, also when 起点 lies beyond the end. A 起点 below 1
// counts as 1. Compares UTF-16 code units exactly.
qsizetype 查找(QStringView 文本, QStringView 标记, qsizetype 起点 = 1);

struct 切取结果
{
    qsizetype 起始标记位置 = 0; // p: as given or found, 0 when absent
    qsizetype 值起点 = 0;       // s = p + skip
    qsizetype 结束标记位置 = 0; // q: first end marker at or after s, 0 when absent
    qsizetype 长度 = 0;         // n = (q - back) - s; negative means no value
    QString 值;                 // n characters from s (fewer at the end of the text); empty when n < 0

    bool 成立() const { return 长度 >= 0; }
    // The value, or a failure when the length is negative.
    const QString &取值() const;
};

// The cut with the start marker already placed at 起始标记位置 (which may be 0,
// as a search that found nothing gives). A negative 回退 runs the value on
// past the end marker's start: -4 keeps a four-letter end marker in the value.
// Never fails; see 切取结果::成立.
切取结果 切取于(QStringView 文本, qsizetype 起始标记位置, qsizetype 跳过, QStringView 结束标记, qsizetype 回退);

// The cut with the start marker searched from 搜索起点. A start marker that is
// not there gives p = 0, and the cut goes on from the skip.
切取结果 切取(QStringView 文本, QStringView 起始标记, qsizetype 跳过, QStringView 结束标记, qsizetype 回退,
              qsizetype 搜索起点 = 1);

} // namespace 标记扫描
