// Posting the report to team chats, against our local chat server: each
// kind's message, long messages in parts, signatures, the chats' refusals,
// retries, all channels at once, the journal, and secrets kept out of
// every text.

#include "chat_server.h"
#include "demo_morning.h"
#include "deliver/channels.h"
#include "deliver/journal.h"
#include "deliver/message.h"
#include "deliver/post.h"
#include "deliver/senders.h"
#include "platform/settings.h"
#include "source_server.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using namespace 发送早报;
using Kind = ChatServer::Kind;
using Answer = ChatServer::Answer;

Q_DECLARE_METATYPE(ChatServer::Kind)
Q_DECLARE_METATYPE(ChatServer::Answer)
Q_DECLARE_METATYPE(发送早报::群结果::类别)

namespace {

const QString 默认首行 = QStringLiteral("2026/12/13 早报");

using 测试::写入群;
using 测试::字段;

// A real card, as the window library paints it (the card test's golden
// image).
QByteArray 卡片图片()
{
    const QByteArray png = 测试::读取(测试::源文件(QStringLiteral("tests/card/fixtures/card.png")));
    if (!png.startsWith("\x89PNG\r\n\x1a\n"))
        qFatal("no card picture");
    return png;
}

// The demo morning with the card.
待发早报 有图早报()
{
    待发早报 early = 测试::演示早报();
    early.图片 = 卡片图片();
    return early;
}

// One field of a form the server received.
QByteArray 表单字段(const ChatServer::Received &请求, const QByteArray &名称, QByteArray *文件名 = nullptr)
{
    const auto parts = ChatServer::formParts(请求.contentType, 请求.body);
    if (!parts)
        return "(no form)";
    for (const ChatServer::FormPart &part : *parts) {
        if (part.name == 名称) {
            if (文件名)
                *文件名 = part.filename;
            return part.data;
        }
    }
    return "(no field)";
}

QString 列出(const QList<群结果> &结果)
{
    QStringList out;
    for (const 群结果 &r : 结果)
        out << QStringLiteral("%1 %2 %3").arg(r.名称).arg(int(r.类)).arg(r.说明);
    return out.join(QStringLiteral(" | "));
}

// A morning too long for every chat's one message: long titles, a long
// saying.
待发早报 长早报()
{
    待发早报 early = 测试::演示早报();
    for (int i = 0; i < 10; ++i) {
        early.内容.标题[size_t(i)] = QStringLiteral("第%1条").arg(i + 1) + QString(400, u'长');
        early.内容.链接[size_t(i)] = QStringLiteral("https://news.example/long/%1.html").arg(i + 1);
    }
    early.内容.每日一言 = QString(6000, u'言');
    return early;
}

} // namespace

class DeliverTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void channels_data();
    void channels();
    void messages_data();
    void messages();
    void otherCitiesPosted_data();
    void otherCitiesPosted();
    void staleDataSaySo();
    void signatureValues();
    void signatures_data();
    void signatures();
    void parting_data();
    void parting();
    void longMessagesInParts_data();
    void longMessagesInParts();
    void refusals_data();
    void refusals();
    void retries_data();
    void retries();
    void allChannelsAtOnce();
    void journal();
    void twoRunsAtOnce();
    void secretsNeverShown_data();
    void secretsNeverShown();
    void pictures_data();
    void pictures();
    void pictureThatCannotGo_data();
    void pictureThatCannotGo();
    void serverChecksPictures_data();
    void serverChecksPictures();
    void cardPictureNeeded_data();
    void cardPictureNeeded();
    void calledOff_data();
    void calledOff();
    void testMessage_data();
    void testMessage();

private:
    ChatServer &server() { return m_chats->server(); }
    // Registers a chat on the server and its channel in 设置.ini.
    QUrl 加群(const QString &名称, Kind 类, const QString &密钥 = {}, const QString &形式 = {});
    QList<群结果> 发送(const 待发早报 &早报 = 测试::演示早报(), const 发送选项 &选项 = {})
    {
        return 发送早报::发送(早报, 选项);
    }

    std::unique_ptr<ChatServerThread> m_chats;
};

void DeliverTest::initTestCase()
{
    m_chats = std::make_unique<ChatServerThread>(QFileInfo(测试::来源服务器::CA文件()).path());
    QVERIFY2(m_chats->started(), qPrintable(m_chats->error()));
}

void DeliverTest::init()
{
    测试::清空数据文件夹();
    server().reset();
    测试::写入设置项(QStringLiteral("ca_file"), 测试::来源服务器::CA文件());
    测试::写入设置项(QStringLiteral("timeout_s"), 10);
}

QUrl DeliverTest::加群(const QString &名称, Kind 类, const QString &密钥, const QString &形式)
{
    const QUrl url = server().addChat(名称, 类, 密钥, QStringLiteral("-1001234"));
    QList<std::pair<QString, QString>> keys{{QStringLiteral("type"), ChatServer::kindName(类)},
                                            {QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}};
    if (!密钥.isEmpty())
        keys.append({QStringLiteral("secret"), 密钥});
    if (!形式.isEmpty())
        keys.append({QStringLiteral("form"), 形式});
    if (类 == Kind::Telegram)
        keys.append({QStringLiteral("chat_id"), QStringLiteral("-1001234")});
    写入群(名称, keys);
    return url;
}

void DeliverTest::channels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("keys"); // key=value
    QTest::addColumn<QString>("problem");  // empty: a valid channel
    QTest::addColumn<QString>("form");     // of a valid one

    const QString wecom = QStringLiteral("url=https://qyapi.example/cgi-bin/webhook/send?key=k3y-0f-the-robot");
    const QString bot = QStringLiteral("url=https://api.example/bot123456:ABCdef-token/sendMessage");
    QTest::newRow("wecom, the default form") << "team" << QStringList{"type=wecom", wecom} << ""
                                             << "markdown";
    QTest::newRow("wecom as text") << "team" << QStringList{"type=wecom", wecom, "form=text"} << ""
                                   << "text";
    QTest::newRow("teams: a card") << "t" << QStringList{"type=teams", "url=https://flow.example/x"} << ""
                                   << "card";
    QTest::newRow("a name in Chinese") << "运维" << QStringList{"type=wecom", wecom} << ""
                                       << "markdown";
    QTest::newRow("a URL with a comma") << "team"
                                        << QStringList{"type=webhook",
                                                       "url=https://hooks.example/a,b?key=k3y-0f-the-robot"}
                                        << ""
                                        << "markdown";
    QTest::newRow("no type") << "team" << QStringList{wecom} << "缺少 type"
                             << "";
    QTest::newRow("unknown type") << "team" << QStringList{"type=wechat", wecom} << "type 无效：wechat"
                                  << "";
    QTest::newRow("no url") << "team" << QStringList{"type=wecom"} << "缺少 url"
                            << "";
    QTest::newRow("plain http") << "team"
                                << QStringList{"type=wecom", "url=http://qyapi.example/send?key=k3y-0f-the-robot"}
                                << "url 须是 https 地址"
                                << "";
    QTest::newRow("user and password in the url")
        << "team" << QStringList{"type=webhook", "url=https://me:k3y-0f-the-robot@hooks.example/x"} << "url 的主机无效"
        << "";
    QTest::newRow("wecom as a card") << "team" << QStringList{"type=wecom", wecom, "form=card"} << ""
                                     << "card";
    QTest::newRow("telegram as a card") << "tg" << QStringList{"type=telegram", bot, "chat_id=42", "form=card"} << ""
                                        << "card";
    QTest::newRow("slack has no card") << "s"
                                       << QStringList{"type=slack", "url=https://hooks.example/services/T/B/x",
                                                      "form=card"}
                                       << "form 无效：card"
                                       << "";
    QTest::newRow("a form the chat does not show")
        << "t" << QStringList{"type=teams", "url=https://flow.example/x", "form=markdown"} << "form 无效：markdown"
        << "";
    QTest::newRow("telegram without chat_id") << "tg" << QStringList{"type=telegram", bot} << "缺少 chat_id"
                                              << "";
    QTest::newRow("telegram without a token in the url")
        << "tg" << QStringList{"type=telegram", "url=https://api.example/sendMessage", "chat_id=42"}
        << "url 须是 …/bot<令牌>/sendMessage"
        << "";
    QTest::newRow("a blank in the name") << "a b" << QStringList{"type=wecom", wecom} << "名称只可含字母、数字、- 和 _"
                                         << "";
    QTest::newRow("enabled neither true nor false")
        << "team" << QStringList{"type=wecom", wecom, "enabled=maybe"} << "enabled 须是 true 或 false"
        << "";
}

