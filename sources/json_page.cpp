#include "json_page.h"

#include <QJsonArray>
#include <QJsonObject>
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

using 片 = std::pair<qsizetype, qsizetype>; // from, one past the end

qsizetype 跳过空白(QByteArrayView v, qsizetype i, qsizetype end)
{
    while (i < end && 空白(字符(v, i)))
        ++i;
    return i;
}

// One past the end of the value that starts at i, before end; -1 when its
// quotes or brackets do not close in time. Whether it is a value at all is
// for Qt's reader to say; a well-formed page's values end where this says.
qsizetype 值尾(QByteArrayView v, qsizetype i, qsizetype end)
{
    const char first = v[i];
    if (first == '}' || first == ']' || first == ',' || first == ':')
        return -1;
    if (first != '"' && first != '{' && first != '[') {
        while (i < end && !空白(字符(v, i)) && v[i] != ',' && v[i] != ']' && v[i] != '}')
            ++i;
        return i;
    }
    int depth = 0;
    bool inString = false;
    for (; i < end; ++i) {
        const char c = v[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            if (!inString && depth == 0)
                return i + 1;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0)
            return i + 1;
    }
    return -1;
}

// The elements of the array, or the members (key, value) of the object,
// that fills [from, to): parted by commas, blanks around; nothing when the
// commas and colons are not where they must be.
std::optional<QList<片>> 元素(QByteArrayView v, qsizetype from, qsizetype to, bool 成员)
{
    QList<片> out;
    const qsizetype end = to - 1;
    qsizetype i = 跳过空白(v, from + 1, end);
    if (i == end)
        return out;
    // Past the piece that starts at i (a key only when it is a string) and
    // the blanks after it.
    const auto piece = [&](bool key) {
        const qsizetype pieceEnd = key && v[i] != '"' ? -1 : 值尾(v, i, end);
        if (pieceEnd >= 0) {
            out.append({i, pieceEnd});
            i = 跳过空白(v, pieceEnd, end);
        }
        return pieceEnd >= 0;
    };
    // Past the separator at i and the blanks after it, when something follows.
    const auto past = [&](char separator) {
        if (i == end || v[i] != separator)
            return false;
        i = 跳过空白(v, i + 1, end);
        return i != end;
    };
    for (;;) {
        if (成员 && !(piece(true) && past(':')))
            return std::nullopt;
        if (!piece(false))
            return std::nullopt;
        if (i == end)
            return out;
        if (!past(','))
            return std::nullopt;
    }
}

// The value of v[p] as Qt reads it inside 深度 arrays, as deep as it lies in
// the page (the reader limits how deep a document may go).
std::optional<QJsonValue> 按深度读(QByteArrayView v, 片 p, int 深度)
{
    QByteArray wrapped(深度, '[');
    wrapped += v.sliced(p.first, p.second - p.first);
    wrapped += QByteArray(深度, ']');
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    QJsonValue value = doc.array();
    for (int i = 0; i < 深度; ++i)
        value = value.toArray().at(0);
    return value;
}

// Each element of the array at v[p] read at 深度 + 1, to 每项 when given.
bool 读元素(QByteArrayView v, 片 p, int 深度, const std::function<void(const QJsonValue &)> *每项)
{
    const auto items = 元素(v, p.first, p.second, false);
    if (!items)
        return false;
    for (const 片 &item : *items) {
        const auto value = 按深度读(v, item, 深度 + 1);
        if (!value)
            return false;
        if (每项)
            (*每项)(*value);
    }
    return true;
}

} // namespace

bool 逐项读取(QByteArrayView utf8, const std::function<void(const QJsonValue &)> &每项)
{
    片 page;
    if (像JSON(utf8)) {
        page = 去空白(utf8);
    } else if (const auto inner = 回调范围(utf8);
               inner && 像JSON(utf8.sliced(inner->first, inner->second - inner->first))) {
        const auto [from, to] = 去空白(utf8.sliced(inner->first, inner->second - inner->first));
        page = {inner->first + from, inner->first + to};
    } else {
        return false;
    }
    if (utf8[page.first] == '[')
        return 读元素(utf8, page, 0, &每项);

    const auto parts = 元素(utf8, page.first, page.second, true);
    if (!parts)
        return false;
    // The keys as Qt reads them (escapes, and which of two equal keys
    // counts): the object again with each value replaced by its place.
    QByteArray keys = "{";
    for (qsizetype i = 0; i < parts->size(); i += 2) {
        if (i > 0)
            keys += ',';
        keys += utf8.sliced((*parts)[i].first, (*parts)[i].second - (*parts)[i].first);
        keys += ':' + QByteArray::number(i + 1);
    }
    keys += '}';
    QJsonParseError error;
    const QJsonObject top = QJsonDocument::fromJson(keys, &error).object();
    if (error.error != QJsonParseError::NoError)
        return false;
    const qsizetype listAt = top.size() == 1 ? top.begin()->toInteger() : -1;
    for (qsizetype i = 1; i < parts->size(); i += 2) {
        const 片 value = (*parts)[i];
        const bool ok = utf8[value.first] == '[' ? 读元素(utf8, value, 1, i == listAt ? &每项 : nullptr)
                                                 : 按深度读(utf8, value, 1).has_value();
        if (!ok)
            return false;
    }
    return true;
}

bool 逐项读取(QStringView 文本, const std::function<void(const QJsonValue &)> &每项)
{
    if (!像JSON(文本) && !回调范围(文本))
        return false;
    return 逐项读取(QByteArrayView(文本.toUtf8()), 每项);
}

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
