#pragma once

// A news channel given as a feed (RSS 0.9x, 1.0 or 2.0, or Atom 1.0): its
// first ten items, each a headline and the link of its article, read from
// the fetched bytes as they are.
//
//     const auto 结果 = 新闻源::读取(应答.正文, 新闻源::内容类型字符集(内容类型), 地址);
//     if (!结果.失败.isEmpty()) ...;        // no feed: 结果.失败 says why
//     for (const auto &条 : 结果.各条) ...  // 条.标题, 条.链接
//
// Pure: no file, no network. Never fails by exception; reads at most as far
// as the tenth item, and every loop ends with the bytes.

#include "sources/news_page.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace 新闻源 {

inline constexpr int 条数 = 新闻页::条数;

// The bytes decoded and read at a time: a feed whose ten items come early
// is read no further than the piece that holds the tenth. The result is the
// same for any size.
inline constexpr qsizetype 每段字节 = qsizetype(64) << 10;

struct 条目
{
    QString 标题; // plain text on one line: markup stripped, entities decoded, blanks collapsed
    QString 链接; // absolute http or https, percent-encoded; empty when the item has none that is

    bool operator==(const 条目 &) const = default;
};

struct 读取结果
{
    QString 格式;     // "RSS" (0.9x, 1.0, 2.0) or "Atom"; empty when the bytes are no feed
    QList<条目> 各条; // the first up to ten items, in document order
    // False: the document breaks off, or is not well formed, before its
    // tenth item (or its end); the items before are here.
    bool 完整 = true;
    // Why the bytes are no feed, for the user; empty when they are one:
    // "内容为空", "不是 XML 文档", "不是 RSS 或 Atom 文档（根元素为 html）",
    // "不是 RSS 或 Atom 文档（没有频道）", and for a feed that breaks off
    // before its first item "XML 格式有误（第 3 行）" or "文档不完整".
    QString 失败;
    QByteArray 编码; // what the bytes were read as, e.g. "UTF-8", "GB18030", "windows-1252"
};

// Reads a feed. 源地址 is the feed's own URL: relative links with no xml:base
// above them resolve against it. HTTP字符集 is the charset the server named
// (see 内容类型字符集), empty when it named none.
//
// Encoding: a byte-order mark decides; else the XML declaration's encoding,
// else the HTTP charset, else UTF-8. When the declaration (UTF-8 when it
// names none) and the server disagree and one of them is UTF-8, the bytes
// decide: UTF-8 if they are valid UTF-8, the other one if not. The document
// names its own encoding where servers send a default, so it wins otherwise.
// GB2312 and GBK are read as GB18030, Big5 as Big5-HKSCS, ISO-8859-1 and
// US-ASCII as windows-1252: their supersets, which is what documents so
// labelled really hold.
//
// Items are taken as written: a document that is not well formed keeps the
// items before the fault (完整 false). Bare ampersands and prefixes without a
// namespace, which real feeds send, are read as a lenient reader would.
读取结果 读取(QByteArrayView 正文, QByteArrayView HTTP字符集, const QUrl &源地址, qsizetype 每段 = 每段字节);

// The charset of a Content-Type header value ("text/xml; charset=GBK" gives
// "GBK"), without quotes; empty when it names none.
QByteArray 内容类型字符集(QByteArrayView 内容类型);

// HTML as text: tags and comments dropped (a tag that breaks a line becomes
// a blank), character references decoded; a reference HTML does not know
// stays as written. Blanks are not collapsed here.
QString HTML转文本(QStringView html);

// A title on one line: the C1 controls that stand for windows-1252's quotes
// and dashes (&#150; and the like) as those, other controls as U+FFFD, runs
// of blanks and line breaks (and no-break spaces) as one blank, none at
// either end.
QString 整理标题(QStringView 文本);

} // namespace 新闻源