void DeliverTest::channels()
{
    QFETCH(QString, name);
    QFETCH(QStringList, keys);
    QFETCH(QString, problem);
    QFETCH(QString, form);

    QList<std::pair<QString, QString>> pairs;
    for (const QString &kv : keys)
        pairs.append({kv.section(u'=', 0, 0), kv.section(u'=', 1)});
    写入群(name, pairs);
    const 群列表 list = 读取群();
    if (problem.isEmpty()) {
        QCOMPARE(list.无效.size(), 0);
        QCOMPARE(list.有效.size(), 1);
        QCOMPARE(list.有效[0].名称, name);
        QCOMPARE(形式名(list.有效[0].式), form);
        QCOMPARE(list.有效[0].地址.toString(), keys.filter(QStringLiteral("url=")).value(0).mid(4));
    } else {
        QCOMPARE(list.有效.size(), 0);
        QCOMPARE(list.无效.size(), 1);
        QCOMPARE(list.无效[0].名称, name);
        QCOMPARE(list.无效[0].原因, problem);
        // What the posting says of it names the channel, never its address.
        const QList<群结果> results = 发送();
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].类, 群结果::类别::无效);
        QVERIFY(!results[0].说明.contains(QLatin1String("k3y-0f-the-robot")));
        QVERIFY(!results[0].说明.contains(QLatin1String("example")));
    }
}

void DeliverTest::messages_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("field");        // path of the message text in the body
    QTest::addColumn<QStringList>("contains"); // what that text holds
    QTest::addColumn<QStringList>("lacks");    // what it must not

    const QString 长链接标题 = QStringLiteral("图书馆延长开放时间"); // its link is too long for a linked report
    const QString md3 =
        QStringLiteral("3:[［快讯］ 多家企业发布新产品 <AI> & 芯片](https://news.example/a/3.html?x=1&y=%282%29)");
    const QString md2 = QStringLiteral("2:[本周末全市气温回升](https://news.example/a/2%20b.html)");
    const QString plain6 = QStringLiteral("6:高校毕业季招聘会举行");
    const QString plain3 = QStringLiteral("3:[快讯] 多家企业发布新产品 <AI> & 芯片");
    QTest::newRow("wecom markdown") << Kind::WeCom << ""
                                    << ""
                                    << "markdown/content" << QStringList{默认首行, md2, md3, plain6, "*********"}
                                    << QStringList{长链接标题};
    QTest::newRow("wecom text") << Kind::WeCom << ""
                                << "text"
                                << "text/content" << QStringList{默认首行, plain3, "8:" + 长链接标题}
                                << QStringList{"https://"};
    QTest::newRow("dingtalk markdown, signed")
        << Kind::DingTalk << "SEC0123456789abcdef"
        << ""
        << "markdown/text" << QStringList{默认首行 + "  \n", md3, plain6} << QStringList{长链接标题};
    QTest::newRow("dingtalk markdown title") << Kind::DingTalk << ""
                                             << ""
                                             << "markdown/title" << QStringList{默认首行} << QStringList{"\n"};
    QTest::newRow("feishu rich text, signed")
        << Kind::Feishu << "feishu-secret-42"
        << ""
        << "content/post/zh_cn/content"
        << QStringList{QStringLiteral(
                           "[{\"tag\":\"text\",\"text\":\"3:\"},{\"href\":\"https://news.example/a/"
                           "3.html?x=1&y=(2)\",\"tag\":\"a\",\"text\":\"[快讯] 多家企业发布新产品 <AI> & 芯片\"}]"),
                       QStringLiteral("[{\"tag\":\"text\",\"text\":\"6:高校毕业季招聘会举行\"}]")}
        << QStringList{默认首行, 长链接标题};
    QTest::newRow("feishu title") << Kind::Feishu << ""
                                  << ""
                                  << "content/post/zh_cn/title" << QStringList{默认首行} << QStringList{};
    QTest::newRow("feishu text") << Kind::Feishu << ""
                                 << "text"
                                 << "content/text" << QStringList{默认首行, "8:" + 长链接标题}
                                 << QStringList{"https://"};
    QTest::newRow("slack") << Kind::Slack << ""
                           << ""
                           << "text"
                           << QStringList{默认首行,
                                          QStringLiteral("3:<https://news.example/a/3.html?x=1&y=(2)|[快讯] "
                                                         "多家企业发布新产品 &lt;AI&gt; &amp; 芯片>"),
                                          plain6}
                           << QStringList{长链接标题};
    QTest::newRow("teams card")
        << Kind::Teams << ""
        << ""
        << "attachments/0/content/body"
        << QStringList{QStringLiteral("{\"spacing\":\"None\",\"text\":\"2026/12/13 "
                                      "早报\",\"type\":\"TextBlock\",\"weight\":\"Bolder\",\"wrap\":true}"),
                       QStringLiteral("{\"spacing\":\"None\",\"text\":\"%1\",\"type\":\"TextBlock\",\"wrap\":true}")
                           .arg(md3)}
        << QStringList{长链接标题};
    QTest::newRow("discord") << Kind::Discord << ""
                             << ""
                             << "content"
                             << QStringList{默认首行,
                                            QStringLiteral("3:[\\[快讯\\] 多家企业发布新产品 \\<AI\\> & "
                                                           "芯片](<https://news.example/a/3.html?x=1&y=(2)>)"),
                                            "社区开展义诊活动 @everyone", QStringLiteral("\\*\\*\\*")}
                             << QStringList{长链接标题};
    QTest::newRow("telegram HTML")
        << Kind::Telegram << ""
        << ""
        << "text"
        << QStringList{默认首行,
                       QStringLiteral("3:<a href=\"https://news.example/a/3.html?x=1&amp;y=(2)\">[快讯] "
                                      "多家企业发布新产品 &lt;AI&gt; &amp; 芯片</a>"),
                       plain6}
        << QStringList{长链接标题};
    QTest::newRow("telegram text") << Kind::Telegram << ""
                                   << "text"
                                   << "text" << QStringList{plain3} << QStringList{"<a "};
    QTest::newRow("webhook text") << Kind::Webhook << ""
                                  << ""
                                  << "text" << QStringList{默认首行 + "\n", "8:" + 长链接标题}
                                  << QStringList{"https://"};
    QTest::newRow("webhook markdown") << Kind::Webhook << ""
                                      << ""
                                      << "markdown" << QStringList{md3, plain6} << QStringList{长链接标题};
    QTest::newRow("webhook html") << Kind::Webhook << ""
                                  << ""
                                  << "html"
                                  << QStringList{QStringLiteral(
                                         "3<a href=\"https://news.example/a/3.html?x=1&y=(2)\">[快讯] "
                                         "多家企业发布新产品 &lt;AI&gt; & 芯片</a>")}
                                  << QStringList{};
    QTest::newRow("webhook date") << Kind::Webhook << ""
                                  << ""
                                  << "date" << QStringList{"2026-12-13"} << QStringList{};
}

