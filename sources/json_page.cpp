#include "json_page.h"

#include <QVariant>

#include <utility>

namespace 结构读取 {

namespace {

// What Qt's reader takes as blanks between tokens.
bool 空白(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool 名首(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$';
}

bool 名字(char16_t c)
{
    return 名首(c) || (c >= u'0' && c <= u'9') || c == u'.';
}

// The characters of a text or the bytes of its UTF-8 alike; only ASCII is
// compared, and no ASCII byte is part of a longer UTF-8 sequence.
char16_t 字符(QByteArrayView v, qsizetype i)
{
    return char16_t(uchar(v[i]));
}
char16_t 字符(QStringView v, qsizetype i)
{
    return v[i].unicode();
}
qsizetype 标记长(QByteArrayView v)
{
    return v.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}
qsizetype 标记长(QStringView v)
{
    return v.startsWith(u'\uFEFF') ? 1 : 0;
}

// The first and one past the last character that is not blank, after a
// leading byte-order mark.
template<class View>
std::pair<qsizetype, qsizetype> 去空白(View v)
{
    qsizetype from = 标记长(v);
    qsizetype to = v.size();
    while (from < to && 空白(字符(v, from)))
        ++from;
    while (to > from && 空白(字符(v, to - 1)))
        --to;
    return {from, to};
}

// Whether the page opens and closes as a JSON object or array does; what
// does not is never well-formed, and needs no reading.
template<class View>
bool 像JSON(View v)
{
    const auto [from, to] = 去空白(v);
    if (to - from < 2)
        return false;
    const char16_t first = 字符(v, from);
    const char16_t last = 字符(v, to - 1);
    return (first == u'{' && last == u'}') || (first == u'[' && last == u']');
}

// Where the JSON of a callback lies, from its first character to one past its
// last; nothing when the page is no callback around something.
template<class View>
std::optional<std::pair<qsizetype, qsizetype>> 回调范围(View v)
{
    auto [i, end] = 去空白(v);
    if (i == end || !名首(字符(v, i)))
        return std::nullopt;
    while (i < end && 名字(字符(v, i)))
        ++i;
    while (i < end && 空白(字符(v, i)))
        ++i;
    if (i == end || 字符(v, i) != u'(')
        return std::nullopt;
    if (字符(v, end - 1) == u';') {
        --end;
        while (end > i && 空白(字符(v, end - 1)))
            --end;
    }
    if (end - i < 2 || 字符(v, end - 1) != u')')
        return std::nullopt;
    return std::pair{i + 1, end - 1};
}

} // namespace

std::optional<QJsonDocument> 文档(QByteArrayView utf8)
{
    if (!像JSON(utf8))
        return std::nullopt;
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(utf8.data(), utf8.size()), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc;
}

std::optional<QJsonDocument> 文档(QStringView 文本)
{
    if (!像JSON(文本))
        return std::nullopt;
    return 文档(文本.toUtf8());
}

std::optional<QJsonDocument> 回调文档(QByteArrayView utf8)
{
    if (像JSON(utf8))
        return 文档(utf8);
    const auto inner = 回调范围(utf8);
    if (!inner)
        return std::nullopt;
    return 文档(utf8.sliced(inner->first, inner->second - inner->first));
}

std::optional<QJsonDocument> 回调文档(QStringView 文本)
{
    if (!像JSON(文本) && !回调范围(文本))
        return std::nullopt;
    return 回调文档(文本.toUtf8());
}

std::optional<QString> 文字(const QJsonValue &值)
{
    if (值.isString())
        return 值.toString();
    // An integer comes as one (qlonglong), digits as written.
    if (值.isDouble())
        return 值.toVariant().toString();
    return std::nullopt;
}

} // namespace 结构读取
