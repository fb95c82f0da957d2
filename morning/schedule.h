#pragma once

// The daily posting by the system's scheduler: a systemd user timer and
// its service that run `morvane --post --strict`, or, where there is no
// systemd user instance, the crontab line that does the same. The unit
// files and the line are made by pure functions; 安排 and 取消 write them
// and run systemctl (the one found on PATH).

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

namespace 定时发送 {

// The units' name: morvane-post.timer and morvane-post.service.
inline const QString 单元名 = QStringLiteral("morvane-post");
// How long after the time the posting may start, at random, so that it
// does not come at :00 or :30 with everyone else's (chats throttle then).
inline constexpr int 随机推迟秒 = 120;

struct 计划
{
    QTime 时刻;            // hours and minutes
    bool 仅工作日 = false; // Monday to Friday
    QString 程序;          // the program's absolute path
    // What the posting run needs of this environment to read the same data
    // folder and date its report as by hand: XDG_DATA_HOME, LANG, LC_ALL,
    // LC_TIME, when set. Name=value, in this order.
    QStringList 环境;
};

// The variables of 环境 that a plan takes from this environment.
QStringList 所需环境(const QProcessEnvironment &环境);

// Why systemd cannot start the program from a unit (its path holds a
// quote, a backslash or a control character); empty when it can.
QString 程序问题(const QString &程序);

// The timer's OnCalendar value, e.g. "Mon..Fri *-*-* 07:30:00".
QString 日历(const 计划 &计划);
// The unit files, as written.
QString 计时器单元(const 计划 &计划);
QString 服务单元(const 计划 &计划);
// The crontab line for a system without a systemd user instance.
QString crontab行(const 计划 &计划);

// Where the user's unit files go: $XDG_CONFIG_HOME/systemd/user (an
// absolute XDG_CONFIG_HOME, else ~/.config).
QString 单元文件夹();

using 输出函数 = std::function<void(const QString &行)>;

// Writes the unit files, reloads the user's systemd and enables and
// (re)starts the timer, saying each step on 输出; where there is no
// systemd user instance, writes nothing and prints the crontab line. A
// program that systemd cannot start (程序问题) is not scheduled.
// Returns 0, or 1 after a line on 错误 saying why.
int 安排(const 计划 &计划, const 输出函数 &输出, const 输出函数 &错误);
// Stops and disables the timer and removes both unit files.
int 取消(const 输出函数 &输出, const 输出函数 &错误);

} // namespace 定时发送
