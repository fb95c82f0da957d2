#pragma once

// Answers read by their JSON structure: whether a page is well-formed JSON
// (or JSON wrapped in a callback, name(...), as the news channel sends it),
// and a value's text.

#include <QByteArrayView>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace 结构读取 {

// The document of a page that is well-formed JSON as Qt reads it: an object
// or an array, blanks around, a leading byte-order mark allowed. Nothing for
// anything else (a scalar at the top, text after the end, bad UTF-8, nesting
// deeper than Qt reads).
std::optional<QJsonDocument> 文档(QByteArrayView utf8);
std::optional<QJsonDocument> 文档(QStringView 文本);

// The same, also for JSON inside a callback: blanks, a name (letters, digits,
// _ $ and dots, not starting with a digit), blanks, "(", the JSON, ")", an
// optional ";", blanks. A leading byte-order mark is allowed.
std::optional<QJsonDocument> 回调文档(QByteArrayView utf8);
std::optional<QJsonDocument> 回调文档(QStringView 文本);

// Whether a page is well-formed as 回调文档 reads it, found without holding
// its whole document: its pieces (the top-level container's members or
// elements, and the elements of a member that is an array) are read one by
// one by Qt's reader, each at the depth it has in the page, so what it takes
// is what Qt takes of the whole. Each value of the page's list goes to 每项
// in order (also when a later piece shows the page is not well-formed): the
// top-level array's elements, or those of the array that is the value of
// the top-level object's only key (keys as Qt reads them).
bool 逐项读取(QByteArrayView utf8, const std::function<void(const QJsonValue &)> &每项);
// The same of a text: made UTF-8 only when it has the shape of one.
bool 逐项读取(QStringView 文本, const std::function<void(const QJsonValue &)> &每项);

// A string as it stands for (escapes decoded), a number as its text (17,
// 3.2; 17.0 gives 17); nothing for any other value.
std::optional<QString> 文字(const QJsonValue &值);

} // namespace 结构读取
