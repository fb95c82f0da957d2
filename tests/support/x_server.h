#pragma once

// 测试::X服务器 — an X server of the test's own (Xvfb) and a small X client
// (morvane_x11_desktop) that does to a program's windows what a window
// manager, a user and another program do: close, click, keys, titles, and
// reading the clipboard.
//
//     测试::X服务器 x;
//     if (!x.启动())
//         QSKIP(qPrintable(x.错误()));
//     program.setProcessEnvironment(x.环境());  // DISPLAY and QT_QPA_PLATFORM=xcb
//     x.运行工具({"click", pid, "100", "200"});

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace 测试 {

class X服务器
{
public:
    X服务器() = default;
    ~X服务器();
    X服务器(const X服务器 &) = delete;
    X服务器 &operator=(const X服务器 &) = delete;

    // False with 错误 when this system cannot do it (no Xvfb, or built
    // without xcb).
    bool 启动();
    QString 错误() const { return m_错误; }

    // This process's environment with DISPLAY set to the server and Qt's
    // platform to xcb.
    const QProcessEnvironment &环境() const { return m_环境; }

    // Whether the server still runs, and what it said on stderr: for the
    // message of a test that could not reach it.
    QString 状况();

    // morvane_x11_desktop with these arguments on the server; its exit code
    // (-1 when it did not end normally) and what it printed.
    int 运行工具(const QStringList &参数, QByteArray *输出 = nullptr) const;

private:
    QProcess m_进程;
    QProcessEnvironment m_环境;
    QString m_错误;
};

} // namespace 测试
