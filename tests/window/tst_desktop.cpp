// The program itself on an X server of the test's own (Xvfb), as a user
// works with it: the reports reach the clipboard as another program reads
// it, Ctrl+, opens the settings, Esc closes them and the donation dialog.
// Skips where there is no Xvfb or the build has no xcb.

#include "testenv.h"

#include "window/main_window.h"
#include "platform/codepage.h"
#include "platform/datafolder.h"
#include "report/write.h"
#include "source_server.h"
#include "x_server.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

using 服务器 = 测试::来源服务器;

namespace {

const QString 名言库路径 = QStringLiteral("/dorn/名言警句.mdb");

constexpr auto 逗号 = "0x2c";
constexpr auto Esc = "0xff1b";
constexpr auto 回车 = "0xff0d";
constexpr auto 字母c = "0x63";
const QString 天气路径 = QStringLiteral("/jisuapi/weather");

// The demo's first headline and its link, read without our scans.
QPair<QString, QString> 首条演示新闻()
{
    const QString page = QString::fromUtf8(测试::读取(
        测试::源文件(QStringLiteral("data/demo/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html"))));
    return {QRegularExpression(QStringLiteral("\"title\":\"([^\"]*)\"")).match(page).captured(1),
            QRegularExpression(QStringLiteral("\"url\":\"([^\"]+)\"")).match(page).captured(1)};
}

} // namespace

class DesktopTest : public QObject
{
    Q_OBJECT

    测试::X服务器 m_x;
    std::unique_ptr<服务器> m_server;
    QProcess m_program;

    QString pid() const { return QString::number(m_program.processId()); }

    QStringList titles() const
    {
        QByteArray out;
        m_x.运行工具({QStringLiteral("titles"), pid()}, &out);
        return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    }

    // What the clipboard's owner gives for the target, as another program asks.
    QByteArray clipboard(const QString &target) const
    {
        QByteArray out;
        return m_x.运行工具({QStringLiteral("clipboard"), target}, &out) == 0 ? out : QByteArray();
    }

    // Clicks the middle of a control of the main window, placed as designed.
    void click(const char *control)
    {
        const 主窗口 layout;
        const auto *widget = 测试::控件(layout, QString::fromUtf8(control));
        const QPoint at = widget->mapTo(&layout, widget->rect().center());
        QCOMPARE(m_x.运行工具({QStringLiteral("click"), pid(), QString::number(at.x()), QString::number(at.y())}), 0);
    }

    void key(const QString &window, const char *keysym, bool ctrl = false, bool shift = false)
    {
        QStringList args{QStringLiteral("key"), pid(), window, QString::fromLatin1(keysym)};
        if (ctrl)
            args << (shift ? QStringLiteral("ctrl+shift") : QStringLiteral("ctrl"));
        QCOMPARE(m_x.运行工具(args), 0);
    }

    QString reportText() const
    {
        return 平台::代码页::系统()
            .解码(测试::读取(生成早报::早报路径()))
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }

private slots:
    void initTestCase()
    {
        if (!m_x.启动())
            QSKIP(qPrintable(m_x.错误() + QStringLiteral(": the clipboard, Ctrl+, and Esc under X are not checked")));
        m_server = std::make_unique<服务器>();
        QVERIFY2(m_server->已启动(), qPrintable(m_server->错误()));
        测试::清空数据文件夹();
        m_server->写入设置();
        测试::写入设置项(QStringLiteral("report_viewer"), QStringLiteral("true"));
        m_program.setProcessEnvironment(m_x.环境());
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(QStringLiteral(MORVANE_PROGRAM), QStringList());
        QVERIFY(m_program.waitForStarted());
        // The start is over once the sayings are in: clicks during a request
        // would be dropped.
        QTRY_VERIFY2_WITH_TIMEOUT(titles().contains(QStringLiteral("Morvane")), qPrintable(m_x.状况()), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(平台::数据文件(QStringLiteral("名言警句.mdb"))), 30000);
        QTest::qWait(500);
    }

