#include "morning.h"

#include "platform/failure.h"

const QString &早报状态::新闻链接(int 下标) const
{
    if (下标 < 0 || 下标 >= 新闻条数)
        throw morvane::Failure(QStringLiteral("新闻链接下标越界：%1").arg(下标));
    return 新闻[size_t(下标)].链接;
}
