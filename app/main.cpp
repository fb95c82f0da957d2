#include "app/command_line.h"
#include "app/main_window.h"
#include "app/startup_probe.h"
#include "app/warmup.h"
#include "platform/native.h"

#include <QApplication>
#include <QLoggingCategory>

namespace {

QStringList 原始参数(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

} // namespace

int main(int argc, char *argv[])
{
    命令行::解析器 命令;
    // Only the window needs a display; decided before Qt picks its platform.
    if (命令.解析(原始参数(argc, argv)) != 命令行::动作::窗口) {
        平台::本机::准备无窗口运行();
        // stderr is for our own lines: Qt's notes (such as the one about
        // XDG_RUNTIME_DIR in a scheduler's session) would read as warnings of
        // the report. QT_LOGGING_RULES brings them back.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setOrganizationName(QStringLiteral("Tovrik"));
    QApplication::setApplicationVersion(QStringLiteral(MORVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(MORVANE_APP_ID));

    // Again with the arguments as Qt reads them (wide on Windows).
    switch (命令.解析(QCoreApplication::arguments())) {
    case 命令行::动作::帮助:
        命令.显示帮助();
    case 命令行::动作::版本:
        命令.显示版本();
    case 命令行::动作::用法错误:
        命令行::错误行(QStringLiteral("morvane: %1 See morvane --help.").arg(命令.错误()));
        return 命令行::用法错误码;
    case 命令行::动作::早报: {
        主窗口 window;
        return 命令行::运行早报(window, 命令.任务());
    }
    case 命令行::动作::窗口:
        break;
    }

    后台预热();
    主窗口 window;
    安装启动探针(window);
    window.Form_Load();
    window.显示();
    启动完成();
    return app.exec();
}
