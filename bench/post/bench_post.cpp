// Posting the morning, `morvane --post --again`, to three chats of our
// chat server (WeCom, DingTalk signed, Telegram; each answers after a
// delay, as a real chat does), with the demo sources on the local sources
// server and a data folder that has seen one run. Beside it, run in turn in
// the same rounds (each round starts with another; medians):
//   - a shell pipeline doing the same work with common tools: curl the news
//     page and the weather answer, mdb-export | grep the city's code,
//     mdb-export | shuf -n1 a saying, then curl POST the very bodies our
//     first run posted, to the same addresses, all three at once;
//   - `morvane --post --again` to each chat alone: three chats at once
//     should take about the slowest one's time.
// Prints a table.
//
//   bench_post MORVANE SOURCESERVER DEMO_ROOT [RUNS] [CHAT_DELAY_MS]

#include "chat_server.h"
#include "child_run.h"
#include "median.h"
#include "sources_server.h"
#include "table_row.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <array>
#include <chrono>
#include <vector>

namespace {

QTextStream out(stdout);

// The pipeline: $1 the data folder, $2 the CA file, $3 the news host, $4 the
// weather host, $5 the weather key, $6 the folder of the bodies (N.json) and
// addresses (N.url) to post.
const char 管道[] = R"sh(set -e
cd "$1"
city=$(head -n 1 城市.txt | tr -d '\r')
news=$(curl -sS --cacert "$2" "https://$3/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html")
code=$(mdb-export 城市代码.mdb 城市代码表 | grep "^\"$city\"," | cut -d , -f 2 | tr -d '"')
weather=$(curl -sS --cacert "$2" "https://$4/jisuapi/weather?city=&cityid=&citycode=$code&appkey=$5")
saying=$(mdb-export 名言警句.mdb 名言表 | shuf -n 1)
printf '%s\n%s\n%s\n' "$news" "$weather" "$saying" > pipeline.txt
for body in "$6"/*.json; do
    curl -sS --fail --cacert "$2" -H 'Content-Type: application/json; charset=utf-8' \
        --data-binary "@$body" "$(cat "${body%.json}.url")" > "${body%.json}.answer" &
done
wait
)sh";

struct 程序
{
    QByteArray 路径;
    QList<QByteArray> 参数;
    std::vector<double> 毫秒;

    void 运行()
    {
        // Its lines, one per chat, would only clutter the table.
        const 子进程结果 run = 运行子进程(路径, 参数, false, true);
        毫秒.push_back(std::chrono::duration<double, std::milli>(run.结束 - run.开始).count());
    }
};

QString 数(double v)
{
    return QString::number(v, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        out << "usage: bench_post MORVANE SOURCESERVER DEMO_ROOT [RUNS] [CHAT_DELAY_MS]\n";
        return 64;
    }
    const int runs = args.size() > 4 ? args[4].toInt() : 10;
    const int delay = args.size() > 5 ? args[5].toInt() : 150;

    QTemporaryDir home;
    const QString data = home.path() + QStringLiteral("/share/Tovrik/Morvane");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/share")).toLocal8Bit());
    const QString settingsFile = data + QStringLiteral("/设置.ini");
    QDir().mkpath(data);
    const QString sources = home.path() + QStringLiteral("/sources");
    复制文件夹(QDir(args[3]).absolutePath(), sources);
    来源服务器进程 server(args[2], sources, settingsFile);

    ChatServerThread chatThread(QStringLiteral(MORVANE_TESTCA_DIR));
    if (!chatThread.started())
        qFatal("the chat server did not start: %s", qPrintable(chatThread.error()));
    ChatServer &chats = chatThread.server();
    const std::array<std::pair<QString, ChatServer::Kind>, 3> kinds{
        std::pair{QStringLiteral("a"), ChatServer::Kind::WeCom},
        std::pair{QStringLiteral("b"), ChatServer::Kind::DingTalk},
        std::pair{QStringLiteral("c"), ChatServer::Kind::Telegram}};
    {
        QSettings ini(settingsFile, QSettings::IniFormat);
        for (const auto &[name, kind] : kinds) {
            const QString secret = kind == ChatServer::Kind::DingTalk ? QStringLiteral("SECbench-secret") : QString();
            const QUrl url = chats.addChat(name, kind, secret, QStringLiteral("-100"));
            chats.setDelay(name, delay);
            ini.beginGroup(QStringLiteral("chat.") + name);
            ini.setValue(QStringLiteral("type"), ChatServer::kindName(kind));
            ini.setValue(QStringLiteral("url"), url.toString(QUrl::FullyEncoded));
            if (!secret.isEmpty())
                ini.setValue(QStringLiteral("secret"), secret);
            if (kind == ChatServer::Kind::Telegram)
                ini.setValue(QStringLiteral("chat_id"), QStringLiteral("-100"));
            ini.endGroup();
        }
    }
    const QSettings settings(settingsFile, QSettings::IniFormat);

    const QByteArray morvane = args[1].toLocal8Bit();
    程序 all{morvane, {"--post", "--again"}, {}};
    // The first run downloads the databases, writes the city file and
    // keeps their checks; what it posts is what the pipeline posts.
    all.运行();
    const QString bodies = home.path() + QStringLiteral("/bodies");
    QDir().mkpath(bodies);
    for (const auto &[name, kind] : kinds) {
        const auto received = chats.received(name);
        if (received.size() != 1 || !received[0].problem.isEmpty())
            qFatal("the first run did not post to %s", qPrintable(name));
        QFile body(bodies + u'/' + name + QStringLiteral(".json"));
        QFile url(bodies + u'/' + name + QStringLiteral(".url"));
        if (!body.open(QIODevice::WriteOnly) || !url.open(QIODevice::WriteOnly))
            qFatal("cannot write the bodies");
        body.write(received[0].body);
        url.write("https://127.0.0.1:" + QByteArray::number(chats.port()) + received[0].path
                  + (received[0].query.isEmpty() ? QByteArray() : '?' + received[0].query));
    }
    程序 pipeline{"/bin/sh",
                  {"-c", 管道, "sh", data.toLocal8Bit(), settings.value(QStringLiteral("ca_file")).toByteArray(),
                   settings.value(QStringLiteral("news_host")).toByteArray(),
                   settings.value(QStringLiteral("weather_host")).toByteArray(),
                   "b8f2c61d07a94e3f5c2d8a1b96e0f47c", // the default weather_appkey, as ours sends
                   bodies.toLocal8Bit()},
                  {}};
    pipeline.运行();
    for (const auto &[name, kind] : kinds) {
        const auto received = chats.received(name);
        if (received.size() != 2 || received[1].body != received[0].body || !received[1].problem.isEmpty())
            qFatal("the pipeline did not post to %s as ours did", qPrintable(name));
    }
    std::array<程序, 3> alone{程序{morvane, {"--post", "--again", "a"}, {}},
                              程序{morvane, {"--post", "--again", "b"}, {}},
                              程序{morvane, {"--post", "--again", "c"}, {}}};

    all.毫秒.clear();
    pipeline.毫秒.clear();
    std::array<程序 *, 5> programs{&all, &pipeline, &alone[0], &alone[1], &alone[2]};
    for (int i = 0; i < runs; ++i)
        for (size_t k = 0; k < programs.size(); ++k)
            programs[(size_t(i) + k) % programs.size()]->运行();

    const double ours = 中位(all.毫秒);
    const double theirs = 中位(pipeline.毫秒);
    double slowest = 0;
    QString slowestName;
    out << "posting to three chats (each answers after " << delay << " ms), median of " << runs << " rounds (ms)\n";
    out << "  --post, all three      " << 数(ours) << '\n';
    out << "  pipeline               " << 数(theirs) << '\n';
    for (size_t i = 0; i < alone.size(); ++i) {
        const double m = 中位(alone[i].毫秒);
        out << "  --post " << kinds[i].first << " alone (" << ChatServer::kindName(kinds[i].second) << ")"
            << QString(12 - ChatServer::kindName(kinds[i].second).size(), u' ') << 数(m) << '\n';
        if (m > slowest) {
            slowest = m;
            slowestName = kinds[i].first;
        }
    }
    out.flush();

    表格行(QStringLiteral("`--post` to three chats (WeCom, DingTalk signed, Telegram; each answers in %1 ms), "
                          "median of %2")
               .arg(delay)
               .arg(runs),
           ours, theirs, QStringLiteral("ms"),
           QStringLiteral("shell pipeline: curl the news page and the weather, mdb-export | grep the city code, "
                          "mdb-export | shuf -n1 the saying, then curl POST the same three bodies at once"),
           QStringLiteral("≤ 1.0×"));
    表格行(QStringLiteral("`--post` to three chats at once, median of %1").arg(runs), ours, slowest,
           QStringLiteral("ms"), QStringLiteral("`--post` to the slowest chat alone (%1)").arg(slowestName),
           QStringLiteral("≤ 1.2×"));
    return 0;
}
