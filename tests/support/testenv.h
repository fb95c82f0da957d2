#pragma once

// Every test program runs with its own empty XDG_DATA_HOME and HOME, so no
// test ever sees or changes the user's real data folder.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

namespace 测试 {

// Points XDG_DATA_HOME and HOME at a fresh temporary folder for the rest of the
// process, and MORVANE_MDBCHECK at the build's database checker unless it
// names one. Called by MORVANE_TEST_MAIN before the application exists.
void 隔离数据目录();

// The temporary folder that stands in for $HOME.
QString 临时主目录();

// Empties the data folder (Tovrik/Morvane under XDG_DATA_HOME) between cases.
void 清空数据文件夹();

// The status message of a source that is not set ("新闻", "天气"), naming
// the test's own 设置.ini.
QString 未设置来源(const QString &来源);

// A file of the source tree, e.g. 源文件("data/demo/news.json").
QString 源文件(const QString &相对路径);
// A file of the build tree.
QString 构建文件(const QString &相对路径);

// The news page of the usual shape (articles and videos, each record with its
// url, no escapes in a title), as the demo page was before it gained a live
// show and an escaped title; a file of the source tree.
inline constexpr auto 常见新闻页 = "tests/fixtures/news_usual.html";
// A copy of the build's demo folder with that page as its news page, for
// tests that compare what the window and the report show with it. Made once
// per test program, removed at its end.
QString 常见形状演示目录();

// Puts a stand-in for xdg-open first on PATH that appends each argument it is
// given, one per line, to the file whose path it returns.
QString 安装假查看器();

// A program run to its end (or stopped after a minute).
struct 运行结果
{
    int 退出码 = -1; // -1: did not end normally
    QByteArray 输出;
    QByteArray 错误;

    // Standard error as lines, without the empty one after the last newline.
    QStringList 错误行() const;
};

// Runs a program with the given environment (default: this process's) in the
// given folder (default: the current one); stops it after 毫秒 (退出码 -1
// then). 子进程准备, when given, runs in the child just before the program
// starts (after its channels are set up), as QProcess::setChildProcessModifier.
运行结果 运行程序(const QString &程序, const QStringList &参数, const QString &目录 = {},
                  const QProcessEnvironment &环境 = QProcessEnvironment::systemEnvironment(), int 毫秒 = 60000,
                  const std::function<void()> &子进程准备 = {});

QByteArray 读取(const QString &路径);

// The message of the morvane::Failure the call ends with; nothing when it
// ends without one.
std::optional<QString> 失败消息(const std::function<void()> &调用);

// A control of a window by its object name (新闻1, Label2_4, 状态, ...);
// ends the test program when there is none of that name and kind.
template<typename T = QWidget>
T *控件(const QObject &窗口, const QString &名称)
{
    T *found = 窗口.findChild<T *>(名称);
    if (!found)
        qFatal("no control %s", qPrintable(名称));
    return found;
}
void 写入(const QString &路径, const QByteArray &字节);

// Makes something that is not a regular file at the path: "pipe",
// "device" (a character device with the numbers of /dev/null; needs
// CAP_MKNOD), "socket" (no one listens on it), "folder", or "link to
// /dev/zero". False when it cannot be made here (errno says why).
bool 造特殊文件(const QString &路径, const QString &种类);

// What is at the path itself (a link is not followed): "file", "folder",
// "link", "pipe", "device", "socket", "other", or "" when there is nothing.
QString 文件种类(const QString &路径);

// Sets the section [chat.<名称>] of 设置.ini to these keys, and to them alone.
void 写入群(const QString &名称, const QList<std::pair<QString, QString>> &键值);

// A value of a JSON body by its path ("markdown/content",
// "attachments/0/content/body"): a string as it is, anything else as
// compact JSON.
QString 字段(const QByteArray &正文, const QString &路径);

} // namespace 测试

// Like QTEST_MAIN, but isolates the data folder first.
#define MORVANE_TEST_MAIN(TestObject)                                                                                  \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        测试::隔离数据目录();                                                                                          \
        QApplication app(argc, argv);                                                                                  \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

// For test programs that need no window.
#define MORVANE_TEST_GUILESS_MAIN(TestObject)                                                                          \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        测试::隔离数据目录();                                                                                          \
        QCoreApplication app(argc, argv);                                                                              \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
