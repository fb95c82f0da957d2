#pragma once

// A local HTTPS server on 127.0.0.1 that stands in for the team chats the
// report is posted to. Each chat is registered under a name and answers
// at the path its kind documents: it checks the request's shape and size
// as the chat does, verifies the DingTalk and Feishu signatures, answers
// as the chat answers (also with each documented refusal, a 429 with its
// wait, a 202 without body, a stall), and records every request. Pictures
// too: WeCom's image message (Base64 with its MD5, 2 MB at most), Telegram's
// sendPhoto and a Discord message with a file, both as multipart forms.
//
// The server's data are guarded, so a test may register chats, choose
// answers and read what was received from any thread while the server
// runs on its own (ChatServerThread).

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSslConfiguration>
#include <QSslServer>
#include <QString>
#include <QThread>
#include <QUrl>

#include <memory>
#include <optional>

class QTcpSocket;

class ChatServer
{
public:
    enum class Kind { WeCom, DingTalk, Feishu, Slack, Teams, Discord, Telegram, Webhook };

    enum class Answer {
        Normal,      // as the chat answers a request it takes (or refuses, when the request is wrong)
        Refuse,      // the chat's documented refusal (a wrong key or token, a removed robot, ...)
        RateLimited, // 429 (or the chat's own "too many" code) with the wait it documents
        ServerError, // 503
        Accepted202, // 202 with an empty body
        Stall,       // never answers
        Redirect,    // 307 to another path of this server
        EchoKey,     // a refusal whose text quotes the chat's key, as some chats' hints do
    };

    struct Received
    {
        QByteArray method;
        QByteArray path;  // as sent
        QByteArray query; // as sent, without '?'
        QByteArray contentType;
        QByteArray body;
        int status = 0;  // what the server answered (0: nothing, a stall)
        QString problem; // why the request was refused; empty when it was taken
        QDateTime at;
    };

    // One field of a multipart/form-data body.
    struct FormPart
    {
        QByteArray name;
        QByteArray filename; // empty: a text field
        QByteArray type;
        QByteArray data;
    };
    // The fields of a multipart/form-data body, read strictly (the boundary
    // of the Content-Type, CRLF line ends, a closing delimiter); nothing
    // when it is not one.
    static std::optional<QList<FormPart>> formParts(const QByteArray &contentType, const QByteArray &body);

    explicit ChatServer(QSslConfiguration tls);
    ~ChatServer();

    // On 127.0.0.1; port 0 picks a free one. An error text, empty on success.
    QString listen(quint16 port = 0);
    quint16 port() const { return m_port; }

    // Registers a chat and returns the address a channel posts to:
    //   WeCom     /<name>/cgi-bin/webhook/send?key=<key>
    //   DingTalk  /<name>/robot/send?access_token=<token>
    //   Feishu    /<name>/open-apis/bot/v2/hook/<token>
    //   Slack     /<name>/services/T000/B000/<token>
    //   Teams     /<name>/workflows/<token>/triggers/manual/paths/invoke
    //   Discord   /<name>/api/webhooks/1234/<token>
    //   Telegram  /<name>/bot<token>/sendMessage
    //   Webhook   /<name>/hook/<token>
    // secret: DingTalk and Feishu check signatures with it; chatId: what
    // Telegram takes as chat_id.
    QUrl addChat(const QString &name, Kind kind, const QString &secret = {}, const QString &chatId = {});
    // The key or token in the chat's address.
    QString token(const QString &name) const;

    // The next `times` requests to the chat are answered so, then normally.
    // retryAfter: the wait a rate-limited answer names, in seconds.
    void answerNext(const QString &name, Answer answer, int times = 1, double retryAfter = 1);
    // Every answer of the chat waits this long first.
    void setDelay(const QString &name, int ms);

    QList<Received> received(const QString &name) const;
    // Forgets chats, answers and what was received.
    void reset();

    static QString kindName(Kind kind);

private:
    struct Chat;
    struct Verdict;
    void serve(QTcpSocket *socket, const QByteArray &head, const QByteArray &body);
    Verdict judge(const Chat &chat, const Received &request) const;

    QSslServer m_server;
    quint16 m_port = 0;
    mutable QMutex m_mutex; // guards what follows
    QHash<QString, std::shared_ptr<Chat>> m_chats;
};

// The server on a thread of its own, with the build's test certificate for
// 127.0.0.1; it stops with the object.
class ChatServerThread
{
public:
    // certFolder: server.pem and server.key (the build's test CA folder).
    explicit ChatServerThread(const QString &certFolder);
    ~ChatServerThread();

    bool started() const { return m_error.isEmpty() && m_server; }
    QString error() const { return m_error; }
    ChatServer &server() { return *m_server; }

private:
    QThread m_thread;
    QObject m_context;              // on m_thread
    ChatServer *m_server = nullptr; // lives on m_thread
    QString m_error;
};
