#include "window/window_main.h"

#include "window/main_window.h"
#include "morning/program_name.h"
#include "window/qt_translation.h"
#include "window/startup_probe.h"
#include "window/warmup.h"
#include "platform/settings.h"

#include <QApplication>

#include <type_traits>

extern "C" Q_DECL_EXPORT int morvane_window_main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    设定程序名();
    QGuiApplication::setDesktopFileName(QStringLiteral(MORVANE_APP_ID));
    安装Qt翻译();

    // Read once for the start, here, so the news request can go out before
    // the window is built.
    主窗口::启动预备 start{平台::设置::读取(), {}};
    start.新闻 = 后台预热(start.设定);
    主窗口 window;
    安装启动探针(window);
    window.Form_Load(std::nullopt, std::move(start));
    window.显示();
    启动完成();
    // Closed during the start: there is no event loop yet for it to end.
    if (window.已退出())
        return 0;
    return app.exec();
}

static_assert(std::is_same_v<decltype(&morvane_window_main), 窗口库::入口>);
