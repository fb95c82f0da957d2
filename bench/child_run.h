#pragma once

// Runs a program to its end and measures it from outside: when it started
// and ended, and its peak resident memory (from wait4). Ends the benchmark
// when the program cannot start or does not end well.
//
// The peak is never below the benchmark's own peak so far: posix_spawn
// starts the child in the benchmark's memory, and Linux carries that
// memory's peak over exec. So a benchmark that measures memory keeps its own
// small (big files are made in pieces, or by a child of their own).

#include <QByteArray>
#include <QList>

#include <chrono>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

struct 子进程结果
{
    std::chrono::steady_clock::time_point 开始;
    std::chrono::steady_clock::time_point 结束;
    double 峰值MB = 0;
};

// 参数 without the program itself; stderr goes nowhere when 安静, stdout
// when 无输出.
inline 子进程结果 运行子进程(const QByteArray &程序, const QList<QByteArray> &参数 = {}, bool 安静 = false,
                             bool 无输出 = false)
{
    std::vector<char *> argv{const_cast<char *>(程序.constData())};
    for (const QByteArray &a : 参数)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (安静)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (无输出)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    子进程结果 r;
    r.开始 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, 程序.constData(), &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", 程序.constData());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.结束 = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s ended badly (status %d)", 程序.constData(), status);
    r.峰值MB = double(usage.ru_maxrss) / 1024.0;
    return r;
}
