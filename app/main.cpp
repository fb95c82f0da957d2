#include "morning/command_line.h"
#include "morning/post_run.h"
#include "morning/schedule.h"
#include "morning/program_name.h"
#include "window/window_main.h"
#include "platform/native.h"
#include "platform/secret.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QProcessEnvironment>

#include <algorithm>
#include <clocale>

namespace {

QtMessageHandler 原记录 = nullptr;

// Qt's notes and ours may quote a setting or an address: never a secret.
void 隐去机密后记录(QtMsgType 类, const QMessageLogContext &上下文, const QString &消息)
{
    原记录(类, 上下文, 平台::隐去机密(消息));
}

// Everything but the window: help, version, a wrong command line, the
// report and the posting for a scheduler, and the schedule itself. No display and no window system are needed.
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
        if (命令.任务().卡片) // read otherwise before: the card is the window library's
            break;
        return 命令行::运行早报(命令.任务());
    case 命令行::动作::发送:
        return 命令行::运行发送(命令.发送());
    case 命令行::动作::定时:
        return 定时发送::安排({命令.定时().时刻, 命令.定时().仅工作日, QCoreApplication::applicationFilePath(),
                               定时发送::所需环境(QProcessEnvironment::systemEnvironment())},
                              命令行::输出行, 命令行::错误行);
    case 命令行::动作::取消定时:
        return 定时发送::取消(命令行::输出行, 命令行::错误行);
    case 命令行::动作::用法错误:
    case 命令行::动作::窗口: // the arguments said otherwise before
        break;
    }
    命令行::错误行(QStringLiteral("morvane: %1 See morvane --help.").arg(命令.错误()));
    return 命令行::用法错误码;
}

// Where the window library may be, in this order: the program's own library
// folder of the installed tree, then beside the program (the build tree, and
// on Windows the installed one). Only ever relative to the program file: not
// the working directory nor a search path someone could set, so no other
// code is loaded in its place.
QStringList 窗口库位置()
{
    const QString dir = 平台::本机::程序文件夹();
    if (dir.isEmpty())
        return {};
    const QString name = QStringLiteral(MORVANE_WINDOW_FILE);
    QStringList places{
        QFileInfo(dir + QStringLiteral("/" MORVANE_WINDOW_INSTALL_RELATIVE_DIR "/") + name).absoluteFilePath(),
        dir + QLatin1Char('/') + name};
    places.removeDuplicates();
    return places;
}

// An entry of the window library; null with 问题 when the library is
// missing or does not load.
窗口库::入口 窗口库入口(const char *入口名, QString &问题)
{
    const QStringList places = 窗口库位置();
    const auto found =
        std::find_if(places.begin(), places.end(), [](const QString &p) { return QFileInfo(p).isFile(); });
    QString problem;
    if (found == places.end()) {
        problem = QStringLiteral("its library %1 is missing (looked for %2).")
                      .arg(QStringLiteral(MORVANE_WINDOW_FILE),
                           places.isEmpty() ? QStringLiteral("the program's own folder, which the system did not tell")
                                            : places.join(QStringLiteral(", ")));
    } else {
        // Loaded for the rest of the run.
        QLibrary library(*found);
        if (library.load()) {
            if (const auto start = reinterpret_cast<窗口库::入口>(library.resolve(入口名)))
                return start;
        }
        problem = library.errorString();
    }
    问题 = problem;
    return nullptr;
}

// Runs an entry of the window library: the window, or the card run. A
// library that is missing or does not load is one line on stderr.
int 窗口库运行(int argc, char *argv[], const char *入口名, const QString &无法运行, int 失败码)
{
    QString problem;
    if (const 窗口库::入口 start = 窗口库入口(入口名, problem))
        return start(argc, argv);
    // The line in the locale's code page, as the other runs write theirs.
    std::setlocale(LC_ALL, "");
    命令行::错误行(QStringLiteral("morvane: ") + 无法运行 + problem);
    return 失败码;
}

} // namespace

int main(int argc, char *argv[])
{
    原记录 = qInstallMessageHandler(隐去机密后记录);
    命令行::解析器 parser;
    // Only the window needs a display; decided before Qt picks its platform.
    // The card is painted by Qt Gui, which only the window library links.
    switch (parser.解析(平台::本机::程序参数(argc, argv))) {
    case 命令行::动作::窗口:
        return 窗口库运行(argc, argv, 窗口库::入口名, QStringLiteral("the window cannot start: "),
                          命令行::窗口无法启动);
    case 命令行::动作::早报:
        if (parser.任务().卡片)
            return 窗口库运行(argc, argv, 窗口库::卡片入口名,
                              QStringLiteral("report not written: the card needs the window's library: "),
                              命令行::未写出);
        break;
    case 命令行::动作::发送:
        // A chat that takes the card: the library paints it. Without the
        // library the other chats are posted to all the same.
        if (命令行::发送要卡片(parser.发送())) {
            QString problem;
            if (const 窗口库::入口 start = 窗口库入口(窗口库::卡片入口名, problem))
                return start(argc, argv);
        }
        break;
    default:
        break;
    }
    return 无窗口运行(argc, argv, parser);
}
