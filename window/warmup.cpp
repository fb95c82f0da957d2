#include "window/warmup.h"

#include "morning/steps.h"
#include "platform/failure.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QThreadPool>

std::shared_ptr<页面获取::先行请求> 后台预热(const 平台::设置 &设定)
{
    std::shared_ptr<页面获取::先行请求> news;
    if (获取新闻::已设置(设定)) {
        try {
            news = std::make_shared<页面获取::先行请求>(获取新闻::新闻请求(设定),
                                                        页面获取::选项{设定.timeout_s, 设定.ca_file});
        } catch (const morvane::Failure &) {
            // the start's own request fails the same way and says so
        }
    }
    // The fonts stay with the main thread, which needs them at once; this
    // thread is then alone in loading TLS, as it has to before the request.
    QThreadPool::globalInstance()->start([news] {
        if (QSslSocket::supportsSsl())
            QSslConfiguration::defaultConfiguration();
        if (news)
            news->运行();
    });
    return news;
}