void DeliverTest::messages()
{
    QFETCH(Kind, kind);
    QFETCH(QString, secret);
    QFETCH(QString, form);
    QFETCH(QString, field);
    QFETCH(QStringList, contains);
    QFETCH(QStringList, lacks);

    加群(QStringLiteral("chat"), kind, secret, form);
    const QList<群结果> results = 发送();
    QCOMPARE(results.size(), 1);
    QVERIFY2(results[0].类 == 群结果::类别::已发送, qPrintable(列出(results)));
    QCOMPARE(results[0].段数, 1);
    const auto received = server().received(QStringLiteral("chat"));
    QCOMPARE(received.size(), 1);
    QVERIFY2(received[0].problem.isEmpty(), qPrintable(received[0].problem)); // the chat took it as it is
    const QString text = 字段(received[0].body, field);
    for (const QString &part : contains)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n  not in\n") + text));
    for (const QString &part : lacks)
        QVERIFY2(!text.contains(part), qPrintable(part + QStringLiteral("\n  in\n") + text));
}

// The cities of more_cities go with the report's lines in every form: right
// after the weather, before the headlines.
void DeliverTest::otherCitiesPosted_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("field");
    QTest::newRow("wecom markdown") << Kind::WeCom << ""
                                    << "markdown/content";
    QTest::newRow("wecom text") << Kind::WeCom << "text"
                                << "text/content";
    QTest::newRow("feishu rich text") << Kind::Feishu << ""
                                      << "content/post/zh_cn/content";
    QTest::newRow("teams card") << Kind::Teams << ""
                                << "attachments/0/content/body";
    QTest::newRow("telegram HTML") << Kind::Telegram << ""
                                   << "text";
    QTest::newRow("webhook html") << Kind::Webhook << ""
                                  << "html";
}

void DeliverTest::otherCitiesPosted()
{
    QFETCH(Kind, kind);
    QFETCH(QString, form);
    QFETCH(QString, field);
    加群(QStringLiteral("chat"), kind, QString(), form);
    待发早报 early = 测试::演示早报();
    early.内容.更多城市 = {{QStringLiteral("杭州"),
                            QStringLiteral("小雨"),
                            QStringLiteral("10"),
                            QStringLiteral("15"),
                            QStringLiteral("东北风"),
                            QStringLiteral("2级"),
                            {},
                            {}},
                           {QStringLiteral("青岛"), {}, {}, {}, {}, {}, {}, QStringLiteral("天气请求失败")}};
    const QList<群结果> results = 发送(early);
    QCOMPARE(results.size(), 1);
    QVERIFY2(results[0].类 == 群结果::类别::已发送, qPrintable(列出(results)));
    const auto received = server().received(QStringLiteral("chat"));
    QCOMPARE(received.size(), 1);
    QVERIFY2(received[0].problem.isEmpty(), qPrintable(received[0].problem));
    const QString text = 字段(received[0].body, field);
    const qsizetype weather = text.indexOf(QStringLiteral("建议穿薄外套"));
    const qsizetype first = text.indexOf(QStringLiteral("杭州: 小雨 10～15℃ 东北风2级"));
    const qsizetype second = text.indexOf(QStringLiteral("青岛: 暂无天气（天气请求失败）"));
    const qsizetype headline = text.indexOf(QStringLiteral("城市地铁新线今日开通"));
    QVERIFY2(weather >= 0 && weather < first && first < second && second < headline, qPrintable(text));
}

// Old data are posted with their age in the first line, as the report's
// line 1 says it and only there, and a receiver of the general webhook gets
// them by name.
void DeliverTest::staleDataSaySo()
{
    加群(QStringLiteral("team"), Kind::WeCom);
    加群(QStringLiteral("fs"), Kind::Feishu);
    加群(QStringLiteral("hook"), Kind::Webhook);
    待发早报 early = 测试::演示早报();
    early.内容.旧数据 = {{QStringLiteral("天气"), early.时间.addSecs(-26 * 3600)}, {QStringLiteral("新闻"), {}}};
    const QString first = 默认首行 + QStringLiteral("（天气截至 12-12 05:30，暂无新闻）");
    QCOMPARE(生成早报::普通早报行(early.内容).constFirst(), first);
    const QList<群结果> results = 发送(early);
    QCOMPARE(results.size(), 3);
    for (const 群结果 &r : results)
        QVERIFY2(r.类 == 群结果::类别::已发送, qPrintable(列出(results)));
    const QString team =
        字段(server().received(QStringLiteral("team")).value(0).body, QStringLiteral("markdown/content"));
    QCOMPARE(team.section(u'\n', 0, 0), first);
    QCOMPARE(team.count(QStringLiteral("截至")), 1);
    const QByteArray fs = server().received(QStringLiteral("fs")).value(0).body;
    QCOMPARE(字段(fs, QStringLiteral("content/post/zh_cn/title")), first);
    QCOMPARE(QString::fromUtf8(fs).count(QStringLiteral("截至")), 1); // the title only
    const QByteArray hook = server().received(QStringLiteral("hook")).value(0).body;
    QCOMPARE(字段(hook, QStringLiteral("title")), first);
    QCOMPARE(字段(hook, QStringLiteral("text")).section(u'\n', 0, 0), first);
    QCOMPARE(字段(hook, QStringLiteral("markdown")).section(u'\n', 0, 0), first);
    QCOMPARE(字段(hook, QStringLiteral("stale")),
             QStringLiteral("[{\"as_of\":\"%1\",\"source\":\"天气\"},{\"as_of\":null,\"source\":\"新闻\"}]")
                 .arg(early.时间.addSecs(-26 * 3600).toString(Qt::ISODate)));
    const QString html = 字段(hook, QStringLiteral("html"));
    QVERIFY2(html.startsWith(QStringLiteral("<meta charset=\"utf-8\">") + first + QStringLiteral("<br>")),
             qPrintable(html));
    QCOMPARE(html.count(QStringLiteral("截至")), 1);
}

// The signatures of known values, worked out on their own (openssl).
void DeliverTest::signatureValues()
{
    QCOMPARE(钉钉签名(1700000000000, QStringLiteral("SECtest")),
             QByteArray("aZLLrriXgn05YbwaGR7knYsLeJADjr9NwLaNNKpxh4g="));
    QCOMPARE(飞书签名(1700000000, QStringLiteral("SECtest")),
             QByteArray("G7XpBpG8NgG02fJOAhX6FRAObIljmFoxVReo8I62pEk="));
}

