// The window against the local sources server when sources fail after good
// starts (the last good values, said with their time, and the weather only
// of its own city), "刷新全部", and a news page that is late at the start.

#include "source_server.h"
#include "message_log.h"
#include "testenv.h"

#include "morning/captions.h"
#include "morning/last_good.h"
#include "window/main_window.h"
#include "window/style.h"
#include "window/message_box.h"
#include "morning/steps.h"
#include "platform/codepage.h"
#include "sources/news_page.h"

#include <QAction>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QtTest>

#include <memory>

using 测试::消息;
using 测试::消息记录;

using 服务器 = 测试::来源服务器;

namespace {

const QString 新闻路径 = QString::fromUtf16(新闻页::路径);
const QString 天气路径 = QStringLiteral("/jisuapi/weather");
const QString 北京编码 = QStringLiteral("101010100");
// What the sources say after the first starts: every headline, link and
// 天气 begins with it, so fresh values are told from kept ones.
const QString 新 = QStringLiteral("新");
// Put before a fresh link's host, so that it is still a web link.
const QByteArray 新链接前缀 = "xin.";

QStringList 天气标题(const 主窗口 &w)
{
    QStringList out;
    for (const char16_t *name : 显示文字::天气标签名)
        out << 测试::控件<QLabel>(w, QString::fromUtf16(name))->text();
    return out;
}

QStringList 新闻标题(const 主窗口 &w)
{
    QStringList out;
    for (int i = 1; i <= 早报状态::新闻条数; ++i)
        out << 测试::控件<QLabel>(w, QStringLiteral("新闻%1").arg(i))->text();
    return out;
}

QStringList 新闻链接(const 主窗口 &w)
{
    QStringList out;
    for (const 新闻条目 &entry : w.早报().新闻)
        out << entry.链接;
    return out;
}

// The status line but the time of the last start or refresh.
// Whether a caption is drawn muted (its values are from before).
bool 是淡色(const 主窗口 &w, const QString &名称)
{
    return 测试::控件<QLabel>(w, 名称)->palette().color(QPalette::WindowText) == 窗口样式::旧值颜色();
}

QString 状态栏(const 主窗口 &w)
{
    return 测试::去掉更新时间(测试::控件<QLabel>(w, QStringLiteral("状态"))->text());
}

// The demo sources in a folder of their own, so that their answers can change.
class 演示来源
{
public:
    演示来源()
    {
        const QString from = 测试::构建文件(QStringLiteral("demo"));
        for (QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            测试::写入(m_根.path() + file.mid(from.size()), 测试::读取(file));
        }
        服务 = std::make_unique<服务器>(m_根.path());
    }

    // Every headline, link and 天气 of the answers from now on begins with 新.
    void 换新()
    {
        const auto change = [&](const QString &path, const QList<QByteArray> &starts) {
            QByteArray bytes = 测试::读取(m_根.path() + path);
            for (const QByteArray &start : starts) {
                const qsizetype value = start.indexOf(":\"") + 2;
                bytes.replace(start, start.left(value) + 新.toUtf8() + start.mid(value));
            }
            测试::写入(m_根.path() + path, bytes);
        };
        // a video's empty link stays empty; a link stays a web link
        change(新闻路径, {"\"title\":\""});
        QByteArray page = 测试::读取(m_根.path() + 新闻路径);
        page.replace("\"url\":\"https://", "\"url\":\"https://" + 新链接前缀);
        测试::写入(m_根.path() + 新闻路径, page);
        for (const QString &code : {QStringLiteral("101280606"), 北京编码})
            change(天气路径 + QLatin1Char('/') + code + QStringLiteral(".json"), {"\"weather\":\""});
    }

    std::unique_ptr<服务器> 服务;

private:
    QTemporaryDir m_根;
};

// What a window showed, and the state it showed it from.
struct 所见
{
    QStringList 新闻;
    QStringList 链接;
    QStringList 天气;
    早报状态 状态;
};

所见 看(const 主窗口 &w)
{
    return {新闻标题(w), 新闻链接(w), 天气标题(w), w.早报()};
}

} // namespace

class LastGoodTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        测试::清空数据文件夹();
        测试::写入设置项(QStringLiteral("report_viewer"), QStringLiteral("true"));
    }

    // A second start after good ones, with a source that fails: the last
    // good values where the source has them (the weather only of the city
    // asked for), said with their time; captions, links and status line.
    void startAfterGoodOnes_data()
    {
        QTest::addColumn<QStringList>("before"); // cities of good starts before, in order
        QTest::addColumn<QString>("news");       // ok, cut, junk, stall
        QTest::addColumn<QString>("weather");    // ok, cut, stall
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("headlines"); // fresh, kept, none
        QTest::addColumn<QString>("forecast");  // fresh, kept, none
        QTest::addColumn<QString>("status");    // {news}, {weather}: the times of the kept values
        QTest::addColumn<int>("boxes");

        const QStringList 龙岗{QStringLiteral("龙岗")};
        const QString newsCut = QStringLiteral("新闻请求失败：连接中断；{news}");
        const QString weatherCut = QStringLiteral("天气请求失败：连接中断；{weather}");
        QTest::newRow("all fresh") << 龙岗 << "ok"
                                   << "ok"
                                   << "龙岗"
                                   << "fresh"
                                   << "fresh"
                                   << "" << 0;
        QTest::newRow("news cut") << 龙岗 << "cut"
                                  << "ok"
                                  << "龙岗"
                                  << "kept"
                                  << "fresh" << newsCut << 0;
        QTest::newRow("news junk") << 龙岗 << "junk"
                                   << "ok"
                                   << "龙岗"
                                   << "kept"
                                   << "fresh"
                                   << "新闻页面中没有新闻；{news}" << 0;
        QTest::newRow("news stalls, nothing kept") << QStringList() << "stall"
                                                   << "ok"
                                                   << "龙岗"
                                                   << "none"
                                                   << "fresh"
                                                   << "新闻请求失败：连接超时" << 0;
        QTest::newRow("weather cut, same city") << 龙岗 << "ok"
                                                << "cut"
                                                << "龙岗"
                                                << "fresh"
                                                << "kept" << weatherCut << 0;
        QTest::newRow("weather stalls, same city") << 龙岗 << "ok"
                                                   << "stall"
                                                   << "龙岗"
                                                   << "fresh"
                                                   << "kept"
                                                   << "天气请求失败：连接超时；{weather}" << 0;
        QTest::newRow("weather cut, another city") << 龙岗 << "ok"
                                                   << "cut"
                                                   << "北京"
                                                   << "fresh"
                                                   << "none"
                                                   << "天气请求失败：连接中断" << 0;
        QTest::newRow("two cities kept, the other one newer") << QStringList{"龙岗", "北京"} << "ok"
                                                              << "cut"
                                                              << "龙岗"
                                                              << "fresh"
                                                              << "kept" << weatherCut << 0;
        QTest::newRow("unknown city") << 龙岗 << "ok"
                                      << "ok"
                                      << "火星城"
                                      << "fresh"
                                      << "none"
                                      << "“火星城”不在城市表中" << 1;
        QTest::newRow("everything down") << 龙岗 << "cut"
                                         << "cut"
                                         << "龙岗"
                                         << "kept"
                                         << "kept" << newsCut + QStringLiteral("；") + weatherCut << 0;
    }
    void startAfterGoodOnes()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, news);
        QFETCH(QString, weather);
        QFETCH(QString, city);
        QFETCH(QString, headlines);
        QFETCH(QString, forecast);
        QFETCH(QString, status);
        QFETCH(int, boxes);

        演示来源 sources;
        服务器 &server = *sources.服务;
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        server.写入设置();
        消息记录 shown;
        QHash<QString, 所见> good; // by city
        for (const QString &first : before) {
            主窗口 w(shown.外界());
            w.Form_Load(first);
            QCOMPARE(状态栏(w), QString());
            good[first] = 看(w);
        }
        sources.换新();
        测试::写入设置项(QStringLiteral("timeout_s"), 1);
        const auto fail = [&](const QString &path, const QString &how) {
            if (how == u"cut")
                server.设置行为(path, 服务器::行为::中途断开);
            else if (how == u"stall")
                server.设置行为(path, 服务器::行为::停顿);
            else if (how == u"junk")
                server.设置垃圾应答(path, 1000);
        };
        fail(新闻路径, news);
        fail(天气路径, weather);

        主窗口 w(shown.外界());
        w.Form_Load(city);
        const 所见 now = 看(w);
        const 所见 first = good.value(before.value(0));
        if (headlines == u"fresh") {
            for (int i = 0; i < 早报状态::新闻条数; ++i) {
                QVERIFY2(now.新闻[i].startsWith(新), qPrintable(now.新闻[i]));
                QVERIFY2(now.链接[i].isEmpty()
                             || now.链接[i].startsWith(QStringLiteral("https://") + QString::fromLatin1(新链接前缀)),
                         qPrintable(now.链接[i]));
            }
            QCOMPARE(now.状态.新闻来历.类, 数据来历::类别::新鲜);
        } else if (headlines == u"kept") {
            QCOMPARE(now.新闻, first.新闻);
            QCOMPARE(now.链接, first.链接);
            QCOMPARE(now.状态.新闻来历, (数据来历{数据来历::类别::旧存, first.状态.新闻来历.时间}));
        } else {
            QCOMPARE(now.新闻, QStringList(早报状态::新闻条数, QString()));
            QCOMPARE(now.链接, QStringList(早报状态::新闻条数, QString()));
        }
        const 所见 sameCity = good.value(city);
        if (forecast == u"fresh") {
            QVERIFY2(now.天气[0].startsWith(新), qPrintable(now.天气[0]));
            if (!sameCity.天气.isEmpty())
                QCOMPARE(now.天气.mid(1), sameCity.天气.mid(1));
        } else if (forecast == u"kept") {
            QCOMPARE(now.天气, sameCity.天气);
            QCOMPARE(now.状态.天气来历, (数据来历{数据来历::类别::旧存, sameCity.状态.天气来历.时间}));
        } else {
            QCOMPARE(now.天气, QStringList(天气页::项数, QString()));
        }
        status.replace(QStringLiteral("{news}"), 上次数据::截至说明(first.状态.新闻来历.时间, 平台::系统时间()));
        if (forecast == u"kept")
            status.replace(QStringLiteral("{weather}"), 获取天气::截至说明(sameCity.状态, 平台::系统时间()));
        QCOMPARE(状态栏(w), status);
        QCOMPARE(shown.列表.size(), boxes);
        // Kept values are drawn muted, their time in the tooltip.
        QCOMPARE(是淡色(w, QStringLiteral("新闻1")), headlines == u"kept");
        QCOMPARE(是淡色(w, QStringLiteral("新闻10")), headlines == u"kept");
        QCOMPARE(是淡色(w, QStringLiteral("天气")), forecast == u"kept");
        QCOMPARE(是淡色(w, QStringLiteral("穿衣指数2")), forecast == u"kept");
        if (headlines == u"kept")
            QVERIFY(测试::控件<QLabel>(w, QStringLiteral("新闻1"))
                        ->toolTip()
                        .endsWith(u'\n' + 上次数据::截至说明(first.状态.新闻来历.时间, 平台::系统时间())));
        if (forecast == u"kept")
            QVERIFY(测试::控件<QLabel>(w, QStringLiteral("天气"))
                        ->toolTip()
                        .endsWith(u'\n' + 获取天气::截至说明(sameCity.状态, 平台::系统时间())));
    }

    // A report written with the sources down keeps what the status line
    // says of them (with their time), and says after it that it was copied.
    void reportKeepsWhatTheSourcesSaid()
    {
        演示来源 sources;
        服务器 &server = *sources.服务;
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        server.写入设置();
        {
            主窗口 good;
            good.Form_Load();
        }
        server.设置行为(新闻路径, 服务器::行为::中途断开);
        server.设置行为(天气路径, 服务器::行为::中途断开);
        主窗口 w;
        w.Form_Load();
        const QString down = 测试::控件<QLabel>(w, QStringLiteral("状态"))->text();
        QVERIFY2(down.count(QStringLiteral("数据截至")) == 2 && down.contains(QStringLiteral("；更新于 ")),
                 qPrintable(down));
        for (const char *button : {"Command1", "生成", "Command1"}) {
            QTest::mouseClick(测试::控件<QAbstractButton>(w, QString::fromUtf8(button)), Qt::LeftButton);
            QCOMPARE(测试::控件<QLabel>(w, QStringLiteral("状态"))->text(),
                     down + QStringLiteral("；早报已复制，可直接粘贴"));
        }
        // the sources asked again: what they say now
        server.重置();
        for (QAction *action : w.actions())
            if (action->text() == u"刷新全部")
                action->trigger();
        QCOMPARE(状态栏(w), QString());
        QVERIFY(!是淡色(w, QStringLiteral("新闻1")));
    }

    // "刷新全部" (F5, and the entry of the context menu): one request for the
    // news page, one for the weather of the city in the box (not saved), a
    // new saying; captions and links take the new values. "更新" asks for
    // the weather alone.
    void refreshAll()
    {
        演示来源 sources;
        服务器 &server = *sources.服务;
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        server.写入设置();
        消息记录 shown;
        主窗口 w(shown.外界());
        w.Form_Load();
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QByteArray cityFile = 测试::读取(生成城市::城市文件路径());

        QTest::mouseClick(测试::控件<QAbstractButton>(w, QStringLiteral("更新")), Qt::LeftButton);
        QCOMPARE(server.次数(新闻路径), 1);
        QCOMPARE(server.次数(天气路径), 2);

        sources.换新();
        测试::控件<QLineEdit>(w, QStringLiteral("城市s"))->setText(QStringLiteral("北京"));
        const 所见 before = 看(w);
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(server.次数(新闻路径), 2);
        QCOMPARE(server.次数(天气路径), 3);
        QVERIFY(server.最后查询(天气路径).contains(QStringLiteral("citycode=") + 北京编码));
        const 所见 after = 看(w);
        for (int i = 0; i < 早报状态::新闻条数; ++i) {
            QCOMPARE(after.新闻[i], 新 + before.新闻[i]);
            QCOMPARE(after.链接[i], before.链接[i].isEmpty()
                                        ? QString()
                                        : QString(before.链接[i])
                                              .replace(QStringLiteral("https://"),
                                                       QStringLiteral("https://") + QString::fromLatin1(新链接前缀)));
        }
        QVERIFY2(after.天气[0].startsWith(新), qPrintable(after.天气[0]));
        QCOMPARE(after.状态.天气城市, QStringLiteral("北京"));
        QVERIFY(after.状态.一言来历.时间 > before.状态.一言来历.时间);
        QCOMPARE(状态栏(w), QString());
        QCOMPARE(测试::读取(生成城市::城市文件路径()), cityFile);

        // The same from the context menu.
        QAction *refresh = nullptr;
        for (QAction *action : w.actions()) {
            if (action->text() == u"刷新全部")
                refresh = action;
        }
        QVERIFY(refresh);
        QCOMPARE(w.contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(refresh->shortcut(), QKeySequence(Qt::Key_F5));
        refresh->trigger();
        QCOMPARE(server.次数(新闻路径), 3);
        QCOMPARE(server.次数(天气路径), 4);

        // Sources down: what the window shows stays, said with its time.
        server.设置行为(新闻路径, 服务器::行为::中途断开);
        server.设置行为(天气路径, 服务器::行为::中途断开);
        const 所见 good = 看(w);
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(新闻标题(w), good.新闻);
        QCOMPARE(天气标题(w), good.天气);
        QCOMPARE(状态栏(w), QStringLiteral("新闻请求失败：连接中断；%1；天气请求失败：连接中断；%2")
                                .arg(上次数据::截至说明(good.状态.新闻来历.时间, 平台::系统时间()),
                                     获取天气::截至说明(good.状态, 平台::系统时间())));
        // another city, nothing kept for it: 北京's weather goes
        测试::控件<QLineEdit>(w, QStringLiteral("城市s"))->setText(QStringLiteral("杭州"));
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(天气标题(w), QStringList(天气页::项数, QString()));
        QVERIFY(shown.列表.isEmpty());
    }

    // The news page late at the start: the window is up 1.5 s after the
    // start, says that the news is on its way and shows the kept headlines,
    // said as such; the failure is said when the time limit is over. A page
    // in time: the window comes with the headlines, as ever.
    void lateNewsPage_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("late");
        QTest::newRow("late, headlines kept") << true << true;
        QTest::newRow("late, nothing kept") << false << true;
        QTest::newRow("in time") << true << false;
    }
    void lateNewsPage()
    {
        QFETCH(bool, kept);
        QFETCH(bool, late);
        服务器 server;
        QVERIFY2(server.已启动(), qPrintable(server.错误()));
        server.写入设置();
        QStringList good;
        早报状态 goodState;
        if (kept) {
            主窗口 first;
            first.Form_Load();
            good = 新闻标题(first);
            goodState = first.早报();
        }
        测试::写入设置项(QStringLiteral("timeout_s"), 3);
        if (late)
            server.设置行为(新闻路径, 服务器::行为::停顿);

        主窗口 w;
        // What the window shows when it first shows.
        struct
        {
            qint64 at = -1;
            QStringList 新闻;
            QString 状态;
        } first;
        QElapsedTimer clock;
        class 看显示 : public QObject
        {
        public:
            std::function<void()> seen;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Show)
                    seen();
                return false;
            }
        } watch;
        watch.seen = [&] {
            if (first.at < 0)
                first = {clock.elapsed(), 新闻标题(w), 状态栏(w)};
        };
        w.installEventFilter(&watch);
        clock.start();
        w.Form_Load();
        w.removeEventFilter(&watch);

        QVERIFY(w.isVisible());
        if (!late) {
            QVERIFY2(first.at < 1400, qPrintable(QString::number(first.at)));
            QVERIFY(first.新闻[0].size() > 1);
            QCOMPARE(first.状态, QString());
            return;
        }
        QVERIFY2(first.at >= 1400 && first.at < 2000, qPrintable(QString::number(first.at)));
        if (kept) {
            QCOMPARE(first.新闻, good);
            QCOMPARE(first.状态,
                     QStringLiteral("正在获取新闻…；") + 上次数据::截至说明(goodState.新闻来历.时间, 平台::系统时间()));
            QCOMPARE(新闻标题(w), good);
            QCOMPARE(状态栏(w), QStringLiteral("新闻请求失败：连接超时；")
                                    + 上次数据::截至说明(goodState.新闻来历.时间, 平台::系统时间()));
        } else {
            QCOMPARE(first.新闻, QStringList(早报状态::新闻条数, QString()));
            QCOMPARE(first.状态, QStringLiteral("正在获取新闻…"));
            QCOMPARE(状态栏(w), QStringLiteral("新闻请求失败：连接超时"));
        }
        QVERIFY(clock.elapsed() >= 3000); // the request's time limit
    }
};

MORVANE_TEST_MAIN(LastGoodTest)
#include "tst_last_good.moc"
