#pragma once

// The news channel's article list: read by its structure when it is
// well-formed JSON, else by the two scans, the ten headlines and the ten
// article links, in page order.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QList>
#include <QUrl>

namespace 新闻页 {

inline constexpr auto 路径 = u"/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html";
inline constexpr int 条数 = 10;

// https://<host[:port]>/touch/.../0-10.html. The setting goes in as the
// URL's authority only, so it cannot change the scheme or the path; one that
// is no plain host[:port] is a failure.
QUrl 新闻地址(const QString &主机);

struct 标题结果
{
    QStringList 标题;      // the first up to ten headlines, in page order
    bool 完整 = true;      // false: a headline had no "priority" after it, the scan stopped there
    bool 读到末尾 = false; // see 链接结果
};

struct 链接结果
{
    QStringList 链接; // the first up to ten links, in page order; empty ones included
    // A search of the scan ran to the end of the text without a match. When
    // false, the result is the same on any text that starts with this one, so
    // a page's start is enough; when true, more text could change it.
    bool 读到末尾 = false;
};

// Headlines: after each "title" key (skip 9) up to 3 characters before the
// next priority. Stops at the tenth headline, at the last title key, or at a
// headline without priority after it.
标题结果 标题扫描(QStringView 页面);

// Links: after each "url" key (skip 7) through the next html. Stops at the
// tenth link or the last url key. A url with no html after it, or whose value
// closes (its first " from the value's start) before that html, as a video
// entry's "url":"" does, gives an empty entry in its place; the next search
// starts at the value's start either way.
链接结果 链接扫描(QStringView 页面);

// One headline and the link of its own record (empty when that has none).
struct 新闻条目
{
    QString 标题;
    QString 链接;
    bool operator==(const 新闻条目 &) const = default;
};

struct 新闻结果
{
    QList<新闻条目> 条目; // the first up to ten headlines, in page order
    bool 按结构 = false;  // read by the page's JSON structure; else by the scans
    bool 完整 = true;     // by the scans: as 标题结果::完整; always by the structure
};

// The page's headlines, each with its own record's link.
//
// A page that is well-formed JSON, or JSON in a callback (结构读取::回调文档),
// is read by its structure. Its list is the top-level array, or the array
// that is the value of the top-level object's only key; a page of another
// shape has no headline. Each object of the list whose "title" is a string
// gives one headline, escapes decoded, blanks kept; its link is that
// object's own "url" as written when that is an absolute http or https URL
// (QUrl, strict), else empty. Values of other keys, nested lists among them,
// are never headlines.
//
// Any other page is read by the scans: headline N from 标题扫描, link N from
// 链接扫描 (empty when it found fewer), one entry per headline.
新闻结果 读取新闻(QStringView 页面);
// The same of a page's bytes as fetched: what 读取新闻 gives of its text
// (扫描所需文本), a well-formed page read without decoding it whole.
新闻结果 读取新闻(QByteArray &&正文);

// The start of a page's text on which 读取新闻 and both scans give what they
// give on the whole text. A body that is well-formed JSON or JSON in a
// callback (its text is, when the body is not valid UTF-8) is decoded whole:
// only all of it says so. Any other body is decoded from its start, 首段
// bytes and then twice as many each time, until neither scan reads to the
// end of the text so far and that start is no well-formed page of its own.
// Once that would be more than a quarter of the body, the whole body is
// decoded instead (字节转字符串, which gives its bytes back as it goes): the
// body and a longer start held together would come near what that holds.
// A real page has its ten records in its first few KiB.
inline constexpr qsizetype 首段长 = qsizetype(64) << 10;
QString 扫描所需文本(QByteArray &&正文, qsizetype 首段 = 首段长);

} // namespace 新闻页
