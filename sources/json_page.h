#pragma once

// Answers read by their JSON structure: whether a page is well-formed JSON
// (or JSON wrapped in a callback, name(...), as the news channel sends it),
// and a value's text.

#include <QByteArrayView>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QStringView>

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

// A string as it stands for (escapes decoded), a number as its text (17,
// 3.2; 17.0 gives 17); nothing for any other value.
std::optional<QString> 文字(const QJsonValue &值);

} // namespace 结构读取
