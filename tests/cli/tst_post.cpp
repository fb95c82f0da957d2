// Posting from the command line and its schedule: runs of the real program
// against the local sources server and our chat server (in this process),
// and --schedule with a stand-in for systemctl on PATH (the session's own
// systemd is never asked).

#include "chat_server.h"
#include "source_server.h"
#include "testenv.h"

#include "platform/settings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using Kind = ChatServer::Kind;
using Answer = ChatServer::Answer;
using 测试::运行结果;

// Lets the data functions store ChatServer::Kind in a column and lets QFETCH read it back;
// QTest::addColumn<Kind> needs the type known to the meta-type system.
Q_DECLARE_METATYPE(ChatServer::Kind)

namespace {

// The demo's first headline and its link (tests/fixtures/news_usual.html).
const QString 首条标题 = QStringLiteral("市图书馆夜间开放延长至晚十点，周末增设亲子阅读专场");
const QString 首条链接 = QStringLiteral("https://demo.invalid/news/2025/03/demo0001news.html");

// Copies the test process's environment without QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY, so
// the program under test finds no display to open. Every run in this file starts from this
// environment, including runs that then replace PATH.
QProcessEnvironment 调度环境()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QProcessEnvironment::remove does nothing for a name that is not set, so this works whether
    // or not the test runs under a display.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// Runs the program whose path is built in as MORVANE_PROGRAM. A default argument is evaluated at
// each call, so every run without an explicit environment gets a fresh copy from 调度环境().
运行结果 运行(const QStringList &参数, const QProcessEnvironment &环境 = 调度环境())
{
    return 测试::运行程序(QStringLiteral(MORVANE_PROGRAM), 参数, {}, 环境, 60000);
}

using 测试::写入群;
using 测试::字段;

// Splits on newlines and drops empty parts, so a trailing newline adds no empty entry: "ops:
// 已发送\nteam: 已发送\n" gives two lines. Lines are not trimmed.
QStringList 行(const QByteArray &输出)
{
    return QString::fromUtf8(输出).split(u'\n', Qt::SkipEmptyParts);
}

// A folder with an executable script "systemctl" that notes each call's
// arguments, one line per call, in 记录; 脚本 is the rest of its body.
QString 假systemctl(const QString &目录, const QString &记录, const QByteArray &脚本 = {})
{
    // The script appends "$*", all arguments joined by single spaces, to the log. A call
    // "systemctl --user daemon-reload" therefore adds the line "--user daemon-reload". 脚本 runs
    // before the final "exit 0", so a script that exits earlier decides the exit code.
    const QString path = 目录 + QStringLiteral("/systemctl");
    测试::写入(path, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + 记录.toUtf8() + "'\n" + 脚本 + "exit 0\n");
    // Without the owner's execute bit, the program could not run the script when it looks up
    // systemctl on PATH.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Returns the folder rather than the script, so callers can use it directly as the PATH value.
    return 目录;
}

} // namespace

// The two servers are started once for the whole case. init() empties their records, the data
// folder, the systemd config folder and the temporary folder before each test function, so no
// posting record or unit file carries over from one test to the next.
class PostTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<测试::来源服务器> m_sources;
    // m_chats->server() is the ChatServer that records what each chat received and can be told how
    // to answer the next request.
    std::unique_ptr<ChatServerThread> m_chats;
    // Replaced in each init(); the previous QTemporaryDir is destroyed, which by default removes
    // its folder and the scripts and logs written there.
    std::unique_ptr<QTemporaryDir> m_dir;

    ChatServer &chats() { return m_chats->server(); }

    // Registers a chat on the server and its channel in 设置.ini.
    QUrl 加群(const QString &名称, Kind 类, const QString &密钥 = {}, const QString &形式 = {})
    {
        // The same chat id "-1001234" is given to the server and, for Telegram, written as
        // chat_id. This keeps the settings the program reads consistent with what the server was
        // told.
        const QUrl url = chats().addChat(名称, 类, 密钥, QStringLiteral("-1001234"));
        // FullyEncoded keeps any reserved or non-ASCII characters of the server's URL
        // percent-encoded when stored as text. "type" and "url" are always written; for example, a
        // WeCom chat with no secret and no form gets just these two keys.
        QList<std::pair<QString, QString>> keys{{QStringLiteral("type"), ChatServer::kindName(类)},
                                                {QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}};
        if (!密钥.isEmpty())
            keys.append({QStringLiteral("secret"), 密钥});
        if (类 == Kind::Telegram)
            keys.append({QStringLiteral("chat_id"), QStringLiteral("-1001234")});
        if (!形式.isEmpty())
            keys.append({QStringLiteral("form"), 形式});
        写入群(名称, keys);
        return url;
    }
    // Counts the requests the chat server recorded for this chat. Tests use it to prove that a run
    // posted nothing (0) or posted exactly once (1).
    int 次数(const QString &名称) const { return m_chats->server().received(名称).size(); }

