// Posting from the window ("发送到群", Ctrl+Enter) and the settings
// dialog's page "群", against our chat server: the confirmation, the status
// line per chat, Ctrl+Q during a posting, the chats added, changed and
// removed in 设置.ini line by line, the test message, and secrets never
// shown.

#include "chat_server.h"
#include "source_server.h"
#include "testenv.h"

#include "platform/settings.h"
#include "window/main_window.h"
#include "window/message_box.h"
#include "window/settings_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using Kind = ChatServer::Kind;
using Answer = ChatServer::Answer;

// Registers Answer as a metatype, so QTest::addColumn<Answer> in testMessage_data can use it as a
// column type.
Q_DECLARE_METATYPE(ChatServer::Answer)

namespace {

QString 状态栏(const QWidget &w)
{
    // Finds the label whose object name is 状态 through 测试::控件 and returns its text.
    return 测试::控件<QLabel>(w, QStringLiteral("状态"))->text();
}

// The demo morning as a window shows it, with a headline of its own.
早报状态 演示状态()
{
    // The city 南山 and these headlines mark the window's own state, so a post containing them shows
    // it was built from what the window shows.
    早报状态 s;
    s.城市 = QStringLiteral("南山");
    for (int i = 0; i < 早报状态::新闻条数; ++i)
        s.新闻[size_t(i)] = {QStringLiteral("窗口里的第%1条").arg(i + 1),
                             QStringLiteral("https://news.example/w/%1.html").arg(i + 1)};
    // All three origins are marked fresh as of now; postsWhatTheWindowShows then checks the post
    // carries no 旧数据 text.
    s.新闻来历 = {数据来历::类别::新鲜, QDateTime::currentDateTime()};
    s.天气来历 = {数据来历::类别::新鲜, QDateTime::currentDateTime()};
    s.每日一言 = QStringLiteral("行胜于言。 ");
    s.一言来历 = {数据来历::类别::新鲜, QDateTime::currentDateTime()};
    return s;
}

// Every text the dialog shows: labels, list items, line edits as they are
// displayed (dots for a password), combo boxes and buttons.
QString 所示文字(const QWidget &d)
{
    QStringList texts;
    for (const QLabel *l : d.findChildren<QLabel *>())
        texts << l->text() << l->toolTip() << l->accessibleDescription();
    for (const QLineEdit *e : d.findChildren<QLineEdit *>())
        texts << (e->echoMode() == QLineEdit::Normal ? e->text() : QString()) << e->toolTip()
              << e->accessibleDescription();
    for (const QListWidget *l : d.findChildren<QListWidget *>())
        for (int i = 0; i < l->count(); ++i)
            texts << l->item(i)->text();
    for (const QComboBox *c : d.findChildren<QComboBox *>())
        texts << c->currentText();
    for (const QAbstractButton *b : d.findChildren<QAbstractButton *>())
        texts << b->text();
    return texts.join(u'\n');
}

} // namespace

class ChatWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ChatServerThread> m_chats;
    // The chat server is started once in initTestCase and reset in init, so chats and received
    // posts do not carry over between tests.
    ChatServer &chats() { return m_chats->server(); }

    // Registers a chat on the server and writes a chat named 名称 into the settings with its type,
    // its fully encoded url and any extra key/value pairs. The url is returned so tests can check
    // its host and port are never shown.
    QUrl 加群(const QString &名称, Kind 类, const QList<std::pair<QString, QString>> &更多 = {})
    {
        const QUrl url = chats().addChat(名称, 类, {}, QStringLiteral("42"));
        测试::写入群(名称, QList<std::pair<QString, QString>>{{QStringLiteral("type"), ChatServer::kindName(类)},
                                                              {QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}}
                               + 更多);
        return url;
    }

