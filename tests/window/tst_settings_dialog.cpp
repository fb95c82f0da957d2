// The settings dialog: what it shows, what it checks, what it writes, and its
// test of the sources against the local sources server.

#include "testenv.h"

#include "window/main_window.h"
#include "window/message_box.h"
#include "window/settings_dialog.h"
#include "platform/datafolder.h"
#include "platform/settings.h"
#include "platform/codepage.h"
#include "report/write.h"
#include "source_server.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using 服务器 = 测试::来源服务器;

namespace {

const QString 新闻路径 = QStringLiteral("/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html");
const QString 天气路径 = QStringLiteral("/jisuapi/weather");
const QString 名言库路径 = QStringLiteral("/dorn/名言警句.mdb");

QLineEdit *字段(const QWidget &d, const QString &键)
{
    return 测试::控件<QLineEdit>(d, 键);
}

QString 提示(const QWidget &d, const QString &键)
{
    return 测试::控件<QLabel>(d, 键 + QStringLiteral("_提示"))->text();
}

QString 结果(const QWidget &d)
{
    return 测试::控件<QLabel>(d, QStringLiteral("结果"))->text();
}

bool 可点(const QWidget &d, const char *按钮)
{
    return 测试::控件<QPushButton>(d, QString::fromUtf8(按钮))->isEnabled();
}

// Where each field and button of the dialog is.
QMap<QString, QRect> 位置(const QWidget &d)
{
    QMap<QString, QRect> at;
    for (QWidget *w : d.findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPushButton *>(w) || qobject_cast<QCheckBox *>(w))
            at.insert(w->objectName(), QRect(w->mapTo(&d, QPoint(0, 0)), w->size()));
    }
    return at;
}

QAction *菜单项(const QWidget &w, const QString &文字)
{
    for (QAction *action : w.actions())
        if (action->text() == 文字)
            return action;
    return nullptr;
}

} // namespace

class SettingsDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<服务器> m_server;

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<服务器>();
        QVERIFY2(m_server->已启动(), qPrintable(m_server->错误()));
    }

    void init()
    {
        测试::清空数据文件夹();
        m_server->重置();
    }

    // A line of the file that takes the next one into it is said, without
    // the key it took in; the key set in the dialog then is one again.
    void saysALineThatRunsOn()
    {
        测试::写入(平台::设置::文件路径(), "[General]\nreport_viewer=/opt/viewer\\\nweather_appkey=0123abcd\n");
        {
            设置窗口 d(QStringLiteral("龙岗"));
            const QLabel *problem = 测试::控件<QLabel>(d, QStringLiteral("设置问题"));
            QCOMPARE(problem->text(), QStringLiteral("设置.ini 第 2 行以反斜杠结尾，下一行被当作它的一部分"));
            QVERIFY(!problem->isHidden());
            QCOMPARE(字段(d, "weather_appkey")->text(), QString()); // taken into the viewer's value
            QVERIFY(!字段(d, "report_viewer")->text().isEmpty());
            // The key the file swallowed can still be typed and saved; reading it back after the
            // dialog is gone shows it was written on a line of its own.
            字段(d, "weather_appkey")->setText(QStringLiteral("fedc3210"));
            QVERIFY(d.保存());
        }
        QCOMPARE(平台::设置::读取().weather_appkey, QStringLiteral("fedc3210"));
        测试::写入(平台::设置::文件路径(), "[General]\nweather_appkey=0123abcd\n");
        // A file with no trailing backslash must leave the problem label hidden, so the warning
        // appears only when it has a cause.
        设置窗口 clean(QStringLiteral("龙岗"));
        QVERIFY(测试::控件<QLabel>(clean, QStringLiteral("设置问题"))->isHidden());
    }

    void showsWhatTheFileSays()
    {
        // The blanks around '=' and after the value are there on purpose; the field must show
        // "n.example:8443" without them.
        测试::写入(平台::设置::文件路径(), "[General]\nnews_host = n.example:8443 \nweather_appkey=0123abcd\n");
        设置窗口 d(QStringLiteral("龙岗"));
        QCOMPARE(d.windowTitle(), QStringLiteral("设置"));
        QCOMPARE(字段(d, "news_host")->text(), QStringLiteral("n.example:8443"));
        QCOMPARE(字段(d, "files_host")->text(), QString());
        // An unset host shows empty text with a placeholder saying what empty means, and timeout_s
        // shows its default, 60, only as a placeholder.
        QVERIFY(!字段(d, "files_host")->placeholderText().isEmpty()); // what empty means
        QCOMPARE(字段(d, "timeout_s")->placeholderText(), QStringLiteral("60"));
        // the key: dots unless the user asks to see it
        QLineEdit *key = 字段(d, "weather_appkey");
        QCOMPARE(key->text(), QStringLiteral("0123abcd"));
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        // The check box named after the key with "_显示" appended switches the echo mode both ways,
        // and turning it off must hide the key again.
        测试::控件<QCheckBox>(d, QStringLiteral("weather_appkey_显示"))->setChecked(true);
        QCOMPARE(key->echoMode(), QLineEdit::Normal);
        测试::控件<QCheckBox>(d, QStringLiteral("weather_appkey_显示"))->setChecked(false);
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        // Every field needs an accessible name, which screen readers announce for it; the failing
        // field's key is the failure message.
        for (const char *name : {"news_host", "news_feed", "weather_host", "more_cities", "files_host",
                                 "weather_appkey", "ca_file", "timeout_s", "report_viewer"})
            QVERIFY2(!字段(d, name)->accessibleName().isEmpty(), name);
        // The path is compared in native separators, so on Windows the label must show
        // backslashes.
        QVERIFY(测试::控件<QLabel>(d, QStringLiteral("设置文件"))
                    ->text()
                    .contains(QDir::toNativeSeparators(平台::设置::文件路径())));
        QVERIFY(测试::控件<QPushButton>(d, QStringLiteral("ca_file_选择")));
    }

    // Each value is checked as the program will use it; a message beside a
    // field holds the save and the test back.
    void fieldChecks_data()
    {
        // Each row gives one field, one value typed into it, and whether the dialog accepts that
        // value.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("host") << "news_host"
                              << "news.example.com" << true;
        QTest::newRow("host and port") << "weather_host"
                                       << "127.0.0.1:8443" << true;
        QTest::newRow("empty: not set") << "files_host"
                                        << "" << true;
        QTest::newRow("blanks around are dropped") << "news_host"
                                                   << " news.example.com " << true;
        // Hosts take a host name and an optional numeric port; any other URL part, such as a
        // scheme, a path or a user, is refused.
        QTest::newRow("scheme") << "news_host"
                                << "https://news.example.com" << false;
        QTest::newRow("path") << "weather_host"
                              << "weather.example.com/jisuapi" << false;
        QTest::newRow("user") << "files_host"
                              << "me@files.example.com" << false;
        QTest::newRow("port not a number") << "news_host"
                                           << "news.example.com:web" << false;
        QTest::newRow("blank inside") << "news_host"
                                      << "news example" << false;
        QTest::newRow("time limit") << "timeout_s"
                                    << "5" << true;
        QTest::newRow("time limit zero") << "timeout_s"
                                         << "0" << false;
        QTest::newRow("time limit not a number") << "timeout_s"
                                                 << "soon" << false;
        // The server's own CA file exists and is a file, so it passes; a missing path and a folder
        // do not.
        QTest::newRow("CA file") << "ca_file" << 服务器::CA文件() << true;
        QTest::newRow("CA file missing") << "ca_file"
                                         << "/nonexistent/ca.pem" << false;
        QTest::newRow("CA file a folder") << "ca_file"
                                          << "/" << false;
        QTest::newRow("viewer: anything") << "report_viewer"
                                          << "my viewer" << true;
        // Feeds are the other way round from hosts: a full https URL with a host, no user part and
        // no blank inside; only blanks around it are trimmed.
        QTest::newRow("feed") << "news_feed"
                              << "https://127.0.0.1:8443/feeds/rss.xml?lang=zh" << true;
        QTest::newRow("feed with blanks around") << "news_feed"
                                                 << " https://feeds.example/rss " << true;
        QTest::newRow("feed over http") << "news_feed"
                                        << "http://feeds.example/rss" << false;
        QTest::newRow("feed without a scheme") << "news_feed"
                                               << "feeds.example/rss" << false;
        QTest::newRow("feed as a host, as news_host takes it") << "news_feed"
                                                               << "feeds.example" << false;
        QTest::newRow("feed without a host") << "news_feed"
                                             << "https:///rss" << false;
        QTest::newRow("feed with a user") << "news_feed"
                                          << "https://me@feeds.example/rss" << false;
        QTest::newRow("feed with a blank inside") << "news_feed"
                                                  << "https://feeds.example/my rss" << false;
        QTest::newRow("one more city") << "more_cities"
                                       << "北京" << true;
        // Both the ASCII comma and the full-width comma part city names, and blanks around each
        // name are dropped.
        QTest::newRow("cities parted by both commas, blanks around") << "more_cities"
                                                                     << " 北京， 上海 ,杭州" << true;
        QTest::newRow("eight cities") << "more_cities"
                                      << "北京,上海,广州,深圳,杭州,南京,成都,武汉" << true;
        // At most eight distinct cities are taken: nine different names fail, nine names with 北京
        // twice count as eight, and empty names between commas count as none.
        QTest::newRow("nine cities") << "more_cities"
                                     << "北京,上海,广州,深圳,杭州,南京,成都,武汉,西安" << false;
        QTest::newRow("nine names, one twice: eight cities") << "more_cities"
                                                             << "北京,上海,广州,深圳,杭州,南京,成都,武汉,北京" << true;
        QTest::newRow("eight cities and empty names") << "more_cities"
                                                      << "北京,,上海,广州，，深圳,杭州,南京,成都,武汉," << true;
    }
    void fieldChecks()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, ok);
        设置窗口 d(QStringLiteral("龙岗"));
        QVERIFY(d.可保存());
        字段(d, key)->setText(value);
        // The message text and the label's visibility must agree with the verdict: empty and
        // hidden for a good value, filled and shown for a bad one.
        QCOMPARE(提示(d, key).isEmpty(), ok);
        // isVisibleTo(&d) judges visibility relative to the dialog, which is never shown here;
        // isVisible would be false for every label.
        QCOMPARE(测试::控件<QLabel>(d, key + QStringLiteral("_提示"))->isVisibleTo(&d), !ok);
        QCOMPARE(d.可保存(), ok);
        QCOMPARE(可点(d, "保存"), ok);
        // A bad value disables both 保存 and 测试连接, and 保存 called directly must refuse too, not only
        // its button.
        QCOMPARE(可点(d, "测试连接"), ok);
        QCOMPARE(d.保存(), ok);
        // A good value is stored trimmed, so " news.example.com " is written as
        // "news.example.com"; after a refused save the key is absent, which reads back as an empty
        // string.
        QCOMPARE(平台::设置原值({key}).value(key), ok ? value.trimmed() : QString());
        // After a refused save the dialog stays usable: clearing the field makes it savable again.
        字段(d, key)->clear(); // an empty field is always right
        QVERIFY(d.可保存());
    }

    // The feed and the cities saved are what the program then reads, and
    // what the dialog shows when it opens again.
    void feedAndCitiesReadBack()
    {
        const QString feed = QStringLiteral("https://feeds.example/zh/rss.xml?k=1&n=2");
        const QString cities = QStringLiteral("北京， 上海,杭州");
        {
            设置窗口 d(QStringLiteral("龙岗"));
            QCOMPARE(字段(d, "news_feed")->accessibleName(), QStringLiteral("新闻频道（RSS/Atom）"));
            QCOMPARE(字段(d, "more_cities")->accessibleName(), QStringLiteral("更多城市"));
            字段(d, "news_feed")->setText(feed);
            字段(d, "more_cities")->setText(cities);
            QCOMPARE(d.当前设定().news_feed, feed);
            QVERIFY(d.保存());
            // 已改键 lists just the two keys typed into, and since news_feed is a source, 改了来源 is
            // true.
            QCOMPARE(d.已改键(), (QStringList{"news_feed", "more_cities"}));
            QVERIFY(d.改了来源());
        }
        const 平台::设置 saved = 平台::设置::读取();
        QCOMPARE(saved.news_feed, feed);
        // Read back, the cities are split and trimmed into three names, while the reopened field
        // shows the text as typed, full-width comma and blank included.
        QCOMPARE(saved.more_cities, (QStringList{"北京", "上海", "杭州"}));
        设置窗口 again(QStringLiteral("龙岗"));
        QCOMPARE(字段(again, "news_feed")->text(), feed);
        QCOMPARE(字段(again, "more_cities")->text(), cities);
        // emptied: the news page and the one city again
        字段(again, "news_feed")->clear();
        字段(again, "more_cities")->clear();
        QVERIFY(again.保存());
        QCOMPARE(平台::设置::读取().news_feed, QString());
        QCOMPARE(平台::设置::读取().more_cities, QStringList());
    }

    // Only the keys the user changed are written; every other line stays.
    void saveChangesOnlyWhatChanged()
    {
        // A comment line, an inline "; office" comment, an unknown key, a blank line and a second
        // section test that the writer edits lines in place.
        const QByteArray mine = "; my settings\n[General]\nnews_host=old.example ; office\nweather_appkey=k1\n"
                                "later_key=7\n\n[Window]\nx=1\n";
        测试::写入(平台::设置::文件路径(), mine);
        设置窗口 d(QStringLiteral("龙岗"));
        字段(d, "news_host")->setText(QStringLiteral("new.example"));
        字段(d, "timeout_s")->setText(QStringLiteral("9"));
        QVERIFY(d.保存());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // news_host keeps its inline comment with only the value replaced, and timeout_s, absent
        // before, is added at the end of [General], ahead of the blank line before [Window].
        QCOMPARE(测试::读取(平台::设置::文件路径()),
                 QByteArray("; my settings\n[General]\nnews_host=new.example ; office\nweather_appkey=k1\n"
                            "later_key=7\ntimeout_s=9\n\n[Window]\nx=1\n"));
        QCOMPARE(平台::设置::读取().timeout_s, 9);
    }

    void nothingChangedWritesNothing()
    {
        {
            设置窗口 d(QStringLiteral("龙岗"));
            // With no file and no change, the save succeeds without creating the file.
            QVERIFY(d.保存());
        }
        QVERIFY(!QFile::exists(平台::设置::文件路径()));
        const QByteArray mine = "news_host = a.example\n";
        测试::写入(平台::设置::文件路径(), mine);
        设置窗口 d(QStringLiteral("龙岗"));
        QVERIFY(d.保存());
        // An existing file stays byte for byte as it was, blanks around '=' included, when nothing
        // changed.
        QCOMPARE(测试::读取(平台::设置::文件路径()), mine);
    }

    void saveThatFailsSaysWhyAndStays()
    {
        // mkpath puts a folder at the settings file's path, so writing the file has to fail.
        QVERIFY(QDir().mkpath(平台::设置::文件路径())); // a folder in the way
        设置窗口 d(QStringLiteral("龙岗"));
        字段(d, "news_host")->setText(QStringLiteral("n.example"));
        QVERIFY(!d.保存());
        // The failure message names the settings file; the dialog is not accepted, its result
        // still 0, the value of QDialog::Rejected, and the folder stays.
        QVERIFY2(结果(d).contains(QStringLiteral("设置.ini")), qPrintable(结果(d)));
        QCOMPARE(d.result(), 0);
        QVERIFY(QFileInfo(平台::设置::文件路径()).isDir());
    }

    // Saved from the window, the change applies to the next action; no
    // restart.
    void savedSettingsApplyToTheNextAction()
    {
        QStringList boxes;
        主窗口::外界 world;
        // Message boxes go through 主窗口::外界 into a list, so no box blocks the test and each text
        // can be checked.
        world.消息框 = [&](const QString &, const QString &text, 消息框::图标) { boxes << text; };
        主窗口 w(world);
        // 设置_Click opens the dialog modally and blocks, so the edit and the click are queued
        // first; the zero-delay timer fires inside the dialog's event loop, once it is the active
        // modal widget.
        QTimer::singleShot(0, &w, [] {
            auto *d = static_cast<设置窗口 *>(QApplication::activeModalWidget());
            字段(*d, "report_viewer")->setText(QStringLiteral("/nonexistent/viewer2"));
            QTest::mouseClick(测试::控件<QPushButton>(*d, QStringLiteral("保存")), Qt::LeftButton);
        });
        w.设置_Click();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // The next action uses the viewer just saved; that path does not exist, so exactly one
        // message box appears and names it, with no restart of the window.
        w.Command1_Click();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].contains(QStringLiteral("/nonexistent/viewer2")), qPrintable(boxes[0]));
    }

    // Under the main window's style sheet, which the dialog takes on, a
    // disabled button or field is drawn otherwise than an enabled one.
    void disabledControlsLookDisabled_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("保存") << "保存";
        QTest::newRow("测试连接") << "测试连接";
        QTest::newRow("a field") << "news_host";
    }
    void disabledControlsLookDisabled()
    {
        QFETCH(QString, control);
        主窗口 w;
        // With the main window as parent the dialog takes on its style sheet; this overload takes
        // the data folder explicitly.
        设置窗口 d(QStringLiteral("龙岗"), 平台::数据文件夹(), &w);
        // A valid host keeps 保存 and 测试连接 enabled until the test disables one of them.
        字段(d, "news_host")->setText(QStringLiteral("n.example"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QWidget *widget = 测试::控件(d, control);
        // grab renders the widget, so what is compared is what is drawn, not the enabled flag.
        const QImage enabled = widget->grab().toImage();
        widget->setEnabled(false);
        const QImage disabled = widget->grab().toImage();
        QVERIFY(enabled != disabled);
        // and the text itself is lighter
        const auto darkest = [](const QImage &image) {
            int least = 255;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 2; x < image.width() - 2; ++x)
                    least = std::min(least, qGray(image.pixel(x, y)));
            return least;
        };
        // Disabled text must be more than 40 levels lighter: if the enabled text's darkest pixel
        // is 30, the disabled one must be above 70.
        QVERIFY2(darkest(disabled) > darkest(enabled) + 40,
                 qPrintable(QStringLiteral("%1 %2").arg(darkest(enabled)).arg(darkest(disabled))));
    }

    // The line that says what is wrong with a value keeps its place when
    // it is empty: no field or button moves when it comes or goes, and each
    // message fits its line at the dialog's least width.
    void messagesDoNotMoveTheFields_data()
    {
        // Each row makes one field's message appear, including cache_days, which fieldChecks does
        // not cover.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("host with a scheme") << "news_host"
                                            << "https://news.example.com";
        QTest::newRow("host with a path") << "weather_host"
                                          << "weather.example.com/jisuapi";
        QTest::newRow("files host with a user") << "files_host"
                                                << "me@files.example.com";
        QTest::newRow("time limit zero") << "timeout_s"
                                         << "0";
        QTest::newRow("days not a number") << "cache_days"
                                           << "soon";
        QTest::newRow("CA file missing") << "ca_file"
                                         << "/nonexistent/ca.pem";
        QTest::newRow("CA file a folder") << "ca_file"
                                          << "/";
        QTest::newRow("CA file too big") << "ca_file"
                                         << "big";
        QTest::newRow("feed over http") << "news_feed"
                                        << "http://feeds.example/rss";
        QTest::newRow("more than eight cities") << "more_cities"
                                                << "北京,上海,广州,深圳,杭州,南京,成都,武汉,西安,重庆,天津";
    }
    void messagesDoNotMoveTheFields()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        // 2 << 20 is 2,097,152 bytes, written into the temporary folder, which lives until the
        // function returns; "big" is replaced by that file's path.
        if (value == u"big") {
            value = dir.filePath(QStringLiteral("big.pem"));
            测试::写入(value, QByteArray(2 << 20, 'x'));
        }
        设置窗口 d(QStringLiteral("龙岗"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // At the least width the messages have the least room, so a message that fits there fits
        // at any width.
        d.resize(d.minimumWidth(), d.height());
        // processEvents lets the resize and the layout settle before the positions are taken.
        QCoreApplication::processEvents();
        const QMap<QString, QRect> before = 位置(d);
        const QSize size = d.size();
        字段(d, key)->setText(value);
        QCoreApplication::processEvents();
        QLabel *hint = 测试::控件<QLabel>(d, key + QStringLiteral("_提示"));
        QVERIFY(hint->isVisible());
        QVERIFY(!hint->text().isEmpty());
        // horizontalAdvance is the drawn width of the text in the label's font; it must not exceed
        // the label's width, or the message would be cut.
        QVERIFY2(hint->fontMetrics().horizontalAdvance(hint->text()) <= hint->width(),
                 qPrintable(QStringLiteral("%1: %2 px in %3")
                                .arg(hint->text())
                                .arg(hint->fontMetrics().horizontalAdvance(hint->text()))
                                .arg(hint->width())));
        // Neither any position nor the dialog's size may change when the message appears, and the
        // positions must still match once it is gone.
        QCOMPARE(位置(d), before);
        QCOMPARE(d.size(), size);
        字段(d, key)->clear();
        QCoreApplication::processEvents();
        QVERIFY(!hint->isVisible());
        QCOMPARE(位置(d), before);
    }

    // What a test of the sources found was for the values as they were: a
    // change to any field clears it.
    void fieldChangeClearsTheTestResult_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("a source") << "news_host";
        QTest::newRow("the time limit") << "timeout_s";
        QTest::newRow("the viewer") << "report_viewer";
    }
    void fieldChangeClearsTheTestResult()
    {
        QFETCH(QString, key);
        设置窗口 d(QStringLiteral("北京"));
        for (const char *host : {"news_host", "weather_host", "files_host"})
            字段(d, host)->setText(m_server->主机());
        字段(d, "ca_file")->setText(服务器::CA文件());
        // 测试连接 returns when the test is over, with 结果 filled; a news line starting "新闻：正常" shows
        // the server was reached.
        d.测试连接();
        QVERIFY(结果(d).startsWith(QStringLiteral("新闻：正常")));
        // Appending "9" changes any field's text, whatever it held, and keeps timeout_s a valid
        // number.
        字段(d, key)->setText(字段(d, key)->text() + QStringLiteral("9"));
        QCOMPARE(结果(d), QString());
    }

    // 保存 from the window: a change of where the sources are, or of how they
    // are asked, asks them again at once, so a report is never made of what
    // the old settings brought (or of nothing); any other change applies to
    // the next action.
    void saveRefreshesWhatItAffects_data()
    {
        QTest::addColumn<QString>("key");
        // In the "sources set" row the value is unused: the three hosts and the CA file are set
        // from the server inside the timer instead.
        QTest::addColumn<QString>("value"); // the sources server's, for the hosts
        QTest::addColumn<bool>("refresh");
        QTest::newRow("sources set") << "news_host"
                                     << "" << true;
        QTest::newRow("time limit") << "timeout_s"
                                    << "7" << true;
        QTest::newRow("viewer") << "report_viewer"
                                << "/bin/true" << false;
        QTest::newRow("days of old weather") << "cache_days"
                                             << "7" << false;
        QTest::newRow("more cities") << "more_cities"
                                     << "北京,杭州" << true;
    }
    void saveRefreshesWhatItAffects()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, refresh);
        // Except in the row that sets the sources, the server's hosts are in the settings before
        // the window loads, so a first headline is already shown.
        if (key != u"news_host")
            m_server->写入设置();
        // With report_viewer set, opening the report needs no message box; boxes must stay empty
        // to the end.
        测试::写入设置项(QStringLiteral("report_viewer"), QStringLiteral("true"));
        QStringList boxes;
        主窗口::外界 world;
        world.消息框 = [&](const QString &, const QString &text, 消息框::图标) { boxes << text; };
        主窗口 w(world);
        w.Form_Load();
        // Counted after Form_Load, so only requests caused by the save add to it.
        const int newsBefore = m_server->次数(新闻路径);
        const QString firstBefore = 测试::控件<QLabel>(w, QStringLiteral("新闻1"))->text();
        QCOMPARE(firstBefore.isEmpty(), key == u"news_host"); // no source set yet
        QTimer::singleShot(0, &w, [&] {
            auto *d = static_cast<设置窗口 *>(QApplication::activeModalWidget());
            if (key == u"news_host") {
                for (const char *host : {"news_host", "weather_host", "files_host"})
                    字段(*d, host)->setText(m_server->主机());
                字段(*d, "ca_file")->setText(服务器::CA文件());
            } else {
                字段(*d, key)->setText(value);
            }
            QTest::mouseClick(测试::控件<QPushButton>(*d, QStringLiteral("保存")), Qt::LeftButton);
        });
        // The menu action opens the dialog modally; the timer queued above edits a field and
        // clicks 保存 inside the dialog's loop.
        菜单项(w, QStringLiteral("设置…"))->trigger();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // A change to the sources, the time limit or the cities asks the news page again once, at
        // once; the viewer and cache_days ask nothing.
        QCOMPARE(m_server->次数(新闻路径), newsBefore + (refresh ? 1 : 0));
        const QString status = 测试::控件<QLabel>(w, QStringLiteral("状态"))->text();
        // The status line tells whether the change took effect now or only from the next action.
        QVERIFY2(status.endsWith(refresh ? QStringLiteral("设置已保存")
                                         : QStringLiteral("设置已保存，下一次操作起生效")),
                 qPrintable(status));
        QVERIFY(!测试::控件<QLabel>(w, QStringLiteral("新闻1"))->text().isEmpty());
        // a report now has the headlines
        QTest::mouseClick(测试::控件<QPushButton>(w, QStringLiteral("Command1")), Qt::LeftButton);
        // The report is written in the system code page, so it is decoded with it before it is
        // searched.
        const QString report = 平台::代码页::系统().解码(测试::读取(生成早报::早报路径()));
        // The headline shown in 新闻1 must be item 1 of the report, and no item 1 may be empty.
        QVERIFY2(report.contains(QStringLiteral("\r\n1:") + 测试::控件<QLabel>(w, QStringLiteral("新闻1"))->text()),
                 qPrintable(report));
        QVERIFY(!report.contains(QStringLiteral("\r\n1:\r\n")));
        QCOMPARE(boxes, QStringList());
    }

    // The test asks each source once with the values in the fields, before
    // any save, and never shows the key.
    void connectionTestAsksEachSourceOnce()
    {
        // A 32-character key, easy to spot if any of it leaked into the result.
        const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
        设置窗口 d(QStringLiteral("北京市"));
        for (const char *host : {"news_host", "weather_host", "files_host"})
            字段(d, host)->setText(m_server->主机());
        字段(d, "ca_file")->setText(服务器::CA文件());
        字段(d, "weather_appkey")->setText(key);
        d.测试连接();
        const QStringList lines = 结果(d).split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("新闻：正常，有 10 条新闻"));
        QCOMPARE(lines[1], QStringLiteral("天气：正常，北京市 晴"));
        QVERIFY2(lines[2].startsWith(QStringLiteral("数据库：正常，名言警句.mdb 可以下载")), qPrintable(lines[2]));
        QCOMPARE(m_server->次数(新闻路径), 1);
        QCOMPARE(m_server->次数(天气路径), 1);
        QCOMPARE(m_server->次数(名言库路径), 1);
        // The key travels in the weather query next to the city code, yet 结果 must never show it.
        QVERIFY(m_server->最后查询(天气路径).contains(QStringLiteral("citycode=101010100&appkey=") + key));
        QVERIFY(!结果(d).contains(key));
        // The test uses the fields' values without saving: no settings file appears, and the
        // dialog stays savable and testable.
        QVERIFY(!QFile::exists(平台::设置::文件路径())); // nothing saved
        QVERIFY(d.可保存());
        QVERIFY(可点(d, "测试连接"));
    }

    void connectionTestSaysWhatFailed_data()
    {
        // fault names what a row breaks; an empty fault breaks nothing, and the city alone changes
        // the weather line.
        QTest::addColumn<QString>("fault"); // what is wrong
        QTest::addColumn<QString>("city");
        // A line ending in '*' only has to begin with the text before it, and "*" alone matches
        // any line.
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("news page missing") << "news 404"
                                           << "北京" << QStringList{"新闻：服务器回答 404", "天气：正常，北京 晴", "*"};
        QTest::newRow("city not in the table")
            << ""
            << "火星" << QStringList{"新闻：正常，有 10 条新闻", "天气：城市表中没有“火星”，未测试", "*"};
        QTest::newRow("no answer for the city")
            << ""
            << "朝阳" << QStringList{"*", "天气：服务没有“朝阳”的天气（回答 404）", "*"};
        QTest::newRow("weather service fails") << "weather 500"
                                               << "朝阳" << QStringList{"*", "天气：服务器回答 500", "*"};
        QTest::newRow("answer for another key") << "weather junk"
                                                << "北京" << QStringList{"*", "天气：回答中没有“北京”的天气*", "*"};
        QTest::newRow("nothing set") << "no hosts"
                                     << "北京"
                                     << QStringList{"新闻：未设置，不取新闻", "天气：未设置，不取天气",
                                                    "数据库：未设置，用程序自带的数据库"};
        // Without the CA file the server's certificate is not trusted, so every one of the three
        // requests fails.
        QTest::newRow("certificate not trusted")
            << "no CA"
            << "北京" << QStringList{"新闻：新闻请求失败：*", "天气：*", "数据库：*"};
        QTest::newRow("database is no database")
            << "database junk"
            << "北京" << QStringList{"*", "*", "数据库：名言警句.mdb 不是数据库：*"};
    }
    void connectionTestSaysWhatFailed()
    {
        QFETCH(QString, fault);
        QFETCH(QString, city);
        QFETCH(QStringList, lines);
        设置窗口 d(city);
        if (fault != u"no hosts") {
            for (const char *host : {"news_host", "weather_host", "files_host"})
                字段(d, host)->setText(m_server->主机());
        }
        if (fault != u"no CA")
            字段(d, "ca_file")->setText(服务器::CA文件());
        // 设置行为 makes a path answer with the given status code; 设置垃圾应答 makes it answer with content
        // the readers reject, as these rows expect.
        if (fault == u"news 404")
            m_server->设置行为(新闻路径, 服务器::行为::状态码, 404);
        if (fault == u"weather 500")
            m_server->设置行为(天气路径, 服务器::行为::状态码, 500);
        if (fault == u"weather junk")
            m_server->设置垃圾应答(天气路径, 300);
        if (fault == u"database junk")
            m_server->设置垃圾应答(名言库路径, 5000);
        d.测试连接();
        const QStringList got = 结果(d).split(u'\n');
        QCOMPARE(got.size(), lines.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            // "…*" is a beginning
            const bool match = lines[i].endsWith(u'*') ? got[i].startsWith(lines[i].chopped(1)) : got[i] == lines[i];
            QVERIFY2(match, qPrintable(got[i]));
        }
    }

    // With a feed in its field the test asks the feed, read as the news
    // step reads it, and not the news page.
    void connectionTestOfAFeed_data()
    {
        QTest::addColumn<QString>("file"); // of the feed fixtures
        QTest::addColumn<QString>("line");
        QTest::newRow("RSS 2.0") << "rss20.xml"
                                 << "新闻：正常，RSS，10 条";
        QTest::newRow("Atom") << "atom.xml"
                              << "新闻：正常，Atom，7 条";
        QTest::newRow("GB2312") << "gb2312.xml"
                                << "新闻：正常，RSS，3 条";
        QTest::newRow("an HTML page") << "page.html"
                                      << "新闻：新闻频道无法读取：不是 RSS 或 Atom 文档（根元素为 html）";
        QTest::newRow("a channel without items") << "empty_channel.xml"
                                                 << "新闻：页面中没有新闻";
        QTest::newRow("not there") << "missing.xml"
                                   << "新闻：服务器回答 404";
    }
    void connectionTestOfAFeed()
    {
        QFETCH(QString, file);
        QFETCH(QString, line);
        // A second server serves the feed fixtures; each row names one file and the news line it
        // must give.
        服务器 feeds(测试::源文件(QStringLiteral("tests/sources/fixtures/feeds")));
        QVERIFY2(feeds.已启动(), qPrintable(feeds.错误()));
        设置窗口 d(QStringLiteral("北京"));
        // news_host is set too: a feed in its field takes precedence, and the news page must get
        // no request.
        字段(d, "news_host")->setText(m_server->主机());
        字段(d, "news_feed")->setText(feeds.地址(QStringLiteral("/") + file));
        字段(d, "ca_file")->setText(服务器::CA文件());
        d.测试连接();
        QCOMPARE(结果(d).split(u'\n').value(0), line);
        QCOMPARE(feeds.次数(QStringLiteral("/") + file), 1);
        QCOMPARE(m_server->次数(新闻路径), 0);
    }

    // Esc while a source does not answer ends the request at once; the
    // dialog closes when the test is over.
    void closingDuringTheTestEndsIt()
    {
        // The stalled news path does not answer, so only the time limit or a cancel can end the
        // request.
        m_server->设置行为(新闻路径, 服务器::行为::停顿);
        设置窗口 d(QStringLiteral("北京"));
        字段(d, "news_host")->setText(m_server->主机());
        字段(d, "ca_file")->setText(服务器::CA文件());
        // With a 30 second limit, ending within 5 seconds shows that Esc, not the limit, ended the
        // request.
        字段(d, "timeout_s")->setText(QStringLiteral("30"));
        d.show();
        // Esc is pressed by a timer 300 ms in, so 测试连接 must keep handling events while it waits.
        QTimer::singleShot(300, &d, [&] { QTest::keyClick(&d, Qt::Key_Escape); });
        QElapsedTimer clock;
        clock.start();
        d.测试连接();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // The news line reports the cancel, and the dialog ends hidden and rejected, as Esc closes
        // it.
        QVERIFY2(结果(d).startsWith(QStringLiteral("新闻：新闻请求失败：已取消")), qPrintable(结果(d)));
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
};

MORVANE_TEST_MAIN(SettingsDialogTest)
#include "tst_settings_dialog.moc"