void DeliverTest::signatures_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("chatSecret");    // what the chat checks with
    QTest::addColumn<QString>("channelSecret"); // what 设置.ini says
    QTest::addColumn<QString>("refusal");       // empty: taken

    // A secret with characters that Base64 and a query both treat specially.
    const QString secret = QStringLiteral("SECa+b/c=d&e%f");
    QTest::newRow("dingtalk, right secret") << Kind::DingTalk << secret << secret << "";
    QTest::newRow("dingtalk, wrong secret") << Kind::DingTalk << secret << "SECother"
                                            << "发送失败：errcode 310000 sign not match";
    QTest::newRow("dingtalk, no secret set") << Kind::DingTalk << secret << ""
                                             << "发送失败：errcode 310000 invalid timestamp";
    QTest::newRow("feishu, right secret") << Kind::Feishu << secret << secret << "";
    QTest::newRow("feishu, wrong secret")
        << Kind::Feishu << secret << "other"
        << "发送失败：code 19021 sign match fail or timestamp is not within one hour from current time";
}

void DeliverTest::signatures()
{
    QFETCH(Kind, kind);
    QFETCH(QString, chatSecret);
    QFETCH(QString, channelSecret);
    QFETCH(QString, refusal);

    const QUrl url = server().addChat(QStringLiteral("signed"), kind, chatSecret);
    QList<std::pair<QString, QString>> keys{{QStringLiteral("type"), ChatServer::kindName(kind)},
                                            {QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}};
    if (!channelSecret.isEmpty())
        keys.append({QStringLiteral("secret"), channelSecret});
    写入群(QStringLiteral("signed"), keys);
    const QList<群结果> results = 发送();
    QCOMPARE(results.size(), 1);
    if (refusal.isEmpty()) {
        QVERIFY2(results[0].类 == 群结果::类别::已发送, qPrintable(列出(results)));
    } else {
        QCOMPARE(results[0].类, 群结果::类别::失败);
        QCOMPARE(results[0].说明, refusal);
    }
    QCOMPARE(server().received(QStringLiteral("signed")).size(), 1); // a refusal is not tried again
}

void DeliverTest::parting_data()
{
    QTest::addColumn<QList<消息行>>("lines");
    QTest::addColumn<int>("limit"); // UTF-16 units of the lines and links joined by "\n"
    QTest::addColumn<QList<QStringList>>("parts");

    const auto text = [](const QString &t) { return 消息行{t, {}, 0}; };
    const QString ten = QStringLiteral("0123456789");
    QTest::newRow("all in one") << QList<消息行>{text("a"), text("b"), text("c")} << 100
                                << QList<QStringList>{{"a", "b", "c"}};
    QTest::newRow("parted at line ends") << QList<消息行>{text(ten), text(ten), text(ten), text(ten), text(ten)} << 25
                                         << QList<QStringList>{{ten, ten}, {ten, ten}, {ten}};
    QTest::newRow("exactly the limit") << QList<消息行>{text(ten), text(ten)} << 21 << QList<QStringList>{{ten, ten}};
    QTest::newRow("a line too long alone is cut at characters")
        << QList<消息行>{text("ab"), text(QString(30, u'长')), text("z")} << 12
        << QList<QStringList>{{"ab"}, {QString(12, u'长')}, {QString(12, u'长')}, {QString(6, u'长'), "z"}};
    const QString face = QStringLiteral("😀");
    QTest::newRow("a surrogate pair is never halved")
        << QList<消息行>{text("a" + face + face + face)} << 4 << QList<QStringList>{{"a" + face}, {face + face}};
    QTest::newRow("a headline keeps its link, its title gives way")
        << QList<消息行>{text("x"), 消息行{QString(20, u'题'), QStringLiteral("https://l.example/1"), 1}} << 25
        << QList<QStringList>{{"x"}, {QString(5, u'题') + QStringLiteral("…") + QStringLiteral("https://l.example/1")}};
}

void DeliverTest::parting()
{
    QFETCH(QList<消息行>, lines);
    QFETCH(int, limit);
    QFETCH(QList<QStringList>, parts);

    const auto measure = [limit](const QList<消息行> &part) {
        QStringList texts;
        for (const 消息行 &l : part)
            texts << l.文字 + l.链接;
        return texts.join(u'\n').size() <= limit;
    };
    QList<QStringList> got;
    for (const QList<消息行> &part : 分段(lines, measure)) {
        QStringList texts;
        for (const 消息行 &l : part)
            texts << l.文字 + l.链接;
        got << texts;
    }
    QCOMPARE(got, parts);
}

void DeliverTest::longMessagesInParts_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("atLeast"); // parts

    QTest::newRow("wecom markdown: 4096 bytes") << Kind::WeCom << "" << 6;
    QTest::newRow("wecom text: 2048 bytes") << Kind::WeCom << "text" << 12;
    QTest::newRow("dingtalk: a body of 20000 bytes") << Kind::DingTalk << "" << 2;
    QTest::newRow("feishu: a body of 20 KB") << Kind::Feishu << "" << 2;
    QTest::newRow("slack: 4000 characters") << Kind::Slack << "" << 3;
    QTest::newRow("teams: a body of 28 KB") << Kind::Teams << "" << 2;
    QTest::newRow("discord: 2000 characters") << Kind::Discord << "" << 5;
    QTest::newRow("telegram: 4096 characters") << Kind::Telegram << "" << 3;
    QTest::newRow("webhook: no limit") << Kind::Webhook << "" << 1;
}

void DeliverTest::longMessagesInParts()
{
    QFETCH(Kind, kind);
    QFETCH(QString, form);
    QFETCH(int, atLeast);

    加群(QStringLiteral("long"), kind, {}, form);
    const QList<群结果> results = 发送(长早报());
    QCOMPARE(results.size(), 1);
    QVERIFY2(results[0].类 == 群结果::类别::已发送, qPrintable(列出(results)));
    const auto received = server().received(QStringLiteral("long"));
    QCOMPARE(received.size(), results[0].段数);
    QVERIFY2(received.size() >= atLeast, qPrintable(QString::number(received.size())));
    QByteArray all;
    for (const auto &r : received) {
        QVERIFY2(r.problem.isEmpty(), qPrintable(r.problem)); // each part within the chat's limit
        all += r.body;
    }
    // In order, each link whole and once, the saying all there.
    qsizetype at = 0;
    for (int i = 1; i <= 10; ++i) {
        const QByteArray link = QStringLiteral("https://news.example/long/%1.html").arg(i).toUtf8();
        if (form == u"text")
            break;
        QCOMPARE(all.count(link), kind == Kind::Webhook ? 2 : 1); // the webhook has it in markdown and html
        const qsizetype next = all.indexOf(link, at);
        QVERIFY(next > at);
        at = next;
    }
    // (one more in "每日一言：")
    QCOMPARE(QString::fromUtf8(all).count(u'言'), 6001 * (kind == Kind::Webhook ? 3 : 1));
}