private slots:
    void initTestCase()
    {
        // The chat server is given the folder of the sources server's CA file.
        m_chats = std::make_unique<ChatServerThread>(QFileInfo(测试::来源服务器::CA文件()).path());
        QVERIFY2(m_chats->started(), qPrintable(m_chats->error()));
    }

    void init()
    {
        测试::清空数据文件夹();
        chats().reset();
        测试::写入设置项(QStringLiteral("ca_file"), 测试::来源服务器::CA文件());
        // Every test starts from an empty data folder, a reset chat server, the CA file and a
        // 30-second timeout in the settings.
        测试::写入设置项(QStringLiteral("timeout_s"), 30);
    }

    // Ctrl+Enter asks first, naming the enabled chats, then posts the report
    // as the window shows it; the status line says what each chat answered.
    void postsWhatTheWindowShows_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("key"); // Qt::Key_Return or Qt::Key_Enter (keypad)
        QTest::newRow("confirmed, Ctrl+Return") << true << int(Qt::Key_Return);
        QTest::newRow("confirmed, Ctrl+Enter of the keypad") << true << int(Qt::Key_Enter);
        QTest::newRow("not confirmed: nothing posted") << false << int(Qt::Key_Return);
    }
    void postsWhatTheWindowShows()
    {
        QFETCH(bool, confirm);
        QFETCH(int, key);
        加群(QStringLiteral("team"), Kind::WeCom);
        加群(QStringLiteral("ops"), Kind::Discord);
        // Three chats, one disabled with enabled=false. ops is told to refuse its next post, so a
        // confirmed posting yields one failure and one success.
        加群(QStringLiteral("off"), Kind::Slack, {{QStringLiteral("enabled"), QStringLiteral("false")}});
        chats().answerNext(QStringLiteral("ops"), Answer::Refuse);

        QStringList asked;
        主窗口::外界 world;
        // Any message box fails the test; only the confirmation may ask anything.
        world.消息框 = [](const QString &, const QString &text, 消息框::图标) { QFAIL(qPrintable(text)); };
        // Records title, text and yes-button joined by '|', and answers with this row's confirm
        // value.
        world.确认 = [&](const QString &title, const QString &text, const QString &yes) {
            asked << title + u'|' + text + u'|' + yes;
            return confirm;
        };
        主窗口 w(world);
        w.设置早报(演示状态());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The window must carry an action 发送到群 that has Ctrl+Return among its shortcuts.
        const auto actions = w.actions();
        QVERIFY(std::any_of(actions.begin(), actions.end(), [](const QAction *a) {
            return a->text() == u"发送到群" && a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Return));
        }));
        // The keypad Enter is sent with KeypadModifier as well, so it arrives as the keypad key.
        QTest::keyClick(&w, Qt::Key(key),
                        Qt::ControlModifier | (key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier));
        // The question lists only the enabled chats, as ops、team rather than in the order they
        // were added; off is left out.
        QCOMPARE(asked, QStringList{"发送到群|把早报发送到这些群？\n\nops、team|发送"});
        if (!confirm) {
            QCOMPARE(chats().received(QStringLiteral("team")).size(), 0);
            QCOMPARE(chats().received(QStringLiteral("ops")).size(), 0);
            return;
        }
        // One item per chat, joined by the full-width semicolon with ops first. The refusal
        // carries the server's HTTP status and error.
        QCOMPARE(状态栏(w), QStringLiteral("ops：发送失败：HTTP 404 code 10015 Unknown Webhook；team：已发送"));
        QCOMPARE(chats().received(QStringLiteral("off")).size(), 0);
        const auto team = chats().received(QStringLiteral("team"));
        QCOMPARE(team.size(), 1);
        // This kind's post is JSON whose markdown.content holds the report, with each headline
        // written as a numbered link.
        const QString content = QJsonDocument::fromJson(team[0].body)
                                    .object()
                                    .value(QStringLiteral("markdown"))
                                    .toObject()
                                    .value(QStringLiteral("content"))
                                    .toString();
        QVERIFY2(content.contains(QStringLiteral("1:[窗口里的第1条](https://news.example/w/1.html)")),
                 qPrintable(content));
        QVERIFY2(content.contains(QStringLiteral("南山")), qPrintable(content));
        QVERIFY2(!content.contains(QStringLiteral("旧数据")), qPrintable(content));
    }

    // The window's own question: "取消" is the default and what Esc gives,
    // so a stray Enter posts nothing.
    void confirmationBox_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter: the default") << "enter" << false;
        QTest::newRow("Esc") << "escape" << false;
        QTest::newRow("the button 发送") << "发送" << true;
    }
    void confirmationBox()
    {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        QString text;
        // The box is modal, so 消息框::确认 does not return until it closes. A zero-delay timer fires
        // inside its event loop and acts on the active modal widget.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            text = box->text();
            // Return triggers the default button, which must be 取消; Esc must also answer false.
            if (how == u"enter")
                QTest::keyClick(box, Qt::Key_Return);
            else if (how == u"escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == how)
                        b->click();
        });
        QCOMPARE(消息框::确认(QStringLiteral("发送到群"), QStringLiteral("把早报发送到这些群？"),
                              QStringLiteral("发送")),
                 answer);
        QCOMPARE(text, QStringLiteral("把早报发送到这些群？"));
    }

    // No chat set: the status line says where to add one, nothing is asked.
    void noChatToPostTo()
    {
        bool asked = false;
        主窗口::外界 world;
        // Sets asked and answers true, so any question at all would show up.
        world.确认 = [&](const QString &, const QString &, const QString &) { return asked = true; };
        主窗口 w(world);
        w.发送到群();
        QVERIFY(!asked);
        // With no chat in the settings the message goes into the report state's status messages,
        // pointing to the page 群.
        QCOMPARE(w.早报().状态消息, QStringList{"没有可发送的群：按 Ctrl+, 在“群”页添加"});
    }

    // The window keeps serving its events while the chats are slow, and
    // Ctrl+Q ends the program during a posting at once.
    void ctrlQDuringAPosting()
    {
        加群(QStringLiteral("slow"), Kind::WeCom);
        加群(QStringLiteral("stalled"), Kind::Webhook);
        // slow answers after 1.5 s and stalled never answers, so without the quit 发送到群 would go on
        // waiting.
        chats().setDelay(QStringLiteral("slow"), 1500);
        chats().answerNext(QStringLiteral("stalled"), Answer::Stall);
        主窗口::外界 world;
        world.确认 = [](const QString &, const QString &, const QString &) { return true; };
        主窗口 w(world);
        w.设置早报(演示状态());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // tick counts events served during the posting. At 50 ms, eight ticks need about 400 ms of
        // the window answering events while it waits.
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, &w, [&] { ++ticks; });
        QElapsedTimer clock;
        qint64 quitAt = -1;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &w, [&] {
            // Presses Ctrl+Q only once, after stalled has received its post and more than 600 ms
            // have passed, so the quit lands in the middle of the wait.
            if (quitAt < 0 && chats().received(QStringLiteral("stalled")).size() == 1 && clock.elapsed() > 600) {
                quitAt = clock.elapsed();
                QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
            }
        });
        clock.start();
        tick.start(50);
        poll.start(20);
        // Returns only when the posting ends, while both timers keep firing.
        w.发送到群();
        const qint64 ended = clock.elapsed();
        QVERIFY(quitAt >= 0);
        QVERIFY2(ticks >= 8, qPrintable(QString::number(ticks))); // served while waiting
        // The posting must end within a second of Ctrl+Q, although stalled never answers.
        QVERIFY2(ended - quitAt < 1000, qPrintable(QString::number(ended - quitAt)));
        QVERIFY(w.已退出());
        QVERIFY(!w.isVisible());
        QCOMPARE(chats().received(QStringLiteral("stalled")).size(), 1);
    }

    // A chat whose refusal quotes its key: the status line hides it.
    void statusLineNeverShowsASecret()
    {
        const QUrl url = 加群(QStringLiteral("team"), Kind::Slack);
        // EchoKey makes the refusal quote the chat's key back in its answer.
        chats().answerNext(QStringLiteral("team"), Answer::EchoKey);
        主窗口::外界 world;
        world.确认 = [](const QString &, const QString &, const QString &) { return true; };
        主窗口 w(world);
        w.设置早报(演示状态());
        w.发送到群();
        w.设置早报(w.早报()); // shown
        const QString shown = 状态栏(w) + 测试::控件<QLabel>(w, QStringLiteral("状态"))->toolTip();
        // The key is replaced by *** after the server's error. Neither the token nor the server's
        // port appears in the status text or its tooltip.
        QVERIFY2(shown.startsWith(QStringLiteral("team：发送失败：HTTP 404 no_service ***")), qPrintable(shown));
        QVERIFY(!shown.contains(chats().token(QStringLiteral("team"))));
        QVERIFY(!shown.contains(QString::number(url.port())));
    }

    // The page "群": what is added, changed or removed is written with the
    // line editor; every other line of the file stays byte for byte.
    void pageWritesTheSections_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QByteArray>("after"); // %CA%: the test CA file

        // mine holds a comment line, an inline comment after a value and blank lines. Every row
        // expects these unchanged byte for byte.
        const QByteArray mine = "; mine\n[General]\nca_file=%CA%\ntimeout_s=30\n\n[Window]\nx=1 ; kept\n";
        // team's type line carries an inline comment; the change row expects the new type to keep
        // it.
        const QByteArray team = "\n[chat.team]\ntype=wecom ; the robot\nurl=https://h.example/s?key=k\n";
        QTest::newRow("added") << mine << "add" << mine + "\n[chat.ops]\ntype=slack\nurl=https://h.example/T0/B0/x\n";
        QTest::newRow("changed: only its keys") << mine + team << "change"
                                                << mine
                                                       + "\n[chat.team]\ntype=dingtalk ; the robot\nurl=https://"
                                                         "h.example/s?key=k\nsecret=SECnew\n";
        // Disabling appends enabled=false at the end of the chat's section.
        QTest::newRow("disabled") << mine + team << "disable" << mine + team + "enabled=false\n";
        // A rename writes the section afresh under the new name, so the comment on type is not
        // kept.
        QTest::newRow("renamed") << mine + team << "rename"
                                 << mine + "\n[chat.ops]\ntype=wecom\nurl=https://h.example/s?key=k\n";
        // Removal takes the section with its leading blank line and leaves [Other] where it was.
        QTest::newRow("removed") << mine + team + "\n[Other]\ny=2\n"
                                 << "remove" << mine + "\n[Other]\ny=2\n";
        QTest::newRow("nothing changed") << mine + team << "" << mine + team;
        // Switching off and on again leaves nothing to write. The toggle branch removes the file
        // and then expects an empty read.
        QTest::newRow("disabled and enabled again: nothing changed") << mine + team << "toggle" << mine + team;
    }
    void pageWritesTheSections()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, edit);
        QFETCH(QByteArray, after);
        const QByteArray ca = 测试::来源服务器::CA文件().toUtf8();
        // %CA% is replaced with the real CA path in both the starting file and the expected file.
        测试::写入(平台::设置::文件路径(), QByteArray(before).replace("%CA%", ca));

        设置窗口 d(QStringLiteral("龙岗"));
        auto *list = 测试::控件<QListWidget>(d, QStringLiteral("群列表"));
        const auto field = [&](const char *name) { return 测试::控件<QLineEdit>(d, QString::fromUtf8(name)); };
        auto *kind = 测试::控件<QComboBox>(d, QStringLiteral("群类型"));
        if (edit == u"add") {
            QTest::mouseClick(测试::控件<QPushButton>(d, QStringLiteral("添加群")), Qt::LeftButton);
            QCOMPARE(list->count(), 1);
            field("群名称")->setText(QStringLiteral("ops"));
            kind->setCurrentIndex(kind->findData(QStringLiteral("slack")));
            QVERIFY(!d.可保存()); // no url yet
            QCOMPARE(测试::控件<QLabel>(d, QStringLiteral("群提示"))->text(), QStringLiteral("缺少 url"));
            field("群地址")->setText(QStringLiteral("https://h.example/T0/B0/x"));
        } else if (edit == u"change") {
            kind->setCurrentIndex(kind->findData(QStringLiteral("dingtalk")));
            field("群密钥")->setText(QStringLiteral("SECnew"));
        } else if (edit == u"disable") {
            测试::控件<QCheckBox>(d, QStringLiteral("群启用"))->setChecked(false);
            QCOMPARE(list->item(0)->text(), QStringLiteral("team（停用）"));
        } else if (edit == u"toggle") {
            auto *enabled = 测试::控件<QCheckBox>(d, QStringLiteral("群启用"));
            enabled->setChecked(false);
            enabled->setChecked(true);
            QFile::remove(平台::设置::文件路径()); // nothing is written: it stays away
            after.clear();
        } else if (edit == u"rename") {
            field("群名称")->setText(QStringLiteral("ops"));
        } else if (edit == u"remove") {
            QCOMPARE(list->count(), 1);
            QTest::mouseClick(测试::控件<QPushButton>(d, QStringLiteral("删除群")), Qt::LeftButton);
            QCOMPARE(list->count(), 0);
        }
        // Every edit in the table ends valid, so saving must be allowed and must succeed.
        QVERIFY(d.可保存());
        QVERIFY(d.保存());
        QCOMPARE(测试::读取(平台::设置::文件路径()), QByteArray(after).replace("%CA%", ca));
    }

    // A chat whose values make no channel keeps the dialog from saving, and
    // says why; two chats of one name neither.
    void pageChecksWhatChanged_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no url") << "群地址"
                                << ""
                                << "缺少 url";
        QTest::newRow("plain http") << "群地址"
                                    << "http://h.example/x"
                                    << "url 须是 https 地址";
        QTest::newRow("a blank in the name") << "群名称"
                                             << "a b"
                                             << "名称只可含字母、数字、- 和 _";
        QTest::newRow("the name of another chat") << "群名称"
                                                  << "ops"
                                                  << "已有同名的群";
    }
    void pageChecksWhatChanged()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        // Two chats; row 1, team, is selected, so renaming it to ops collides with the other chat.
        加群(QStringLiteral("ops"), Kind::Slack);
        加群(QStringLiteral("team"), Kind::WeCom);
        设置窗口 d(QStringLiteral("龙岗"));
        测试::控件<QListWidget>(d, QStringLiteral("群列表"))->setCurrentRow(1);
        // The hint updates as the field changes, before anything is saved.
        测试::控件<QLineEdit>(d, field)->setText(value);
        QCOMPARE(测试::控件<QLabel>(d, QStringLiteral("群提示"))->text(), problem);
        QVERIFY(!d.可保存());
        // A bad chat disables both saving and the test message.
        QVERIFY(!测试::控件<QPushButton>(d, QStringLiteral("保存"))->isEnabled());
        QVERIFY(!测试::控件<QPushButton>(d, QStringLiteral("发送测试消息"))->isEnabled());
        // The sources' test does not depend on the chats.
        QVERIFY(测试::控件<QPushButton>(d, QStringLiteral("测试连接"))->isEnabled());
    }

    // "发送测试消息" posts one short message with the values as they stand
    // (not yet saved) and shows the chat's answer, never its key.
    void testMessage_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("said"); // at the start of the answer shown
        QTest::newRow("taken") << Answer::Normal << "team：已发送";
        QTest::newRow("refused") << Answer::Refuse << "team：发送失败：errcode 93000 invalid webhook url";
        // The key is masked after the prefix, so only the prefix is checked.
        QTest::newRow("refused, quoting the key") << Answer::EchoKey << "team：发送失败：errcode 93000 ";
    }
    void testMessage()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, said);
        // The chat exists only on the server. The dialog's add button creates it with the url
        // typed in, unsaved.
        const QUrl url = chats().addChat(QStringLiteral("team"), Kind::WeCom);
        const QString key = chats().token(QStringLiteral("team"));
        chats().answerNext(QStringLiteral("team"), answer);
        设置窗口 d(QStringLiteral("龙岗"));
        d.show();
        QTest::mouseClick(测试::控件<QPushButton>(d, QStringLiteral("添加群")), Qt::LeftButton);
        测试::控件<QLineEdit>(d, QStringLiteral("群名称"))->setText(QStringLiteral("team"));
        测试::控件<QLineEdit>(d, QStringLiteral("群地址"))->setText(url.toString(QUrl::FullyEncoded));
        QTest::mouseClick(测试::控件<QPushButton>(d, QStringLiteral("发送测试消息")), Qt::LeftButton);

        const QString shown = 测试::控件<QLabel>(d, QStringLiteral("群回答"))->text();
        QVERIFY2(shown.startsWith(said), qPrintable(shown));
        const auto received = chats().received(QStringLiteral("team"));
        QCOMPARE(received.size(), 1);
        QVERIFY(received[0].body.contains(QStringLiteral("早报测试消息：Morvane 可以向这个群发送早报").toUtf8()));
        // A test message leaves no 发送记录.json in the data folder.
        QVERIFY(!QFile::exists(平台::数据文件(QStringLiteral("发送记录.json"))));
        // Nothing saved by the test.
        QVERIFY(!测试::读取(平台::设置::文件路径()).contains("chat.team"));
        // The url and the key are dots, and in no text of the dialog.
        QCOMPARE(测试::控件<QLineEdit>(d, QStringLiteral("群地址"))->echoMode(), QLineEdit::Password);
        QCOMPARE(测试::控件<QLineEdit>(d, QStringLiteral("群密钥"))->echoMode(), QLineEdit::Password);
        const QString all = 所示文字(d);
        QVERIFY2(!all.contains(key), qPrintable(all));
        // The url's host and port together must appear in no displayed text either.
        QVERIFY2(!all.contains(url.host() + u':' + QString::number(url.port())), qPrintable(all));
    }

    // Closing the dialog while the test message waits ends it at once.
    void closingDuringTheTestMessage()
    {
        加群(QStringLiteral("team"), Kind::WeCom);
        // stalled never answers, so the test message would otherwise wait.
        chats().answerNext(QStringLiteral("team"), Answer::Stall);
        设置窗口 d(QStringLiteral("龙岗"));
        d.show();
        // Esc after 300 ms, in the middle of the wait, closes the dialog.
        QTimer::singleShot(300, &d, [&] { QTest::keyClick(&d, Qt::Key_Escape); });
        QElapsedTimer clock;
        clock.start();
        // The click returns only when the test message has ended.
        QTest::mouseClick(测试::控件<QPushButton>(d, QStringLiteral("发送测试消息")), Qt::LeftButton);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(测试::控件<QLabel>(d, QStringLiteral("群回答"))->text(), QStringLiteral("team：发送失败：已取消"));
        QVERIFY(!d.isVisible());
        // Esc rejects the dialog, and the waiting message reports 已取消.
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
};

MORVANE_TEST_MAIN(ChatWindowTest)
#include "tst_chat_window.moc"
