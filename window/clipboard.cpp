#include "window/clipboard.h"

#include "report/compose.h"

namespace 生成早报 {

std::unique_ptr<QMimeData> 剪贴板内容(const 早报状态 &状态, 种类 类, const QString &日期, const QDateTime &现在)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setText(早报文本(早报行(状态, 类, 日期, 现在)));
    if (类 == 种类::链接)
        mime->setHtml(链接早报HTML(内容(状态, 日期, 现在)));
    return mime;
}

std::unique_ptr<QMimeData> 文字剪贴板内容(const 早报状态 &状态, const QString &日期, const QDateTime &现在)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setText(早报文本(文字早报行(内容(状态, 日期, 现在))));
    return mime;
}

} // namespace 生成早报