void DeliverTest::refusals_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("said");

    QTest::newRow("wecom") << Kind::WeCom << Answer::Refuse << "发送失败：errcode 93000 invalid webhook url";
    QTest::newRow("dingtalk") << Kind::DingTalk << Answer::Refuse << "发送失败：errcode 310000 keywords not in content";
    QTest::newRow("feishu") << Kind::Feishu << Answer::Refuse << "发送失败：code 19024 Key Words Not Found";
    QTest::newRow("slack") << Kind::Slack << Answer::Refuse << "发送失败：HTTP 410 channel_is_archived";
    QTest::newRow("teams") << Kind::Teams << Answer::Refuse
                           << "发送失败：HTTP 401 DirectApiAuthorizationRequired The request is not authorized.";
    QTest::newRow("discord") << Kind::Discord << Answer::Refuse << "发送失败：HTTP 404 code 10015 Unknown Webhook";
    QTest::newRow("telegram") << Kind::Telegram << Answer::Refuse
                              << "发送失败：error_code 403 Forbidden: bot was kicked from the group chat";
    QTest::newRow("webhook") << Kind::Webhook << Answer::Refuse << "发送失败：HTTP 403 forbidden";
    // A 202 is what only Teams answers; to a chat that answers 200 it says nothing was posted.
    QTest::newRow("wecom, 202 without the answer") << Kind::WeCom << Answer::Accepted202 << "发送失败：HTTP 202";
    QTest::newRow("redirect, not followed") << Kind::Webhook << Answer::Redirect << "发送失败：HTTP 307";
}

void DeliverTest::refusals()
{
    QFETCH(Kind, kind);
    QFETCH(Answer, answer);
    QFETCH(QString, said);

    加群(QStringLiteral("chat"), kind);
    server().answerNext(QStringLiteral("chat"), answer);
    const QList<群结果> results = 发送();
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].类, 群结果::类别::失败);
    QCOMPARE(results[0].说明, said);
    QCOMPARE(results[0].请求数, 1); // not tried again
    QCOMPARE(server().received(QStringLiteral("chat")).size(), 1);
}

void DeliverTest::retries_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("times");
    QTest::addColumn<double>("retryAfter");
    QTest::addColumn<int>("timeout"); // timeout_s
    QTest::addColumn<群结果::类别>("outcome");
    QTest::addColumn<QString>("said"); // what the result says, at its start
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("underMs");

    using C = 群结果::类别;
    QTest::newRow("slack 429, Retry-After honoured")
        << Kind::Slack << Answer::RateLimited << 1 << 1.0 << 10 << C::已发送 << "已发送" << 2 << 900 << 5000;
    QTest::newRow("discord 429, retry_after of the body")
        << Kind::Discord << Answer::RateLimited << 1 << 0.5 << 10 << C::已发送 << "已发送" << 2 << 450 << 5000;
    QTest::newRow("telegram 429, parameters.retry_after")
        << Kind::Telegram << Answer::RateLimited << 1 << 1.0 << 10 << C::已发送 << "已发送" << 2 << 900 << 5000;
    QTest::newRow("wecom's own code for too many, waited for")
        << Kind::WeCom << Answer::RateLimited << 1 << 0.0 << 10 << C::已发送 << "已发送" << 2 << 900 << 5000;
    QTest::newRow("503 twice, then taken (1 s, then 2 s)")
        << Kind::Webhook << Answer::ServerError << 2 << 0.0 << 10 << C::已发送 << "已发送" << 3 << 2900 << 8000;
    QTest::newRow("a wait beyond the channel's time is not waited")
        << Kind::Webhook << Answer::RateLimited << 1 << 60.0 << 3 << C::失败
        << "发送失败：HTTP 429 slow down，时限内无法重试" << 1 << 0 << 2000;
    QTest::newRow("limited until the time is out")
        << Kind::Discord << Answer::RateLimited << 10 << 0.8 << 2 << C::失败
        << "发送失败：HTTP 429 You are being rate limited.，时限内无法重试" << 3 << 1500 << 4000;
    QTest::newRow("a chat that never answers: the channel's time")
        << Kind::Webhook << Answer::Stall << 1 << 0.0 << 2 << C::失败 << "发送失败：连接超时" << 1 << 1900 << 6000;
    QTest::newRow("teams 202 without a body is taken")
        << Kind::Teams << Answer::Accepted202 << 1 << 0.0 << 10 << C::已发送 << "已发送" << 1 << 0 << 5000;
}

void DeliverTest::retries()
{
    QFETCH(Kind, kind);
    QFETCH(Answer, answer);
    QFETCH(int, times);
    QFETCH(double, retryAfter);
    QFETCH(int, timeout);
    QFETCH(群结果::类别, outcome);
    QFETCH(QString, said);
    QFETCH(int, requests);
    QFETCH(int, atLeastMs);
    QFETCH(int, underMs);

    测试::写入设置项(QStringLiteral("timeout_s"), timeout);
    加群(QStringLiteral("chat"), kind);
    server().answerNext(QStringLiteral("chat"), answer, times, retryAfter);
    QElapsedTimer clock;
    clock.start();
    const QList<群结果> results = 发送();
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(results.size(), 1);
    QVERIFY2(results[0].类 == outcome, qPrintable(列出(results)));
    QCOMPARE(results[0].说明, said);
    QCOMPARE(results[0].请求数, requests);
    QCOMPARE(server().received(QStringLiteral("chat")).size(), requests);
    QVERIFY2(elapsed >= atLeastMs && elapsed < underMs, qPrintable(QString::number(elapsed)));
}

// Three slow chats take the time of one; a failing one stops no other.
void DeliverTest::allChannelsAtOnce()
{
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        加群(name, Kind::Webhook);
        server().setDelay(name, 1500);
    }
    加群(QStringLiteral("d"), Kind::WeCom);
    server().answerNext(QStringLiteral("d"), Answer::Refuse);
    写入群(QStringLiteral("e"), {{QStringLiteral("type"), QStringLiteral("wecom")}}); // no url
    QElapsedTimer clock;
    clock.start();
    const QList<群结果> results = 发送();
    QVERIFY2(clock.elapsed() < 2900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(results.size(), 5);
    QStringList outcome;
    for (const 群结果 &r : results)
        outcome << r.名称 + QLatin1Char(' ') + r.说明;
    QCOMPARE(outcome, (QStringList{"a 已发送", "b 已发送", "c 已发送", "d 发送失败：errcode 93000 invalid webhook url",
                                   "e 群设置无效：缺少 url"}));
    QCOMPARE(results[3].成功(), false);
    QCOMPARE(results[4].类, 群结果::类别::无效);
}

