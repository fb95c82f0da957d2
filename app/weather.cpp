// The weather frame.

#include "app/main_window.h"
#include "app/steps.h"
#include "platform/failure.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "refdb/lookup.h"
#include "sources/decode.h"
#include "sources/fetch.h"
#include "sources/weather.h"

using morvane::Failure;

namespace 获取天气 {

namespace {

void 告知不支持()
{
    平台::显示消息(QStringLiteral("更新失败"), QStringLiteral("当前城市暂不支持查询"), 平台::图标::严重);
}

} // namespace

void 刷新天气()
{
    主窗口 &w = 主窗口::实例();
    const 平台::设置 设定 = 平台::设置::读取();
    if (设定.weather_host.isEmpty())
        throw Failure(QStringLiteral("未设置天气来源"));
    const QUrl 服务 = 天气页::服务地址(设定.weather_host);

    const 城市编码::编码结果 编码 = 城市编码::查询城市编码(w.城市s->text());
    if (编码.类() == 城市编码::编码结果::类别::无行) {
        // Nothing is asked and nothing changes; without the box "更新" would
        // seem to do nothing at all.
        告知不支持();
        return;
    }
    if (编码.类() == 城市编码::编码结果::类别::空)
        w.报告(编码.原因()); // asked anyway, with an empty code

    // A failed request leaves every caption as it was (the status line says why).
    const QUrl 地址 = 天气页::天气地址(服务, 编码.文本(), 设定.weather_appkey);
    const 页面获取::应答 应答 = 页面获取::获取(地址, QStringLiteral("天气请求"));
    const QString 页 = 格式转换::字节转字符串(应答.正文);

    // From here on every failure means the answer is not one for this city.
    // Captions set before it keep their new values.
    try {
        天气页::扫描(页, [&w](const QString &标签, const QString &文字) {
            auto *label = w.findChild<QLabel *>(标签, Qt::FindChildrenRecursively);
            if (!label)
                throw Failure(QStringLiteral("窗口缺少标签 ") + 标签);
            label->setText(文字);
        });
    } catch (const std::exception &) {
        // 404 is how the service says it has nothing for a code; any other
        // status means the service itself failed, which the box alone
        // would blame on the city.
        if (应答.状态码 != 200 && 应答.状态码 != 404)
            w.报告(QStringLiteral("天气请求失败：服务器回答 %1").arg(应答.状态码));
        告知不支持();
        w.天气->setText(QString());
    }
}

} // namespace 获取天气
