#pragma once

// The local sources server (tools/sourceserver) as a child process of a
// benchmark: started on a folder, writing the settings that point at it, and
// told how to answer through its control port; and the copy of the folder it
// serves that a benchmark may change.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QTcpSocket>
#include <QUrl>

// Every file below from, at the same place below to.
inline void 复制文件夹(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            qFatal("cannot copy %s", qPrintable(file));
    }
}

class 来源服务器进程
{
public:
    来源服务器进程(const QString &program, const QString &root, const QString &settings)
    {
        m_进程.start(program, {QStringLiteral("--root"), root, QStringLiteral("--write-settings"), settings});
        if (!m_进程.waitForReadyRead(10000))
            qFatal("the sources server did not start");
        const QList<QByteArray> words = m_进程.readLine().trimmed().split('=');
        if (words.size() != 3)
            qFatal("the sources server said something unexpected");
        m_控制端口 = quint16(words[2].toUInt());
    }
    来源服务器进程(const 来源服务器进程 &) = delete;
    来源服务器进程 &operator=(const 来源服务器进程 &) = delete;
    ~来源服务器进程()
    {
        m_进程.kill();
        m_进程.waitForFinished();
    }

    // A control request (see tools/sourceserver/main.cpp).
    void 控制(const QByteArray &request)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_控制端口);
        if (!socket.waitForConnected(10000))
            qFatal("cannot reach the control port");
        socket.write("GET " + request + " HTTP/1.1\r\n\r\n");
        QByteArray answer;
        while (socket.waitForReadyRead(10000))
            answer += socket.readAll();
        if (!answer.startsWith("HTTP/1.1 200"))
            qFatal("control request failed: %s", answer.constData());
    }

    // How the path is answered from now on ("mode=stall", "mode=delay&ms=50").
    void 行为(const QByteArray &path, const QByteArray &behaviour)
    {
        控制("/behaviour?path=" + QUrl::toPercentEncoding(QString::fromUtf8(path)) + '&' + behaviour);
    }

private:
    QProcess m_进程;
    quint16 m_控制端口 = 0;
};
