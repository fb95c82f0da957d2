#include "x_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace 测试 {

X服务器::~X服务器()
{
    m_进程.terminate();
    m_进程.waitForFinished(5000);
}

bool X服务器::启动()
{
#ifndef MORVANE_X11_DESKTOP
    m_错误 = QStringLiteral("built without xcb, nothing here can act on a window");
    return false;
#else
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_错误 = QStringLiteral("needs Xvfb");
        return false;
    }
    // A display number of this test's own: with -displayfd alone, two tests
    // that start their servers as a third one ends could both take the
    // lowest free number, and the ending server's clean-up would remove the
    // new server's socket.
    QString number;
    const qint64 first = 200 + QCoreApplication::applicationPid() % 600;
    for (qint64 n = first; n < first + 20 && number.isEmpty(); ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        m_进程.start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-displayfd"), QStringLiteral("1"),
                            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                            // Without it the server resets when its last client
                            // leaves (each run of the X tool), and a program that
                            // connects during the reset is refused.
                            QStringLiteral("-noreset")});
        if (m_进程.waitForReadyRead(10000))
            number = QString::fromLatin1(m_进程.readLine().trimmed());
        else {
            m_进程.kill();
            m_进程.waitForFinished(5000);
        }
    }
    if (number.isEmpty()) {
        m_错误 = QStringLiteral("Xvfb did not start");
        return false;
    }
    m_环境 = QProcessEnvironment::systemEnvironment();
    m_环境.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
    m_环境.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return true;
#endif
}

QString X服务器::状况()
{
    const QString said = QString::fromLocal8Bit(m_进程.readAllStandardError()).trimmed();
    return (m_进程.state() == QProcess::Running
                ? QStringLiteral("Xvfb %1 runs").arg(m_环境.value(QStringLiteral("DISPLAY")))
                : QStringLiteral("Xvfb ended (exit %1)").arg(m_进程.exitCode()))
           + (said.isEmpty() ? QString() : QStringLiteral("; it said: ") + said);
}

int X服务器::运行工具(const QStringList &参数, QByteArray *输出) const
{
#ifdef MORVANE_X11_DESKTOP
    QProcess p;
    p.setProcessEnvironment(m_环境);
    p.start(QStringLiteral(MORVANE_X11_DESKTOP), 参数);
    if (p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit) {
        if (输出)
            *输出 = p.readAllStandardOutput();
        return p.exitCode();
    }
#else
    Q_UNUSED(参数);
    Q_UNUSED(输出);
#endif
    return -1;
}

} // namespace 测试