private slots:
    void initTestCase()
    {
        // The sources server serves the demo data from 常见形状演示目录. If it fails to start, QVERIFY2
        // fails the whole case with its error text.
        m_sources = std::make_unique<测试::来源服务器>(测试::常见形状演示目录());
        QVERIFY2(m_sources->已启动(), qPrintable(m_sources->错误()));
        // The chat server is given the folder that holds the sources server's CA file.
        m_chats = std::make_unique<ChatServerThread>(QFileInfo(测试::来源服务器::CA文件()).path());
        QVERIFY2(m_chats->started(), qPrintable(m_chats->error()));
    }

    void init()
    {
        // Clearing the data folder first removes the record of today's posts. Without it, a chat
        // posted to in one test would be reported as already posted in the next.
        测试::清空数据文件夹();
        m_sources->重置();
        m_sources->写入设置();
        chats().reset();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Removes any systemd units an earlier schedule test wrote. arguments() and
        // noSystemdUserInstance() check that this folder does not exist after their run.
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).removeRecursively();
    }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said"); // in the one line on stderr

        // Each row is a command line the program must reject. "said" only needs to appear
        // somewhere in the stderr line, after the "morvane: " prefix.
        QTest::newRow("--again without --post") << QStringList{"--again"} << "'--again' only goes with '--post'";
        QTest::newRow("--weekdays without --schedule")
            << QStringList{"--post", "--weekdays"} << "'--weekdays' only goes with '--schedule'";
        QTest::newRow("--out with --post")
            << QStringList{"--post", "--out", "r.txt"} << "'--out' does not go with '--post'";
        QTest::newRow("--report and --post") << QStringList{"--report", "plain", "--post"} << "go one at a time";
        QTest::newRow("--schedule and --unschedule")
            << QStringList{"--schedule", "07:30", "--unschedule"} << "go one at a time";
        QTest::newRow("names without --post")
            << QStringList{"--report", "plain", "team"} << "Unexpected argument 'team'";
        QTest::newRow("--schedule without a time") << QStringList{"--schedule"} << "Missing value after '--schedule'";
        QTest::newRow("an hour past 23") << QStringList{"--schedule", "24:00"} << "HH:MM";
        QTest::newRow("minutes past 59") << QStringList{"--schedule", "07:60"} << "HH:MM";
        QTest::newRow("no minutes") << QStringList{"--schedule", "7"} << "HH:MM";
        QTest::newRow("seconds") << QStringList{"--schedule", "07:30:00"} << "HH:MM";
        QTest::newRow("--strict with --schedule")
            << QStringList{"--schedule", "07:30", "--strict"} << "do not go with '--schedule'";
        QTest::newRow("--city with --unschedule")
            << QStringList{"--unschedule", "--city", "北京"} << "do not go with '--unschedule'";
        QTest::newRow("empty city with --post") << QStringList{"--post", "--city", ""} << "'--city' needs a city name";
    }
    // A wrong command line asks nothing and posts nothing.
    void arguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        // A valid chat is set up, so a count of zero afterwards shows that the command line alone
        // stopped the posting, not a lack of chats.
        加群(QStringLiteral("team"), Kind::WeCom);
        const 运行结果 r = 运行(args);
        // Exit code 2 marks a wrong command line. The three checks after the stderr check cover
        // each kind of side effect: no post, no weather request, and no systemd folder created by
        // a rejected --schedule.
        QCOMPARE(r.退出码, 2);
        QCOMPARE(r.错误行().size(), 1);
        QVERIFY2(r.错误行()[0].startsWith(u"morvane: ") && r.错误行()[0].contains(said), r.错误.constData());
        QCOMPARE(次数(QStringLiteral("team")), 0);
        QCOMPARE(m_sources->次数(QStringLiteral("/jisuapi/weather")), 0);
        QVERIFY(!QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/systemd")).exists());
    }

    // --help names every option of the posting and the exit code 4.
    void helpNamesThePosting()
    {
        const 运行结果 r = 运行({QStringLiteral("--help")});
        QCOMPARE(r.退出码, 0);
        const QString help = QString::fromUtf8(r.输出);
        // Each option is matched with its trailing space (or the bracketed placeholder), so
        // "--post " does not pass merely because a longer word starting with "--post" appears.
        for (const char *option :
             {"--post ", "--again ", "--strict ", "--schedule <HH:MM> ", "--weekdays ", "--unschedule ", "[NAME...]"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
        QVERIFY2(help.contains(QStringLiteral("4 with --post")), qPrintable(help));
    }

    void eachKindPostsTheMorning_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("field");    // path of the message text in the body
        QTest::addColumn<QString>("headline"); // the first headline with its link there

        // The first headline is numbered "1:" and linked. For wecom the expected text is "1:[" +
        // 首条标题 + "](" + 首条链接 + ")". Each kind below has its own link syntax, and field gives where
        // that text sits in the body.
        const QString md = QStringLiteral("1:[%1](%2)").arg(首条标题, 首条链接);
        QTest::newRow("wecom") << Kind::WeCom << ""
                               << "markdown/content" << md;
        QTest::newRow("dingtalk, signed") << Kind::DingTalk << "SECdingtalk-secret"
                                          << "markdown/text" << md;
        QTest::newRow("feishu, signed")
            << Kind::Feishu << "feishu-secret"
            << "content/post/zh_cn/content"
            << QStringLiteral("{\"href\":\"%1\",\"tag\":\"a\",\"text\":\"%2\"}").arg(首条链接, 首条标题);
        QTest::newRow("slack") << Kind::Slack << ""
                               << "text" << QStringLiteral("1:<%1|%2>").arg(首条链接, 首条标题);
        QTest::newRow("teams") << Kind::Teams << ""
                               << "attachments/0/content/body" << md;
        QTest::newRow("discord") << Kind::Discord << ""
                                 << "content" << QStringLiteral("1:[%1](<%2>)").arg(首条标题, 首条链接);
        QTest::newRow("telegram") << Kind::Telegram << ""
                                  << "text" << QStringLiteral("1:<a href=\"%1\">%2</a>").arg(首条链接, 首条标题);
        QTest::newRow("webhook") << Kind::Webhook << ""
                                 << "markdown" << md;
    }
    // Each kind of chat gets the demo morning with its links, within the
    // chat's limits (the server refuses what is not), signed where the chat
    // checks a signature.
    void eachKindPostsTheMorning()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, secret);
        QFETCH(QString, field);
        QFETCH(QString, headline);

        // Only the signed kinds (dingtalk, feishu) get a secret; an empty one writes no "secret"
        // key.
        加群(QStringLiteral("team"), kind, secret);
        const 运行结果 r = 运行({QStringLiteral("--post")});
        QCOMPARE(r.退出码, 0);
        QVERIFY2(r.错误.isEmpty(), r.错误.constData());
        // Exactly one stdout line, and no stderr: a clean post prints only the chat name and its
        // status.
        QCOMPARE(行(r.输出), QStringList{QStringLiteral("team: 已发送")});
        const auto received = chats().received(QStringLiteral("team"));
        QCOMPARE(received.size(), 1);
        // An empty problem means the chat server found nothing to object to in the request, such
        // as its size or a signature.
        QVERIFY2(received[0].problem.isEmpty(), qPrintable(received[0].problem));
        const QString text = 字段(received[0].body, field);
        QVERIFY2(text.contains(headline), qPrintable(text));
        // 龙岗 is searched in the whole body, not only in the message field.
        QVERIFY2(QString::fromUtf8(received[0].body).contains(QStringLiteral("龙岗")), received[0].body.constData());
    }

    // A chat that takes the report as a picture (form=card) gets the card
    // the window library paints, also with no display; a chat beside it
    // gets its text as ever.
    void cardChannelGetsThePicture()
    {
        加群(QStringLiteral("team"), Kind::WeCom, {}, QStringLiteral("card"));
        加群(QStringLiteral("ops"), Kind::Slack);
        QProcessEnvironment env = 调度环境();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Both chats are posted to in one run. The WeCom chat set to form=card and the Slack chat
        // beside it each get their own format.
        const 运行结果 r = 运行({QStringLiteral("--post")}, env);
        QCOMPARE(r.退出码, 0);
        QVERIFY2(r.错误.isEmpty(), r.错误.constData());
        // ops is printed before team, even though team was added first.
        QCOMPARE(行(r.输出), (QStringList{QStringLiteral("ops: 已发送"), QStringLiteral("team: 已发送")}));
        const auto received = chats().received(QStringLiteral("team"));
        QCOMPARE(received.size(), 1);
        QVERIFY2(received[0].problem.isEmpty(), qPrintable(received[0].problem));
        // The image body is large, so only its first 200 bytes are shown if the check fails.
        QVERIFY2(received[0].body.contains("\"msgtype\":\"image\""), received[0].body.left(200).constData());
        QCOMPARE(chats().received(QStringLiteral("ops")).size(), 1);
    }

    // A daily posting run twice posts once; --again posts again; a chat
    // named posts to that one only.
    void secondRunOfTheDayPostsNothing()
    {
        加群(QStringLiteral("team"), Kind::WeCom);
        加群(QStringLiteral("ops"), Kind::Slack);
        const 运行结果 first = 运行({QStringLiteral("--post")});
        QCOMPARE(first.退出码, 0);
        QCOMPARE(行(first.输出), (QStringList{"ops: 已发送", "team: 已发送"}));

        // The second run of the day still exits 0. Skipping a chat already posted to today is not
        // a failure, and each skip is one stderr line, with nothing on stdout.
        const 运行结果 second = 运行({QStringLiteral("--post")});
        QCOMPARE(second.退出码, 0);
        QVERIFY(second.输出.isEmpty());
        QCOMPARE(second.错误行(),
                 (QStringList{"morvane: ops: 今天已发送过，未再发送", "morvane: team: 今天已发送过，未再发送"}));
        QCOMPARE(次数(QStringLiteral("team")), 1);
        QCOMPARE(次数(QStringLiteral("ops")), 1);

        // --again with the name team posts to team only. ops keeps its single post from the first
        // run.
        const 运行结果 again = 运行({QStringLiteral("--post"), QStringLiteral("--again"), QStringLiteral("team")});
        QCOMPARE(again.退出码, 0);
        QVERIFY2(again.错误.isEmpty(), again.错误.constData());
        QCOMPARE(行(again.输出), QStringList{"team: 已发送"});
        QCOMPARE(次数(QStringLiteral("team")), 2);
        QCOMPARE(次数(QStringLiteral("ops")), 1);
    }

    // Two posting runs at once never both post to a chat.
    void twoRunsAtOnce()
    {
        加群(QStringLiteral("team"), Kind::WeCom);
        加群(QStringLiteral("ops"), Kind::Feishu);
        // An 800 ms delay on both chats keeps the first process's posts in flight while the second
        // starts, so the two runs overlap.
        chats().setDelay(QStringLiteral("team"), 800);
        chats().setDelay(QStringLiteral("ops"), 800);
        QProcess first, second;
        for (QProcess *p : {&first, &second}) {
            p->setProcessEnvironment(调度环境());
            p->start(QStringLiteral(MORVANE_PROGRAM), {QStringLiteral("--post")});
        }
        QStringList out, err;
        for (QProcess *p : {&first, &second}) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
            out << 行(p->readAllStandardOutput());
            err << 行(p->readAllStandardError());
        }
        // Across both processes each chat got exactly one post, whichever process sent it.
        QCOMPARE(次数(QStringLiteral("team")), 1);
        QCOMPARE(次数(QStringLiteral("ops")), 1);
        // Which process posts which chat is not fixed, so the combined stdout is sorted before
        // comparing. One process may post both chats or each may post one.
        out.sort();
        QCOMPARE(out, (QStringList{"ops: 已发送", "team: 已发送"}));
        // Exactly one skip line per chat, in whichever process lost. The loser either saw the
        // other run still sending or found today's record it left.
        QCOMPARE(err.size(), 2);
        for (const QString &line : std::as_const(err))
            QVERIFY2(line.endsWith(QStringLiteral("另一次发送正在进行，未再发送"))
                         || line.endsWith(QStringLiteral("今天已发送过，未再发送")),
                     qPrintable(line));
    }

    // One chat refusing stops no other: it is named with the chat's answer,
    // and the run ends with 4.
    void failingChannelIsNamed()
    {
        加群(QStringLiteral("a"), Kind::WeCom);
        加群(QStringLiteral("b"), Kind::DingTalk);
        加群(QStringLiteral("c"), Kind::Telegram);
        // The refusal applies only to b's next request. That is why b succeeds in the second run
        // below.
        chats().answerNext(QStringLiteral("b"), Answer::Refuse);
        // d is written straight into the settings with a type but no url, so it is invalid without
        // reaching the server.
        写入群(QStringLiteral("d"), {{QStringLiteral("type"), QStringLiteral("wecom")}});
        const 运行结果 r = 运行({QStringLiteral("--post")});
        // Exit code 4 marks a run where some chat was not posted. a and c still got the morning,
        // as the stdout lines and the loop below show.
        QCOMPARE(r.退出码, 4);
        QCOMPARE(行(r.输出), (QStringList{"a: 已发送", "c: 已发送"}));
        QCOMPARE(r.错误行(), (QStringList{"morvane: b: 发送失败：errcode 310000 keywords not in content",
                                          "morvane: d: 群设置无效：缺少 url"}));
        for (const QString &name : {QStringLiteral("a"), QStringLiteral("c")})
            QVERIFY(chats().received(name).value(0).body.contains(首条标题.toUtf8()));

        // The next run posts to the one that failed only.
        const 运行结果 next = 运行({QStringLiteral("--post"), QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(next.退出码, 0);
        QCOMPARE(行(next.输出), QStringList{"b: 已发送"});
        // a is skipped as already posted, and the run still exits 0, because the only chat left to
        // post, b, succeeded.
        QCOMPARE(next.错误行(), QStringList{"morvane: a: 今天已发送过，未再发送"});
    }

    void chatsToPostTo_data()
    {
        QTest::addColumn<QStringList>("chats"); // name=enabled; empty: no [chat.*]
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // stderr
        QTest::addColumn<QStringList>("posted");

        // The expected stderr is only a prefix: the message goes on after "to " with the settings
        // file's location.
        QTest::newRow("no chat in the settings") << QStringList{} << QStringList{"--post"} << 1
                                                 << "morvane: not posted: no chat to post to: add a section "
                                                    "[chat.NAME] to "
                                                 << QStringList{};
        QTest::newRow("every chat disabled") << QStringList{"team=false"} << QStringList{"--post"} << 1
                                             << "morvane: not posted: no chat to post to" << QStringList{};
        QTest::newRow("a disabled chat named is posted to")
            << QStringList{"team=false", "ops=true"} << QStringList{"--post", "team"} << 0 << "" << QStringList{"team"};
        QTest::newRow("only the enabled ones")
            << QStringList{"team=false", "ops=true"} << QStringList{"--post"} << 0 << "" << QStringList{"ops"};
        QTest::newRow("a name not in the settings")
            << QStringList{"ops=true"} << QStringList{"--post", "ops", "nosuch"} << 4
            << "morvane: nosuch: 群设置无效：设置中没有 [chat.nosuch]" << QStringList{"ops"};
    }
    void chatsToPostTo()
    {
        QFETCH(QStringList, chats);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QStringList, posted);

        for (const QString &chat : std::as_const(chats)) {
            // "team=false" splits into the name "team" and, with section(u'=', 1), everything
            // after the first '=', here "false".
            const QString name = chat.section(u'=', 0, 0);
            加群(name, Kind::WeCom);
            // The QSettings object lives only for one iteration. It is destroyed, and so written
            // to the file, before the next chat is added and before the program reads the
            // settings.
            QSettings ini(平台::设置::文件路径(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("chat.%1/enabled").arg(name), chat.section(u'=', 1));
        }
        const 运行结果 r = 运行(args);
        QCOMPARE(r.退出码, exitCode);
        // An empty "said" means stderr must be empty; otherwise only the first stderr line is
        // checked, by prefix.
        if (said.isEmpty())
            QVERIFY2(r.错误.isEmpty(), r.错误.constData());
        else
            QVERIFY2(r.错误行().value(0).startsWith(said), r.错误.constData());
        for (const QString &chat : std::as_const(chats)) {
            const QString name = chat.section(u'=', 0, 0);
            // Every configured chat is checked, so a chat posted to when it should not be fails as
            // surely as one left out.
            QCOMPARE(次数(name), posted.contains(name) ? 1 : 0);
        }
        // With no chat, the sources are not asked.
        if (exitCode == 1)
            QCOMPARE(m_sources->次数(QStringLiteral("/jisuapi/weather")), 0);
    }

    void staleData_data()
    {
        QTest::addColumn<bool>("strict");
        QTest::addColumn<bool>("keptBefore"); // a good run kept the data before the sources went down

        QTest::newRow("posted with the age of the kept data") << false << true;
        QTest::newRow("posted, nothing kept") << false << false;
        // The --strict row always has kept data, so refusing to post there is not due to having
        // nothing to show.
        QTest::newRow("--strict: nothing posted") << true << true;
    }
    // Old data are posted with their age in the first line; with --strict
    // nothing is posted and the run ends with 3.
    void staleData()
    {
        QFETCH(bool, strict);
        QFETCH(bool, keptBefore);

        // A good --report run while the sources still answer leaves data from that run behind for
        // the posting run to fall back on.
        if (keptBefore)
            QCOMPARE(运行({QStringLiteral("--report"), QStringLiteral("plain"), QStringLiteral("--out"),
                           m_dir->filePath(QStringLiteral("r.txt"))})
                         .退出码,
                     0);
        加群(QStringLiteral("team"), Kind::WeCom);
        // Only the weather endpoint is set to 中途断开; the rest of the sources keep answering.
        m_sources->设置行为(QStringLiteral("/jisuapi/weather"), 测试::来源服务器::行为::中途断开);
        QStringList args{QStringLiteral("--post")};
        if (strict)
            args << QStringLiteral("--strict");
        const 运行结果 r = 运行(args);
        QCOMPARE(r.退出码, strict ? 3 : 0);
        // With or without --strict, the first stderr line warns that the weather request failed.
        QVERIFY2(r.错误行().value(0).startsWith(QStringLiteral("morvane: warning: 天气请求失败：连接中断")),
                 r.错误.constData());
        if (strict) {
            // The last stderr line says why nothing was posted. With kept data it names the
            // weather as coming from the last data, followed by their time.
            QVERIFY2(r.错误行().last().startsWith(QStringLiteral(
                         "morvane: not posted: --strict, and not complete and fresh: 天气来自上次数据（")),
                     qPrintable(r.错误行().last()));
            QCOMPARE(次数(QStringLiteral("team")), 0);
            QVERIFY(r.输出.isEmpty());
            return;
        }
        QCOMPARE(行(r.输出), QStringList{"team: 已发送"});
        const QString first =
            字段(chats().received(QStringLiteral("team")).value(0).body, QStringLiteral("markdown/content"))
                .section(u'\n', 0, 0);
        // The pattern is a non-space start, then " 早报（天气截至 " followed by a timestamp of the form
        // dd-dd dd:dd and a closing bracket. It is static, so it is compiled once for all rows.
        static const QRegularExpression dated(QStringLiteral("^\\S.* 早报（天气截至 \\d\\d-\\d\\d \\d\\d:\\d\\d）$"));
        if (keptBefore)
            QVERIFY2(dated.match(first).hasMatch(), qPrintable(first));
        else
            QVERIFY2(first.endsWith(QStringLiteral(" 早报（暂无天气）")), qPrintable(first));
    }

    // The chats' addresses and secrets are in no output and not in the
    // journal: a chat whose refusal quotes its key, one that cannot be
    // reached, and one whose settings are wrong.
    void secretsNeverInTheOutput()
    {
        const QString secret = QStringLiteral("SECsigning-secret-77");
        const QUrl url = 加群(QStringLiteral("echo"), Kind::DingTalk, secret);
        const QString token = chats().token(QStringLiteral("echo"));
        // EchoKey makes the chat's next answer quote its key, so the program must hide text that
        // arrives in an answer, not only text from the settings.
        chats().answerNext(QStringLiteral("echo"), Answer::EchoKey);
        QTcpServer probe;
        // Listening on LocalHost picks a free port. Closing the listener right after leaves a port
        // with nothing listening, so posting to "gone" has its connection refused.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        QUrl closed = chats().addChat(QStringLiteral("gone"), Kind::WeCom);
        const QString closedKey = chats().token(QStringLiteral("gone"));
        closed.setPort(probe.serverPort());
        probe.close();
        写入群(QStringLiteral("gone"), {{QStringLiteral("type"), QStringLiteral("wecom")},
                                        {QStringLiteral("url"), closed.toString(QUrl::FullyEncoded)}});
        // "bad" is written without the chat_id that 加群 always adds for Telegram, and its URL
        // carries TOKEN12345678 in the path.
        写入群(QStringLiteral("bad"),
               {{QStringLiteral("type"), QStringLiteral("telegram")},
                {QStringLiteral("url"), QStringLiteral("https://api.example/botTOKEN12345678/x")}});

        const 运行结果 r = 运行({QStringLiteral("--post")});
        QCOMPARE(r.退出码, 4);
        // Searches stdout, stderr and the posting record file together, so none of the three may
        // show a hidden value.
        const QString all = QString::fromUtf8(r.输出 + r.错误)
                            + QString::fromUtf8(测试::读取(平台::数据文件(QStringLiteral("发送记录.json"))));
        // The echo failure must be reported and show "***" where something was hidden.
        QVERIFY2(all.contains(QStringLiteral("morvane: echo: 发送失败：")) && all.contains(QStringLiteral("***")),
                 qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("morvane: gone: 发送失败：连接被拒绝")), qPrintable(all));
        for (const QString &hidden : {token, secret, closedKey, QStringLiteral("TOKEN12345678"),
                                      url.host() + u':' + QString::number(url.port())})
            QVERIFY2(!all.contains(hidden), qPrintable(hidden + QStringLiteral(" in ") + all));
    }

    void schedule_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("calendar");

        QTest::newRow("every day") << QStringList{"--schedule", "07:30"} << "*-*-* 07:30:00";
        // "7:05" shows a one-digit hour is accepted and written padded as 07:05:00. --weekdays
        // adds the "Mon..Fri" prefix.
        QTest::newRow("weekdays") << QStringList{"--schedule", "7:05", "--weekdays"} << "Mon..Fri *-*-* 07:05:00";
        QTest::newRow("midnight") << QStringList{"--schedule", "00:00"} << "*-*-* 00:00:00";
    }
    // --schedule writes the timer and its service into the user's systemd
    // folder, and enables and starts the timer through systemctl; the
    // units are what systemd takes.
    void schedule()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, calendar);

        const QString log = m_dir->filePath(QStringLiteral("systemctl.log"));
        QProcessEnvironment env = 调度环境();
        // PATH holds only the temporary folder, so the script found there is the only systemctl
        // the program can run. The program itself is started by its full path.
        env.insert(QStringLiteral("PATH"), 假systemctl(m_dir->path(), log));
        const 运行结果 r = 运行(args, env);
        QCOMPARE(r.退出码, 0);
        QVERIFY2(r.错误.isEmpty(), r.错误.constData());
        const QString units = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/systemd/user/");
        const QString timer = QString::fromUtf8(测试::读取(units + QStringLiteral("morvane-post.timer")));
        const QString service = QString::fromUtf8(测试::读取(units + QStringLiteral("morvane-post.service")));
        // The exact call order: show-environment first, then daemon-reload before enable and
        // restart.
        QCOMPARE(QString::fromUtf8(测试::读取(log)), QStringLiteral("--user show-environment\n"
                                                                    "--user daemon-reload\n"
                                                                    "--user enable morvane-post.timer\n"
                                                                    "--user restart morvane-post.timer\n"));
        QVERIFY2(timer.contains(QStringLiteral("\nOnCalendar=") + calendar + u'\n'), qPrintable(timer));
        QVERIFY2(timer.contains(u"\nPersistent=true\n"), qPrintable(timer));
        QVERIFY2(timer.contains(u"\nRandomizedDelaySec=120\n"), qPrintable(timer));
        QVERIFY2(timer.contains(u"\n[Install]\nWantedBy=timers.target\n"), qPrintable(timer));
        // The service starts the program by its canonical path with --post --strict.
        QVERIFY2(service.contains(QStringLiteral("\nExecStart=%1 --post --strict\n")
                                      .arg(QFileInfo(QStringLiteral(MORVANE_PROGRAM)).canonicalFilePath())),
                 qPrintable(service));
        // The posting run reads this data folder.
        QVERIFY2(service.contains(QStringLiteral("XDG_DATA_HOME=") + qEnvironmentVariable("XDG_DATA_HOME")),
                 qPrintable(service));
        const QStringList out = 行(r.输出);
        // The service is reported as written before the timer.
        QCOMPARE(out.value(0), QStringLiteral("wrote ") + units + QStringLiteral("morvane-post.service"));
        QCOMPARE(out.value(1), QStringLiteral("wrote ") + units + QStringLiteral("morvane-post.timer"));
        QVERIFY2(out.contains(QStringLiteral("ran systemctl --user enable morvane-post.timer")),
                 qPrintable(out.join(u'\n')));
        验证单元(units);

        // --unschedule stops and removes it.
        QFile::remove(log);
        const 运行结果 off = 运行({QStringLiteral("--unschedule")}, env);
        QCOMPARE(off.退出码, 0);
        // --unschedule disables the timer and stops it (--now) before the unit files are removed
        // and systemd is reloaded.
        QCOMPARE(QString::fromUtf8(测试::读取(log)), QStringLiteral("--user show-environment\n"
                                                                    "--user disable --now morvane-post.timer\n"
                                                                    "--user daemon-reload\n"));
        QVERIFY(!QFile::exists(units + QStringLiteral("morvane-post.timer")));
        QVERIFY(!QFile::exists(units + QStringLiteral("morvane-post.service")));
        QVERIFY2(行(off.输出).contains(QStringLiteral("removed ") + units + QStringLiteral("morvane-post.timer")),
                 off.输出.constData());
    }

    void scheduleOfAProgramWithAnOddPath_data()
    {
        QTest::addColumn<QString>("folder");
        // The test replaces %D with the temporary folder. For the first row with folder /tmp/x,
        // the line is ExecStart="/tmp/x/my tools 100%% $HOME/morvane" --post --strict. The blank
        // forces quoting, and % is doubled because systemd reads % in unit files as the start of a
        // specifier.
        QTest::addColumn<QString>("execStart"); // %D: the case's folder; empty: not scheduled

        QTest::newRow("blanks, a per cent sign and a dollar")
            << "my tools 100% $HOME"
            << "ExecStart=\"%D/my tools 100%% $HOME/morvane\" --post --strict";
        QTest::newRow("a name in Chinese") << "工具"
                                           << "ExecStart=%D/工具/morvane --post --strict";
        QTest::newRow("a quote: systemd starts no such program") << "my \"tools\""
                                                                 << "";
        QTest::newRow("a backslash: neither") << "a\\b"
                                              << "";
    }
    // A program whose path holds what systemd reads specially starts from
    // the unit as it is; one systemd cannot start is not scheduled.
    void scheduleOfAProgramWithAnOddPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, execStart);

        // The program is copied into the odd folder and run from there, so the path it reports for
        // itself is the odd one.
        const QString program = m_dir->filePath(folder) + QStringLiteral("/morvane");
        QVERIFY(QDir().mkpath(QFileInfo(program).path()));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_PROGRAM), program));
        QProcessEnvironment env = 调度环境();
        env.insert(QStringLiteral("PATH"), 假systemctl(m_dir->path(), m_dir->filePath(QStringLiteral("log"))));
        const 运行结果 r = 测试::运行程序(program, {QStringLiteral("--schedule"), QStringLiteral("06:45")}, {}, env);
        const QString units = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/systemd/user/");
        if (execStart.isEmpty()) {
            // A refused path ends with exit 1 and one stderr line naming it, and no systemd folder
            // is created.
            QCOMPARE(r.退出码, 1);
            QCOMPARE(r.错误行(), QStringList{QStringLiteral("morvane: not scheduled: systemd starts no program whose "
                                                            "path holds a quote, a backslash or a control character: ")
                                             + program});
            QVERIFY(!QDir(units).exists());
            return;
        }
        QCOMPARE(r.退出码, 0);
        const QString service = QString::fromUtf8(测试::读取(units + QStringLiteral("morvane-post.service")));
        const QString line = QString(execStart).replace(QStringLiteral("%D"), m_dir->path());
        // The expected line must stand whole between newlines in the service file.
        QVERIFY2(service.contains(u'\n' + line + u'\n'), qPrintable(line + QStringLiteral("\n  not in\n") + service));
        验证单元(units);
    }

    void noSystemdUserInstance_data()
    {
        QTest::addColumn<bool>("systemctl"); // one that cannot reach a user instance; else none on PATH
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("line");

        // With an hour of 07:30 the crontab fields are "30 7", minute before hour. "shuf -i 0-119
        // -n 1" draws one whole number from 0 to 119, a sleep of up to 119 seconds. With
        // --weekdays the day field becomes "1-5", as in the second row.
        QTest::newRow("systemctl without a user instance")
            << true << QStringList{"--schedule", "07:30"}
            << "30 7 * * * sleep $(shuf -i 0-119 -n 1); XDG_DATA_HOME='%DATA%' '%PROGRAM%' --post --strict";
        QTest::newRow("no systemctl, weekdays")
            << false << QStringList{"--schedule", "18:05", "--weekdays"}
            << "5 18 * * 1-5 sleep $(shuf -i 0-119 -n 1); XDG_DATA_HOME='%DATA%' '%PROGRAM%' --post --strict";
    }
    // Without a systemd user instance nothing is written: the crontab line
    // is printed.
    void noSystemdUserInstance()
    {
        QFETCH(bool, systemctl);
        QFETCH(QStringList, args);
        QFETCH(QString, line);

        const QString log = m_dir->filePath(QStringLiteral("systemctl.log"));
        const QString bin = m_dir->filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        if (systemctl)
            假systemctl(bin, log, "echo 'Failed to connect to bus: No medium found' >&2\nexit 1\n");
        QProcessEnvironment env = 调度环境();
        // PATH is only this folder. In the row without systemctl it is empty, so no systemctl can
        // be found at all.
        env.insert(QStringLiteral("PATH"), bin);
        // The expected crontab line must come out the same with LANG, LC_ALL and LC_TIME unset.
        env.remove(QStringLiteral("LANG"));
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_TIME"));
        const 运行结果 r = 运行(args, env);
        QCOMPARE(r.退出码, 0);
        QVERIFY2(r.错误.isEmpty(), r.错误.constData());
        QCOMPARE(行(r.输出).value(1), QString(line)
                                          .replace(QStringLiteral("%DATA%"), qEnvironmentVariable("XDG_DATA_HOME"))
                                          .replace(QStringLiteral("%PROGRAM%"),
                                                   QFileInfo(QStringLiteral(MORVANE_PROGRAM)).canonicalFilePath()));
        // The first stdout line mentions "crontab -e", and the second is the crontab line itself.
        QVERIFY(行(r.输出).value(0).contains(QStringLiteral("crontab -e")));
        // With systemctl present it is asked only once, to show the environment; without it the
        // log stays empty.
        QCOMPARE(QString::fromUtf8(测试::读取(log)),
                 systemctl ? QStringLiteral("--user show-environment\n") : QString());
        QVERIFY(!QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/systemd")).exists());
    }

    // A systemctl that refuses to enable: said, exit 1.
    void systemctlThatFails()
    {
        const QString log = m_dir->filePath(QStringLiteral("systemctl.log"));
        QProcessEnvironment env = 调度环境();
        env.insert(
            QStringLiteral("PATH"),
            假systemctl(m_dir->path(), log,
                        "[ \"$2\" = enable ] && { echo 'Failed to enable unit: Access denied' >&2; exit 1; }\n"));
        const 运行结果 r = 运行({QStringLiteral("--schedule"), QStringLiteral("07:30")}, env);
        QCOMPARE(r.退出码, 1);
        // The single error line quotes the failing systemctl command and the text it wrote to
        // stderr.
        QCOMPARE(r.错误行(), QStringList{"morvane: not scheduled: systemctl --user enable morvane-post.timer: Failed "
                                         "to enable unit: Access denied"});
    }

private:
    // systemd's own check of the units, where systemd-analyze is there.
    void 验证单元(const QString &目录)
    {
        // Looked up on the test process's own PATH, not the PATH given to the program. If it is
        // missing, the check is skipped with a warning, and the test does not fail.
        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        if (analyze.isEmpty()) {
            qWarning("systemd-analyze not found: the units are not checked by systemd");
            return;
        }
        const 运行结果 r =
            测试::运行程序(analyze,
                           {QStringLiteral("--user"), QStringLiteral("verify"),
                            目录 + QStringLiteral("morvane-post.timer"), 目录 + QStringLiteral("morvane-post.service")},
                           {}, QProcessEnvironment::systemEnvironment(), 30000);
        // Any stderr output fails the check, not only a nonzero exit code.
        QVERIFY2(r.退出码 == 0 && r.错误.isEmpty(), r.错误.constData());
    }
};

MORVANE_TEST_GUILESS_MAIN(PostTest)
#include "tst_post.moc"
