#include "app/command_line.h"
#include "app/main_window.h"
#include "app/qt_translation.h"
#include "app/startup_probe.h"
#include "app/warmup.h"
#include "platform/native.h"

#include <QApplication>
#include <QLoggingCategory>

namespace {

void 设定程序名()
{
    QCoreApplication::setApplicationName(QStringLiteral("Morvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tovrik"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MORVANE_VERSION));
}

// Everything but the window: help, version, a wrong command line and the
// report for a scheduler. No display and no window system are needed.
int 无窗口运行(int argc, char *argv[], 命令行::解析器 &命令)
{
    平台::本机::准备无窗口运行();
    // stderr is for our own lines: Qt's notes (such as the one about
    // XDG_RUNTIME_DIR in a scheduler's session) would read as warnings of
    // the report. QT_LOGGING_RULES brings them back.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QCoreApplication app(argc, argv);
    设定程序名();

    // Again, now that the locale is set (its code page decodes them) and,
    // on Windows, the wide arguments are there.
    switch (命令.解析(平台::本机::程序参数(argc, argv))) {
    case 命令行::动作::帮助:
        return 命令.显示帮助();
    case 命令行::动作::版本:
        return 命令.显示版本();
    case 命令行::动作::早报:
        return 命令行::运行早报(命令.任务());
    case 命令行::动作::用法错误:
    case 命令行::动作::窗口: // the arguments said otherwise before
        break;
    }
    命令行::错误行(QStringLiteral("morvane: %1 See morvane --help.").arg(命令.错误()));
    return 命令行::用法错误码;
}

} // namespace

int main(int argc, char *argv[])
{
    命令行::解析器 parser;
    // Only the window needs a display; decided before Qt picks its platform.
    if (parser.解析(平台::本机::程序参数(argc, argv)) != 命令行::动作::窗口)
        return 无窗口运行(argc, argv, parser);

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