void DeliverTest::journal()
{
    const QString team = QStringLiteral("team");
    const QString ops = QStringLiteral("ops");
    加群(team, Kind::WeCom);
    加群(ops, Kind::Discord);
    server().answerNext(ops, Answer::Refuse);
    const auto count = [this](const QString &name) { return server().received(name).size(); };
    const auto said = [](const QList<群结果> &r) {
        QStringList out;
        for (const 群结果 &x : r)
            out << x.名称 + QLatin1Char(' ') + x.说明;
        return out;
    };

    QCOMPARE(said(发送()), (QStringList{"ops 发送失败：HTTP 404 code 10015 Unknown Webhook", "team 已发送"}));
    const QJsonArray entries =
        QJsonDocument::fromJson(测试::读取(发送记录::默认文件())).object().value("entries").toArray();
    QCOMPARE(entries.size(), 2);
    for (const QJsonValue &v : entries) {
        const QJsonObject e = v.toObject();
        QCOMPARE(e.value("date").toString(), QStringLiteral("2026-12-13"));
        QCOMPARE(e.value("hash").toString().size(), 64);
        QVERIFY(QDateTime::fromString(e.value("time").toString(), Qt::ISODateWithMs).isValid());
        QCOMPARE(e.value("result").toString(), e.value("channel").toString() == team ? "ok" : "failed");
    }

    // The same day again: nothing to the channel that got it; the failed
    // one is tried again.
    const QList<群结果> second = 发送();
    QCOMPARE(said(second), (QStringList{"ops 已发送", "team 今天已发送过，未再发送"}));
    QVERIFY(second[1].成功());
    QCOMPARE(count(team), 1);
    QCOMPARE(count(ops), 2);

    // Asked again: posted again.
    发送选项 again;
    again.再发 = true;
    again.群名 = {team};
    QCOMPARE(said(发送(测试::演示早报(), again)), QStringList{"team 已发送"});
    QCOMPARE(count(team), 2);

    // A test message neither asks the journal nor is kept in it.
    const QByteArray before = 测试::读取(发送记录::默认文件());
    发送选项 test;
    test.记入记录 = false;
    test.群名 = {team};
    QCOMPARE(said(发送(测试::演示早报(), test)), QStringList{"team 已发送"});
    QCOMPARE(count(team), 3);
    QCOMPARE(测试::读取(发送记录::默认文件()), before);

    // The next day is a day of its own.
    待发早报 tomorrow = 测试::演示早报();
    tomorrow.时间 = tomorrow.时间.addDays(1);
    QCOMPARE(said(发送(tomorrow)), (QStringList{"ops 已发送", "team 已发送"}));
    QCOMPARE(count(team), 4);

    // A journal that cannot be read: nothing is posted.
    QFile::remove(发送记录::默认文件());
    QVERIFY(QDir().mkpath(发送记录::默认文件()));
    const QList<群结果> blocked = 发送(tomorrow, again);
    QCOMPARE(blocked.size(), 1);
    QCOMPARE(blocked[0].类, 群结果::类别::失败);
    QVERIFY2(blocked[0].说明.startsWith(QStringLiteral("未发送：无法使用发送记录：")), qPrintable(blocked[0].说明));
    QCOMPARE(count(team), 4);
}

// Two posting runs at once, each a process of its own with the real lock:
// each channel gets the report once.
void DeliverTest::twoRunsAtOnce()
{
    加群(QStringLiteral("team"), Kind::WeCom);
    加群(QStringLiteral("ops"), Kind::Telegram);
    server().setDelay(QStringLiteral("team"), 800);
    server().setDelay(QStringLiteral("ops"), 800);

    QProcess first, second;
    for (QProcess *p : {&first, &second}) {
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QStringLiteral(DELIVER_POST_RUN), {});
    }
    for (QProcess *p : {&first, &second}) {
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitCode(), 0);
    }
    const QString out = QString::fromUtf8(first.readAllStandardOutput() + second.readAllStandardOutput());
    QCOMPARE(server().received(QStringLiteral("team")).size(), 1);
    QCOMPARE(server().received(QStringLiteral("ops")).size(), 1);
    QCOMPARE(out.count(QStringLiteral("已发送\n")), 2);
    // The other run said why it posted nothing.
    QCOMPARE(out.count(QStringLiteral("另一次发送正在进行，未再发送"))
                 + out.count(QStringLiteral("今天已发送过，未再发送")),
             2);
}

void DeliverTest::secretsNeverShown_data()
{
    QTest::addColumn<Kind>("kind");

    QTest::newRow("wecom") << Kind::WeCom;
    QTest::newRow("dingtalk") << Kind::DingTalk;
    QTest::newRow("feishu") << Kind::Feishu;
    QTest::newRow("slack") << Kind::Slack;
    QTest::newRow("teams") << Kind::Teams;
    QTest::newRow("discord") << Kind::Discord;
    QTest::newRow("telegram") << Kind::Telegram;
    QTest::newRow("webhook") << Kind::Webhook;
}

// A chat whose refusal quotes its key, and a chat that cannot be reached:
// neither the key, the token nor the URL is in any text returned or kept.
void DeliverTest::secretsNeverShown()
{
    QFETCH(Kind, kind);

    const QString secret = QStringLiteral("SECsigning-secret-77");
    const QUrl url = 加群(QStringLiteral("chat"), kind, secret);
    const QString token = server().token(QStringLiteral("chat"));
    server().answerNext(QStringLiteral("chat"), Answer::EchoKey);
    // The same chat on a port where no one listens.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    QUrl closed = url;
    closed.setPort(probe.serverPort());
    probe.close();
    QList<std::pair<QString, QString>> keys{{QStringLiteral("type"), ChatServer::kindName(kind)},
                                            {QStringLiteral("url"), closed.toString(QUrl::FullyEncoded)},
                                            {QStringLiteral("secret"), secret},
                                            {QStringLiteral("chat_id"), QStringLiteral("-1001234")}};
    写入群(QStringLiteral("gone"), keys);

    const QList<群结果> results = 发送();
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0].名称, QStringLiteral("chat"));
    QCOMPARE(results[0].类, 群结果::类别::失败);
    QVERIFY2(results[0].说明.contains(QLatin1String("***")),
             qPrintable(results[0].说明)); // the key was quoted, and hidden
    QCOMPARE(results[1].说明, QStringLiteral("发送失败：连接被拒绝"));
    const QString journal = QString::fromUtf8(测试::读取(发送记录::默认文件()));
    for (const QString &text : {results[0].说明, results[1].说明, journal}) {
        for (const QString &hidden : {token, secret, url.host() + QLatin1Char(':') + QString::number(url.port())})
            QVERIFY2(!text.contains(hidden), qPrintable(hidden + QStringLiteral(" in ") + text));
    }
}

void DeliverTest::calledOff_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<double>("retryAfter");

    QTest::newRow("a request being waited for") << Answer::Stall << 0.0;
    QTest::newRow("the wait before a retry") << Answer::RateLimited << 20.0;
}

// Called off while it waits, the posting ends at once for every channel,
// each said to be called off and kept as failed, so the next posting of
// the day tries it again.
void DeliverTest::calledOff()
{
    QFETCH(Answer, answer);
    QFETCH(double, retryAfter);

    测试::写入设置项(QStringLiteral("timeout_s"), 60);
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b")}) {
        加群(name, Kind::Slack);
        server().answerNext(name, answer, 1, retryAfter);
    }
    QElapsedTimer clock;
    clock.start();
    qint64 calledAt = -1;
    发送选项 options;
    options.已取消 = [&] {
        // once each chat has the first request
        if (calledAt < 0 && server().received(QStringLiteral("a")).size() == 1
            && server().received(QStringLiteral("b")).size() == 1)
            calledAt = clock.elapsed() + 200;
        return calledAt >= 0 && clock.elapsed() >= calledAt;
    };
    const QList<群结果> results = 发送(测试::演示早报(), options);
    QVERIFY(calledAt >= 0);
    QVERIFY2(clock.elapsed() - calledAt < 1000, qPrintable(QString::number(clock.elapsed() - calledAt)));
    QCOMPARE(列出(results), QStringLiteral("a 3 发送失败：已取消 | b 3 发送失败：已取消"));

    // Posted the next time.
    QCOMPARE(列出(发送()), QStringLiteral("a 0 已发送 | b 0 已发送"));
}

