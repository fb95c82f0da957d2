#pragma once

// The named character references of HTML (&nbsp;, &rsquo;, …), for feeds
// that use them without declaring them and for titles that hold HTML.

#include <QStringView>

#include <span>

namespace HTML实体 {

struct 实体
{
    const char *名称; // without & and ;
    char16_t 字符;
};

// Every entity, sorted by name.
std::span<const 实体> 全部();

// The character of a name (case counts: "Eacute" is not "eacute"); 0 when
// HTML has no such entity.
char16_t 查找(QStringView 名称);

} // namespace HTML实体
