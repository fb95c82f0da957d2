#include "mdb_guard.h"

// The header check alone: it needs nothing but Qt Core, so the fuzz build
// compiles this file without the rest of refdb.

namespace 数据库检查 {

std::optional<QString> 文件头问题(QByteArrayView 首页, qint64 文件大小)
{
    if (文件大小 == 0)
        return QStringLiteral("文件是空的");
    if (文件大小 < 3 * 页大小 || 首页.size() < 0x20)
        return QStringLiteral("文件太短，不完整");
    if (文件大小 % 页大小 != 0)
        return QStringLiteral("文件长度不对，可能没有下载完整");
    const auto b = [&](int i) { return static_cast<unsigned char>(首页[i]); };
    const QByteArrayView engine = 首页.sliced(4, 15);
    if (b(0) != 0 || b(1) != 1 || b(2) != 0 || b(3) != 0
        || (engine != "Standard Jet DB" && engine != "Standard ACE DB"))
        return QStringLiteral("不是 Access 数据库");
    if (b(0x14) == 0)
        return QStringLiteral("是旧版 Access 数据库（Jet 3），无法读取");
    return std::nullopt;
}

} // namespace 数据库检查