void DeliverTest::testMessage_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("field");

    QTest::newRow("wecom") << Kind::WeCom << "markdown/content";
    QTest::newRow("dingtalk") << Kind::DingTalk << "markdown/text";
    QTest::newRow("feishu") << Kind::Feishu << "content/post/zh_cn/title";
    QTest::newRow("slack") << Kind::Slack << "text";
    QTest::newRow("teams") << Kind::Teams << "attachments/0/content/body/0/text";
    QTest::newRow("discord") << Kind::Discord << "content";
    QTest::newRow("telegram") << Kind::Telegram << "text";
    QTest::newRow("webhook") << Kind::Webhook << "text";
}

// The test message: one short message the chat takes, none of the report.
void DeliverTest::testMessage()
{
    QFETCH(Kind, kind);
    QFETCH(QString, field);

    加群(QStringLiteral("chat"), kind, QStringLiteral("SECsigning-secret-77"));
    const 待发早报 message = 测试消息(QDateTime(QDate(2026, 12, 13), QTime(9, 5)));
    发送选项 options;
    options.记入记录 = false;
    const QList<群结果> results = 发送(message, options);
    QCOMPARE(列出(results), QStringLiteral("chat 0 已发送"));
    const auto received = server().received(QStringLiteral("chat"));
    QCOMPARE(received.size(), 1);
    QVERIFY2(received[0].problem.isEmpty(), qPrintable(received[0].problem));
    QCOMPARE(字段(received[0].body, field).trimmed(),
             QStringLiteral("早报测试消息：Morvane 可以向这个群发送早报（09:05）"));
    QVERIFY(!received[0].body.contains(QStringLiteral("龙岗").toUtf8()));
    QVERIFY(!QFile::exists(发送记录::默认文件()));
}

// The card as a picture: each chat gets the PNG as it is, in the shape
// that chat takes (checked by the server), with the first line where the
// chat shows text beside it.
void DeliverTest::pictures_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("wecom image message") << Kind::WeCom;
    QTest::newRow("telegram sendPhoto") << Kind::Telegram;
    QTest::newRow("discord attachment") << Kind::Discord;
}

void DeliverTest::pictures()
{
    QFETCH(Kind, kind);

    加群(QStringLiteral("chat"), kind, {}, QStringLiteral("card"));
    const 待发早报 early = 有图早报();
    const QList<群结果> results = 发送(early);
    QCOMPARE(results.size(), 1);
    QVERIFY2(results[0].类 == 群结果::类别::已发送, qPrintable(列出(results)));
    QCOMPARE(results[0].段数, 1);
    const auto received = server().received(QStringLiteral("chat"));
    QCOMPARE(received.size(), 1);
    const ChatServer::Received &r = received[0];
    QVERIFY2(r.problem.isEmpty(), qPrintable(r.problem));
    QByteArray name;
    switch (kind) {
    case Kind::WeCom:
        QCOMPARE(字段(r.body, QStringLiteral("msgtype")), QStringLiteral("image"));
        QCOMPARE(QByteArray::fromBase64(字段(r.body, QStringLiteral("image/base64")).toLatin1()), early.图片);
        QCOMPARE(字段(r.body, QStringLiteral("image/md5")).toLatin1(),
                 QCryptographicHash::hash(early.图片, QCryptographicHash::Md5).toHex());
        break;
    case Kind::Telegram:
        QVERIFY2(r.path.endsWith("/sendPhoto"), r.path.constData());
        QCOMPARE(表单字段(r, "photo", &name), early.图片);
        QCOMPARE(name, QByteArray("zaobao.png"));
        QCOMPARE(表单字段(r, "chat_id"), QByteArray("-1001234"));
        QCOMPARE(QString::fromUtf8(表单字段(r, "caption")), 默认首行);
        break;
    case Kind::Discord: {
        QCOMPARE(表单字段(r, "files[0]", &name), early.图片);
        QCOMPARE(name, QByteArray("zaobao.png"));
        const QByteArray payload = 表单字段(r, "payload_json");
        QCOMPARE(字段(payload, QStringLiteral("content")), 默认首行);
        QCOMPARE(字段(payload, QStringLiteral("attachments")),
                 QStringLiteral("[{\"filename\":\"zaobao.png\",\"id\":0}]"));
        break;
    }
    default:
        QFAIL("no such row");
    }
    // The same morning in its default form still goes as text.
    server().reset();
    加群(QStringLiteral("chat"), kind);
    发送选项 again;
    again.再发 = true;
    QVERIFY(发送(early, again).value(0).成功());
    QCOMPARE(server().received(QStringLiteral("chat")).value(0).contentType,
             QByteArray("application/json; charset=utf-8"));
}

// A card channel without the picture, or with one bigger than the chat
// takes: it fails with why, and nothing goes to the chat.
void DeliverTest::pictureThatCannotGo_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<qsizetype>("size"); // of the picture; 0: none
    QTest::addColumn<QString>("said");

    const QString none = QStringLiteral("发送失败：没有早报图片");
    QTest::newRow("wecom, no picture") << Kind::WeCom << qsizetype(0) << none;
    QTest::newRow("telegram, no picture") << Kind::Telegram << qsizetype(0) << none;
    QTest::newRow("discord, no picture") << Kind::Discord << qsizetype(0) << none;
    QTest::newRow("wecom, a byte over 2 MB") << Kind::WeCom << qsizetype(2 * 1024 * 1024 + 1)
                                             << "发送失败：早报图片有 2097153 字节，这个群最多收 2097152 字节";
}

void DeliverTest::pictureThatCannotGo()
{
    QFETCH(Kind, kind);
    QFETCH(qsizetype, size);
    QFETCH(QString, said);

    加群(QStringLiteral("chat"), kind, {}, QStringLiteral("card"));
    待发早报 early = 测试::演示早报();
    if (size > 0)
        early.图片 = 卡片图片().leftJustified(size, '\0');
    const QList<群结果> results = 发送(early);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].类, 群结果::类别::失败);
    QCOMPARE(results[0].说明, said);
    QCOMPARE(results[0].请求数, 0);
    QCOMPARE(server().received(QStringLiteral("chat")).size(), 0);
}