    void cleanupTestCase()
    {
        if (m_program.state() == QProcess::NotRunning)
            return;
        m_program.terminate();
        if (!m_program.waitForFinished(5000))
            m_program.kill();
    }

    void linkedReportOffersHtml()
    {
        QFile::remove(生成早报::早报路径());
        click("生成");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(生成早报::早报路径()), 10000);
        const QStringList targets = QString::fromUtf8(clipboard(QStringLiteral("TARGETS"))).split(u'\n');
        QVERIFY2(targets.contains(QStringLiteral("text/html")), qPrintable(targets.join(u' ')));
        const auto [title, link] = 首条演示新闻();
        const QString html = QString::fromUtf8(clipboard(QStringLiteral("text/html")));
        const QString anchor =
            QStringLiteral("1<a href=\"%1\">%2</a>").arg(link.toHtmlEscaped(), title.toHtmlEscaped());
        QVERIFY2(html.contains(anchor), qPrintable(html));
        QCOMPARE(QString::fromUtf8(clipboard(QStringLiteral("UTF8_STRING"))), reportText());
    }

    void plainReportOffersText()
    {
        QFile::remove(生成早报::早报路径());
        click("Command1");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(生成早报::早报路径()), 10000);
        QTRY_VERIFY(!clipboard(QStringLiteral("TARGETS")).contains("text/html"));
        const QString text = QString::fromUtf8(clipboard(QStringLiteral("UTF8_STRING")));
        QVERIFY2(text.contains(QStringLiteral("\n1:") + 首条演示新闻().first + u'\n'), qPrintable(text));
        QCOMPARE(text, reportText());
    }

    // Ctrl+Shift+C: the report for chats that show only text, each headline
    // followed by its link, as text alone.
    void textReportOnTheClipboard()
    {
        QFile::remove(生成早报::早报路径());
        key(QStringLiteral("Morvane"), 字母c, true, true);
        const auto [title, link] = 首条演示新闻();
        const QString line = QStringLiteral("\n1:") + title + u' ' + link + u'\n';
        QTRY_VERIFY2_WITH_TIMEOUT(QString::fromUtf8(clipboard(QStringLiteral("UTF8_STRING"))).contains(line),
                                  qPrintable(QString::fromUtf8(clipboard(QStringLiteral("UTF8_STRING")))), 10000);
        QVERIFY(!clipboard(QStringLiteral("TARGETS")).contains("text/html"));
        QVERIFY(!QFile::exists(生成早报::早报路径())); // copied only
    }

    // Enter in the city box, where the keyboard is after a click on it,
    // asks for the weather as "更新" does.
    void enterInTheCityBoxUpdates()
    {
        const int before = m_server->次数(天气路径);
        click("城市s");
        key(QStringLiteral("Morvane"), 回车);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->次数(天气路径), before + 1, 10000);
    }

    void ctrlCommaOpensTheSettings()
    {
        key(QStringLiteral("Morvane"), 逗号, true);
        QTRY_VERIFY2_WITH_TIMEOUT(titles().contains(QStringLiteral("设置")), qPrintable(titles().join(u',')), 10000);
        key(QStringLiteral("设置"), Esc);
        QTRY_VERIFY2_WITH_TIMEOUT(!titles().contains(QStringLiteral("设置")), qPrintable(titles().join(u',')), 10000);
    }

    void escClosesTheDonationDialog()
    {
        click("打赏");
        QTRY_VERIFY2_WITH_TIMEOUT(titles().contains(QStringLiteral("打赏作者")), qPrintable(titles().join(u',')),
                                  10000);
        key(QStringLiteral("打赏作者"), Esc);
        QTRY_VERIFY2_WITH_TIMEOUT(!titles().contains(QStringLiteral("打赏作者")), qPrintable(titles().join(u',')),
                                  10000);
        QVERIFY(titles().contains(QStringLiteral("Morvane")));
    }
};

MORVANE_TEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
