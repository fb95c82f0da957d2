#pragma once

#include <QByteArray>
#include <QHash>
#include <QSslConfiguration>
#include <QSslServer>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// Serves the files of one folder over HTTPS on 127.0.0.1, and answers a plain
// HTTP control port on 127.0.0.1 that tests use to make it misbehave. See
// main.cpp for the control requests.
class SourceServer
{
public:
    enum class Mode {
        Normal,
        Stall,
        CloseMidBody,
        Status,
        Junk,
        Trickle,     // the file, one byte every intervalMs
        Endless,     // the file again and again, chunked, never ending
        Gzip,        // the file gzip-encoded
        Deflate,     // the file deflate-encoded (zlib format)
        GzipCut,     // the first half of the gzip-encoded file, framed as whole
        GzipCorrupt, // the gzip-encoded file with damaged bytes in the middle
        GzipBomb,    // a gzip stream of bombBytes zero bytes, chunked
        Delay,       // the usual answer after delayMs
    };

    struct Behaviour
    {
        Mode mode = Mode::Normal;
        int status = 200;     // for Mode::Status
        qint64 junkBytes = 0; // for Mode::Junk
        int intervalMs = 0;   // for Mode::Trickle
        qint64 bombBytes = 0; // for Mode::GzipBomb
        int delayMs = 0;      // for Mode::Delay
    };

    SourceServer(QString root, QSslConfiguration matching, QSslConfiguration other);

    // Ports 0 pick free ones. Returns an error text, empty on success.
    QString listen(quint16 httpsPort, quint16 controlPort);
    quint16 httpsPort() const { return m_https.serverPort(); }
    quint16 controlPort() const { return m_control.serverPort(); }

private:
    struct Request
    {
        QByteArray method;
        QByteArray path;  // as sent, percent-encoded
        QByteArray query; // as sent, without '?'
    };

    void accept(QTcpServer &server, void (SourceServer::*handler)(QTcpSocket *, const Request &));
    void serveFile(QTcpSocket *socket, const Request &request);
    // The answer for a request of the decoded path, as the behaviour says.
    void answer(QTcpSocket *socket, const Request &request, const QString &path, const Behaviour &behaviour);
    void serveControl(QTcpSocket *socket, const Request &request);
    void useOtherCertificate(bool other);

    // The canonical path of what a decoded path names under the root, or
    // empty when it names nothing there.
    QString underRoot(const QString &path) const;
    // The file for a decoded path, or empty when there is none under the root.
    QString fileFor(const QString &path) const;
    bool isFolder(const QString &path) const;
    // The answer file in a folder for the citycode of a query (as sent), or
    // empty when there is none.
    QString answerFor(const QString &folder, const QByteArray &query) const;

    QString m_root;
    QSslConfiguration m_matching;
    QSslConfiguration m_other;
    QSslServer m_https;
    QTcpServer m_control;
    QHash<QString, Behaviour> m_behaviour; // by decoded path
    QHash<QString, QByteArray> m_type;     // Content-Type by decoded path, instead of the suffix's
    QHash<QString, int> m_count;
    QHash<QString, QByteArray> m_lastQuery;
};
