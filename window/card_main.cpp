// The card run's start in the window library: the program loads it for
// --report card and for a posting to a chat that takes the card, the runs
// that need Qt Gui (to paint the card).

#include "window/window_main.h"

#include "morning/card.h"
#include "morning/command_line.h"
#include "morning/post_run.h"
#include "morning/program_name.h"
#include "platform/native.h"
#include "window/card_painter.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <type_traits>

namespace {

// Painting needs no display: where there is none (a scheduler's session,
// a server), Qt's offscreen platform, unless the user chose one.
void 无显示时离屏()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}

} // namespace

extern "C" Q_DECL_EXPORT int morvane_card_main(int argc, char *argv[])
{
    平台::本机::准备无窗口运行();
    无显示时离屏();
    // stderr is for our own lines, as in every run without the window.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QGuiApplication app(argc, argv);
    设定程序名();

    命令行::解析器 command;
    const 命令行::动作 action = command.解析(平台::本机::程序参数(argc, argv));
    if (action == 命令行::动作::早报 && command.任务().卡片)
        return 命令行::运行卡片早报(command.任务(), 卡片图::画PNG);
    // A posting to a chat that takes the report as a picture.
    if (action == 命令行::动作::发送)
        return 命令行::运行发送(command.发送(), 命令行::错误行, 命令行::输出行, 卡片图::画PNG);
    // The program sends only these runs here.
    命令行::错误行(QStringLiteral("morvane: not a card run. See morvane --help."));
    return 命令行::用法错误码;
}

static_assert(std::is_same_v<decltype(&morvane_card_main), 窗口库::入口>);
