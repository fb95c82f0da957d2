// morvane_chatserver: the local stand-in for the team chats, to try a
// channel out by hand. Every chat named on the command line is served on
// 127.0.0.1; what each receives is printed as it comes.
//
//   morvane_chatserver [--port N] [--certs <folder>] NAME=KIND[:SECRET] ...
//
// KIND: wecom, dingtalk, feishu, slack, teams, discord, telegram (chat_id
// "42"), webhook. It prints each chat's address, to put into 设置.ini as
// url= with ca_file= the test CA (ca.pem of the certs folder).

#include "chat_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local HTTPS stand-in for team chats"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("HTTPS port, 0 for a free one."), QStringLiteral("n"),
                      QStringLiteral("0")});
    parser.addOption({QStringLiteral("certs"), QStringLiteral("Folder with server.pem and server.key."),
                      QStringLiteral("folder"), QStringLiteral(MORVANE_TESTCA_DIR)});
    parser.addPositionalArgument(QStringLiteral("chat"), QStringLiteral("NAME=KIND[:SECRET]"));
    parser.process(app);

    ChatServerThread running(parser.value(QStringLiteral("certs")));
    if (!running.started()) {
        std::fprintf(stderr, "morvane_chatserver: %s\n", qPrintable(running.error()));
        return 1;
    }
    ChatServer &server = running.server();
    const QList<ChatServer::Kind> kinds{ChatServer::Kind::WeCom,    ChatServer::Kind::DingTalk,
                                        ChatServer::Kind::Feishu,   ChatServer::Kind::Slack,
                                        ChatServer::Kind::Teams,    ChatServer::Kind::Discord,
                                        ChatServer::Kind::Telegram, ChatServer::Kind::Webhook};
    QStringList names;
    for (const QString &chat : parser.positionalArguments()) {
        const QString name = chat.section(u'=', 0, 0);
        const QString kindName = chat.section(u'=', 1).section(u':', 0, 0);
        const QString secret = chat.section(u'=', 1).section(u':', 1);
        const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                       [&](ChatServer::Kind k) { return ChatServer::kindName(k) == kindName; });
        if (name.isEmpty() || kind == kinds.end()) {
            std::fprintf(stderr, "morvane_chatserver: not NAME=KIND[:SECRET]: %s\n", qPrintable(chat));
            return 2;
        }
        const QUrl url = server.addChat(name, *kind, secret, QStringLiteral("42"));
        std::printf("%s %s\n", qPrintable(name), qPrintable(url.toString(QUrl::FullyEncoded)));
        names << name;
    }
    std::printf("ready https=%u\n", unsigned(server.port()));
    std::fflush(stdout);

    // What came in, printed once a second.
    QHash<QString, qsizetype> shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (const QString &name : std::as_const(names)) {
            const auto received = server.received(name);
            for (qsizetype i = shown.value(name); i < received.size(); ++i)
                std::printf("%s %d %s%s\n%s\n", qPrintable(name), received[i].status,
                            received[i].problem.isEmpty() ? "taken" : "refused: ", qPrintable(received[i].problem),
                            received[i].body.constData());
            shown[name] = received.size();
        }
        std::fflush(stdout);
    });
    poll.start(1000);
    return app.exec();
}
