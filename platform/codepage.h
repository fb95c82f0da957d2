#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace 平台 {

struct 编码结果
{
    QByteArray 字节;
    bool 无损 = true; // false when some character had to become '?'
};

// An 8-bit code page for the text files the user reads (city file, report).
// The system one is the ANSI code page on Windows and the locale's character
// set elsewhere; tests name one ("GB18030") to get fixed bytes.
class 代码页
{
public:
    static 代码页 系统();
    explicit 代码页(QByteArray 名称);

    const QByteArray &名称() const { return m_名称; }

    // Characters the code page cannot represent become '?'.
    编码结果 编码(QStringView 文本) const;
    // Bytes that are not valid in the code page become U+FFFD.
    QString 解码(QByteArrayView 字节) const;

private:
    QByteArray m_名称; // empty: the Windows ANSI code page
};

} // namespace 平台
