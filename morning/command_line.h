#pragma once

// The command line: no arguments open the window; --report writes the report
// without one, for schedulers.

#include "morning/captions.h"
#include "morning/env.h"
#include "morning/morning.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>

namespace 命令行 {

// The --out that means standard output.
inline const QString 标准输出路径 = QStringLiteral("-");

// What a report run was asked for.
struct 早报任务
{
    生成早报::种类 种类 = 生成早报::种类::普通;
    QString 输出路径; // empty: the report file of the data folder, as the buttons write it; 标准输出路径: stdout
    std::optional<QString> 城市; // for this run only, never saved
    bool 严格 = false;           // --strict: 来源不新鲜 when the report is not complete and fresh
    bool 卡片 = false;           // --report card: the picture card (morning/card.h), painted by the window library
};

// What a posting run was asked for (--post).
struct 发送任务
{
    QStringList 群名;            // empty: every enabled channel
    bool 再发 = false;           // --again: also to channels that got the day's report
    std::optional<QString> 城市; // for this run only, never saved
    bool 严格 = false;           // --strict: nothing is posted when a source was not fresh
};

// What --schedule asked for.
struct 定时任务
{
    QTime 时刻;
    bool 仅工作日 = false; // --weekdays
};

enum class 动作 { 窗口, 早报, 发送, 定时, 取消定时, 帮助, 版本, 用法错误 };

// Exit codes of a run without the window.
inline constexpr int 成功 = 0;
inline constexpr int 未写出 = 1;     // the report could not be written
inline constexpr int 用法错误码 = 2; // the command line itself is wrong
inline constexpr int 来源不新鲜 =
    3; // --strict: written, but not complete and fresh (不新鲜之处); --post: nothing posted
inline constexpr int 有群未发送 = 4; // --post: a channel failed (the others got the report)
// ...and of the window's: its library is missing or does not load.
inline constexpr int 窗口无法启动 = 1;

class 解析器
{
public:
    解析器();

    // Reads the arguments (the program name first, as QCoreApplication::arguments
    // gives them). Needs no application object.
    动作 解析(const QStringList &参数);

    // After 早报: the task. After 用法错误: why, in one line.
    const 早报任务 &任务() const { return m_任务; }
    // After 发送, after 定时.
    const 发送任务 &发送() const { return m_发送; }
    const 定时任务 &定时() const { return m_定时; }
    const QString &错误() const { return m_错误; }

    // Print to stdout and return the exit code (0); they need the
    // application object. After --help-all, Qt prints the help with its own
    // options (those of the application object) and ends the program.
    int 显示帮助();
    int 显示版本();

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_report;
    QCommandLineOption m_out;
    QCommandLineOption m_city;
    QCommandLineOption m_strict;
    QCommandLineOption m_post;
    QCommandLineOption m_again;
    QCommandLineOption m_schedule;
    QCommandLineOption m_weekdays;
    QCommandLineOption m_unschedule;
    早报任务 m_任务;
    发送任务 m_发送;
    定时任务 m_定时;
    QString m_错误;
    QStringList m_参数;      // as last read
    bool m_全部帮助 = false; // --help-all
};

// Writes one line to stderr in the locale's code page (a line end is added;
// line ends inside become blanks). A reader that has gone is passed over.
void 错误行(const QString &文本);
// The same on stdout.
void 输出行(const QString &文本);

// The morning of a run without a window (the report, the posting): the
// steps of a start on a state of its own, with a client of its own, the
// city given for this run only applied after the city file's; what would
// be a message box goes to 输出 as a warning at once, the status messages
// after the start.
struct 无窗口早报
{
    页面获取::客户端 网络;
    步骤环境 环境;
    早报状态 状态;
};
void 准备早报(无窗口早报 &运行, const std::optional<QString> &城市, const std::function<void(const QString &)> &输出);

// Why the morning is not complete and fresh, one reason each, as the
// warning says them ("新闻只有 3 条", "天气未设置", "每日一言来自上次数据（数据截至
// 12-12 07:31）"); empty when it is. A source is not fresh when it failed
// ("…未取得"), is not set, or shows kept values; fresh news need ten
// headlines, fresh weather all seventeen values and, when the answer says
// its own time (updatetime), one neither ahead of the clock nor older than
// cache_days days (at least one day). Each city of more_cities is a source
// of its own after the weather ("杭州天气来自上次数据（…）", "杭州天气未取得（<why>）",
// fresh: "杭州天气缺少 风力" for a value its line lacks). --strict exits with
// 来源不新鲜 when there is any.
QStringList 不新鲜之处(const 早报状态 &状态, const 步骤环境 &环境);

// With 严格 (--strict): when the morning is not complete and fresh, says why
// in one warning and gives 来源不新鲜; else 成功.
int 严格检查(bool 严格, const 无窗口早报 &运行, const std::function<void(const QString &)> &输出);

// The report run, without a window: the steps of a start on a state of its
// own (the city of the task applied after the city file); what would be a
// message box goes to 输出 as a warning at once, the status messages after
// the start. Then the report is written from the state, as the buttons write
// it, with no viewer. Returns 成功, or 未写出 after a line saying why, or
// with 任务.严格 来源不新鲜 for a report written that is not complete and
// fresh (a warning before the report names each reason). When
// 状态输出 is given it receives the state the report was made from.
int 运行早报(const 早报任务 &任务, const std::function<void(const QString &)> &输出 = 错误行,
             早报状态 *状态输出 = nullptr);

} // namespace 命令行