// What the stand-in chats refuse of a picture, as the chats do: requests
// made by hand, since our senders never make them.
void DeliverTest::serverChecksPictures_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("problem"); // empty: taken

    const QByteArray png = 卡片图片();
    const auto wecom = [](const QByteArray &picture, const QByteArray &md5) {
        return QJsonDocument(
                   QJsonObject{{QStringLiteral("msgtype"), QStringLiteral("image")},
                               {QStringLiteral("image"),
                                QJsonObject{{QStringLiteral("base64"), QString::fromLatin1(picture.toBase64())},
                                            {QStringLiteral("md5"), QString::fromLatin1(md5)}}}})
            .toJson(QJsonDocument::Compact);
    };
    const auto md5 = [](const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex(); };
    const QByteArray json = "application/json";
    const QByteArray big = png.leftJustified(2 * 1024 * 1024 + 1, '\0');
    QTest::newRow("wecom, as sent") << Kind::WeCom << json << wecom(png, md5(png)) << 200 << "";
    QTest::newRow("wecom, exactly 2 MB") << Kind::WeCom << json
                                         << wecom(big.left(2 * 1024 * 1024), md5(big.left(2 * 1024 * 1024))) << 200
                                         << "";
    QTest::newRow("wecom, a byte over 2 MB")
        << Kind::WeCom << json << wecom(big, md5(big)) << 200 << "invalid image size";
    QTest::newRow("wecom, MD5 of other bytes")
        << Kind::WeCom << json << wecom(png, md5("other")) << 200 << "media md5 not match";
    QTest::newRow("wecom, MD5 in capitals")
        << Kind::WeCom << json << wecom(png, md5(png).toUpper()) << 200 << "media md5 not match";
    QTest::newRow("wecom, no picture") << Kind::WeCom << json << wecom("GIF89a", md5("GIF89a")) << 200
                                       << "invalid file type";
    QTest::newRow("wecom, broken Base64")
        << Kind::WeCom << json << QByteArray(R"({"msgtype":"image","image":{"base64":"iVBO*w0K","md5":"00"}})") << 200
        << "invalid args, invalid base64";

    const auto form = [](const QList<std::pair<QByteArray, QByteArray>> &fields) {
        QByteArray body;
        for (const auto &[head, data] : fields)
            body += "--b0und\r\nContent-Disposition: form-data; " + head + "\r\n\r\n" + data + "\r\n";
        return body + "--b0und--\r\n";
    };
    const QByteArray multipart = "multipart/form-data; boundary=b0und";
    const QByteArray photo = "name=\"photo\"; filename=\"a.png\"";
    QTest::newRow("telegram, as sent") << Kind::Telegram << multipart
                                       << form({{"name=\"chat_id\"", "-1001234"}, {photo, png}}) << 200 << "";
    QTest::newRow("telegram, no photo") << Kind::Telegram << multipart << form({{"name=\"chat_id\"", "-1001234"}})
                                        << 400 << "Bad Request: there is no photo in the request";
    QTest::newRow("telegram, another chat")
        << Kind::Telegram << multipart << form({{"name=\"chat_id\"", "42"}, {photo, png}}) << 400
        << "Bad Request: chat not found";
    QTest::newRow("telegram, caption too long")
        << Kind::Telegram << multipart
        << form({{"name=\"chat_id\"", "-1001234"}, {"name=\"caption\"", QByteArray(1025, 'c')}, {photo, png}}) << 400
        << "Bad Request: message caption is too long";
    QTest::newRow("telegram, no closing delimiter")
        << Kind::Telegram << multipart << form({{"name=\"chat_id\"", "-1001234"}, {photo, png}}).chopped(4) << 400
        << "Bad Request: there is no photo in the request";
    QTest::newRow("telegram, JSON") << Kind::Telegram << json << QByteArray(R"({"chat_id":"-1001234"})") << 400
                                    << "Bad Request: there is no photo in the request";

    const QByteArray payload =
        R"({"content":"x","allowed_mentions":{"parse":[]},"attachments":[{"id":0,"filename":"a.png"}]})";
    QTest::newRow("discord, as sent") << Kind::Discord << multipart
                                      << form({{"name=\"payload_json\"", payload},
                                               {"name=\"files[0]\"; filename=\"a.png\"", png}})
                                      << 204 << "";
    QTest::newRow("discord, a file its message does not name")
        << Kind::Discord << multipart
        << form({{"name=\"payload_json\"", payload}, {"name=\"files[1]\"; filename=\"a.png\"", png}}) << 400
        << "Invalid Form Body: attachments";
    QTest::newRow("discord, over 10 MiB")
        << Kind::Discord << multipart
        << form({{"name=\"payload_json\"", payload},
                 {"name=\"files[0]\"; filename=\"a.png\"", png.leftJustified(10 * 1024 * 1024 + 1, '\0')}})
        << 413 << "Request entity too large";
    QTest::newRow("discord, mentions allowed")
        << Kind::Discord << multipart
        << form({{"name=\"payload_json\"", QByteArray(payload).replace("\"parse\":[]", "\"parse\":[\"everyone\"]")},
                 {"name=\"files[0]\"; filename=\"a.png\"", png}})
        << 400 << "Invalid Form Body: allowed_mentions";
}

void DeliverTest::serverChecksPictures()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, problem);

    QUrl url = server().addChat(QStringLiteral("chat"), kind, {}, QStringLiteral("-1001234"));
    if (kind == Kind::Telegram)
        url.setPath(url.path().replace(QStringLiteral("/sendMessage"), QStringLiteral("/sendPhoto")));
    页面获取::客户端 client;
    client.设定({10, 测试::来源服务器::CA文件()});
    页面获取::请求 request(url, QStringLiteral("发送"), 1 << 20);
    request.方法 = "POST";
    request.正文 = body;
    request.内容类型 = contentType;
    const 页面获取::应答 answer = client.获取(request);
    QCOMPARE(answer.状态码, status);
    const auto received = server().received(QStringLiteral("chat"));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received[0].problem, problem);
    if (!problem.isEmpty())
        QVERIFY2(answer.正文.contains(problem.toUtf8()), answer.正文.constData());
}

// Whether a posting needs the card: only for a channel it goes to whose
// form is a picture.
void DeliverTest::cardPictureNeeded_data()
{
    QTest::addColumn<QStringList>("channels"); // name:type:form[:off]
    QTest::addColumn<QStringList>("named");    // 发送选项::群名
    QTest::addColumn<bool>("needed");

    QTest::newRow("no channels") << QStringList{} << QStringList{} << false;
    QTest::newRow("text channels") << QStringList{"a:wecom:markdown", "b:telegram:text"} << QStringList{} << false;
    QTest::newRow("a wecom card") << QStringList{"a:wecom:markdown", "b:wecom:card"} << QStringList{} << true;
    QTest::newRow("a teams card is no picture") << QStringList{"t:teams:card"} << QStringList{} << false;
    QTest::newRow("the card channel not enabled") << QStringList{"a:discord:card:off"} << QStringList{} << false;
    QTest::newRow("named, though not enabled") << QStringList{"a:discord:card:off"} << QStringList{"a"} << true;
    QTest::newRow("another channel named")
        << QStringList{"a:discord:card", "b:wecom:text"} << QStringList{"b"} << false;
}

void DeliverTest::cardPictureNeeded()
{
    QFETCH(QStringList, channels);
    QFETCH(QStringList, named);
    QFETCH(bool, needed);

    for (const QString &channel : std::as_const(channels)) {
        const QStringList f = channel.split(u':');
        const QString url = f[1] == u"telegram" ? QStringLiteral("https://api.example/bot123:tok-en/sendMessage")
                                                : QStringLiteral("https://chat.example/hook?key=k3y-0f-the-robot");
        写入群(f[0],
               {{QStringLiteral("type"), f[1]},
                {QStringLiteral("url"), url},
                {QStringLiteral("chat_id"), QStringLiteral("42")},
                {QStringLiteral("form"), f[2]},
                {QStringLiteral("enabled"), f.value(3) == u"off" ? QStringLiteral("false") : QStringLiteral("true")}});
    }
    QCOMPARE(读取群().无效.size(), 0);
    发送选项 options;
    options.群名 = named;
    QCOMPARE(要卡片图片(options), needed);
}

MORVANE_TEST_GUILESS_MAIN(DeliverTest)
#include "tst_deliver.moc"
