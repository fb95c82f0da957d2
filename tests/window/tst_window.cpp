// The main window as designed, its handlers, the city file and the report buttons.

#include "testenv.h"
#include "message_log.h"
#include "source_server.h"

#include "morning/captions.h"
#include "window/donation.h"
#include "window/labels.h"
#include "window/style.h"
#include "morning/last_good.h"
#include "window/main_window.h"
#include "window/message_box.h"
#include "window/settings_dialog.h"
#include "window/qt_translation.h"
#include "window/clipboard.h"
#include "morning/steps.h"
#include "platform/datafolder.h"
#include "platform/failure.h"
#include "platform/settings.h"
#include "report/write.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QGroupBox>
#include <QMessageBox>
#include <QMimeData>
#include <QTranslator>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QtTest>

using 测试::消息;
using 测试::消息记录;

namespace {

// The city-file tests pass this code page explicitly through 页环境, so the exact bytes they expect
// are fixed. The window tests instead encode with 平台::代码页::系统().
const 平台::代码页 GB18030("GB18030");

// The steps' environment with the city file in this code page.
步骤环境 页环境(const 平台::代码页 &页)
{
    // Only 页 is set here. Every other member of the environment keeps its default-constructed
    // value.
    步骤环境 env;
    env.页 = 页;
    return env;
}

QString 城市文件()
{
    // Every city-file check reads and writes through this one path, so the tests and 生成城市 always
    // agree on which file is meant.
    return 生成城市::城市文件路径();
}

QString 窗口部件名(const QWidget *w)
{
    // A null parent gives the readable "(none)" instead of dereferencing null. designValues
    // compares container names through this, so a widget at the top level fails with a clear
    // message.
    return w ? w->objectName() : QStringLiteral("(none)");
}

QLabel *标签(const QWidget &w, const QString &名称)
{
    return 测试::控件<QLabel>(w, 名称);
}

QLineEdit *城市框(const QWidget &w)
{
    // "城市s" is the object name that the design rows give the city edit box.
    return 测试::控件<QLineEdit>(w, QStringLiteral("城市s"));
}

QAbstractButton *按钮(const QWidget &w, const QString &名称)
{
    return 测试::控件<QAbstractButton>(w, 名称);
}

// The status line but the time of the last start or refresh.
QString 状态栏(const QWidget &w)
{
    // The refresh time follows the real clock and cannot be predicted, so it is stripped here.
    // refreshTimeInTheStatusLine checks that part on its own with an injected clock.
    return 测试::去掉更新时间(标签(w, QStringLiteral("状态"))->text());
}

// What a tooltip shows, read as Qt reads it (rich text when it looks so).
QString 提示所示(const QString &提示)
{
    // Qt::mightBeRichText decides, as it does for a shown tooltip. A plain tip such as "甲；乙" comes
    // back unchanged, while one that looks like markup is parsed and reduced to its visible text.
    // Comparisons therefore see what the user would read, not the markup.
    return Qt::mightBeRichText(提示) ? QTextDocumentFragment::fromHtml(提示).toPlainText() : 提示;
}

// An HTML fragment as a reader shows it: its text, and the href of its link.
struct 网页所示
{
    QString 文字;
    QString 链接;
};
网页所示 读作网页(const QString &html)
{
    // The fragment is parsed as full HTML, so entities are decoded and tags become formatting
    // rather than text.
    QTextDocument doc;
    doc.setHtml(html);
    网页所示 shown{doc.toPlainText(), {}};
    // Every fragment of every block is visited. When several anchors exist, the last one found
    // wins. With no anchor, 链接 stays empty, which is how a dropped link shows up in
    // clipboardReadsAsTheFile.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                shown.链接 = it.fragment().charFormat().anchorHref();
    return shown;
}

// What a control draws: how many of its pixels are reddish, how many are
// near black, and the darkest grey of those that are not reddish.
struct 墨色
{
    // Count of pixels whose red channel exceeds both green and blue by more than 60.
    int 红 = 0;
    // Count of non-reddish pixels whose grey value is below 60.
    int 黑 = 0;
    // Starts at 255, the lightest grey, so a control made only of reddish pixels reports 255 here.
    int 最深 = 255;
};
墨色 看墨色(QWidget *控件)
{
    // The control is rendered to an image once. Every pixel is then classified, so the counts
    // cover the background as well as the text.
    const QImage image = 控件->grab().toImage();
    墨色 ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // For example, (200, 50, 50) counts as red, while (120, 80, 80) does not, since 120 is
            // not above 140. A mid grey such as (90, 90, 90) falls through to the grey checks.
            if (c.red() > c.green() + 60 && c.red() > c.blue() + 60) {
                ++ink.红;
                continue;
            }
            // qGray weights the channels into one luminance value. keptCaptionsAreMuted treats a
            // darkest value of at least 90 as muted ink and below 60 as full-strength text.
            const int grey = qGray(c.rgb());
            ink.最深 = std::min(ink.最深, grey);
            if (grey < 60)
                ++ink.黑;
        }
    }
    return ink;
}

QAction *菜单项(const QWidget &w, const QString &文字)
{
    // This is a linear search on the exact action text and returns nullptr when nothing matches.
    for (QAction *action : w.actions())
        if (action->text() == 文字)
            return action;
    return nullptr;
}

// This is the status text left by the context menu's copy-as-text action. Several tests check it
// both alone and after failure messages.
const QString 文字复制附注 = QStringLiteral("早报（标题 + 链接）已复制，可直接粘贴");

// The window's state with one change.
template<typename Change>
void 改状态(主窗口 &w, Change change)
{
    // The whole state is read, changed in one place and written back through 设置早报. Each test thus
    // changes one field while the rest stays as the window holds it, and the window redraws
    // through the same path it uses in real runs.
    早报状态 s = w.早报();
    change(s);
    w.设置早报(std::move(s));
}

} // namespace

// QtTest runs each private slot as a test. initTestCase runs once before all of them and init runs
// before each one. A slot named X_data supplies rows that X reads with QFETCH, and X runs once per
// row, with the row's tag as its data tag.
class WindowTest : public QObject
{
    Q_OBJECT

    QString m_viewerLog;

private slots:
    // The fake viewer is installed once per run. Its returned log path is where each launch of the
    // report viewer leaves a line, so the tests can see whether, and how often, a viewer was
    // started.
    void initTestCase() { m_viewerLog = 测试::安装假查看器(); }

    void init()
    {
        // Each test starts from an empty data folder and with no viewer log. A log left by an
        // earlier test therefore cannot make a QTRY_COMPARE or QFile::exists check pass.
        测试::清空数据文件夹();
        QFile::remove(m_viewerLog);
    }

    // Sizes are in twips and the test divides them by 15 into pixels. For example, 新闻框架 at 120,
    // 240, 5655, 3855 becomes the rectangle 8, 16, 377, 257.
    void designValues_data()
    {
        // name, container, left, top, width, height (twips), text at start
        QTest::addColumn<QString>("container");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<QString>("text");
        // The caption defaults to empty for controls whose text is filled in only later from the
        // state.
        auto row = [](const char *name, const char *container, int x, int y, int w, int h, const QString &text = {}) {
            QTest::newRow(name) << QString::fromUtf8(container) << QRect(x, y, w, h) << text;
        };
        row("新闻框架", "主窗口", 120, 240, 5655, 3855, "新闻热点");
        row("Frame1", "主窗口", 120, 4200, 5655, 2055, "每日一言");
        row("天气框架", "主窗口", 6000, 240, 6135, 7095, "天气预报");
        row("Command1", "主窗口", 120, 6360, 2295, 495, "生成微信早报(普通)");
        row("生成", "主窗口", 3480, 6360, 2295, 495, "生成微信早报(含链接)");
        row("打赏", "主窗口", 120, 7080, 2415, 255, "用着不错，打赏作者！");
        row("Label3", "主窗口", 0, 0, 5055, 255);
        // The ten headline labels sit 360 twips (24 px) apart. All are 5055 twips wide except the
        // second at 5175 and the fifth at 5295.
        const int tops[] = {240, 600, 960, 1320, 1680, 2040, 2400, 2760, 3120, 3480};
        const int widths[] = {5055, 5175, 5055, 5055, 5295, 5055, 5055, 5055, 5055, 5055};
        // The row tags 新闻1 to 新闻10 are also the object names that designValues looks up.
        for (int i = 0; i < 10; ++i)
            row(QStringLiteral("新闻%1").arg(i + 1).toUtf8().constData(), "新闻框架", 240, tops[i], widths[i], 255);
        // A height of 0 tells designValues to expect one line of the label's font rather than a
        // fixed height.
        row("每日一言", "Frame1", 240, 360, 5175, 0); // one line of its font high
        row("Label1", "天气框架", 360, 360, 615, 240, "城市：");
        row("城市s", "天气框架", 960, 345, 1215, 270, "龙岗");
        row("更新", "天气框架", 2280, 360, 615, 255, "更新");
        row("Label2_0", "天气框架", 3360, 360, 975, 255, "天气情况：");
        row("天气", "天气框架", 4320, 360, 1455, 255);
        row("Label2_1", "天气框架", 360, 840, 975, 255, "平均气温：");
        row("平均气温", "天气框架", 1200, 840, 615, 255);
        row("Label2_2", "天气框架", 2400, 840, 975, 255, "最低气温：");
        row("最低气温", "天气框架", 3240, 840, 735, 255);
        row("Label2_3", "天气框架", 4200, 840, 975, 255, "最高气温：");
        row("最高气温", "天气框架", 5160, 840, 855, 255);
        row("Label2_9", "天气框架", 360, 1320, 615, 255, "风向：");
        row("风向", "天气框架", 840, 1320, 975, 255);
        row("Label2_10", "天气框架", 2280, 1320, 615, 255, "风速：");
        row("风速", "天气框架", 3000, 1320, 855, 255);
        row("Label2_11", "天气框架", 4320, 1320, 615, 255, "风力：");
        row("风力", "天气框架", 4920, 1320, 855, 255);
        row("Label2_4", "天气框架", 360, 1800, 975, 255, "空调指数：");
        row("空调指数1", "天气框架", 1200, 1800, 2535, 255);
        row("空调指数2", "天气框架", 360, 2280, 5415, 375);
        row("Label2_5", "天气框架", 360, 2880, 975, 255, "运动指数：");
        row("运动指数1", "天气框架", 1320, 2880, 2415, 255);
        row("运动指数2", "天气框架", 360, 3360, 5415, 375);
        row("Label2_6", "天气框架", 360, 3960, 1095, 255, "紫外线指数：");
        row("紫外线指数1", "天气框架", 1440, 3960, 2295, 255);
        row("紫外线指数2", "天气框架", 360, 4440, 5415, 375);
        row("Label2_7", "天气框架", 360, 5040, 975, 255, "感冒指数：");
        row("感冒指数1", "天气框架", 1200, 5040, 2655, 255);
        row("感冒指数2", "天气框架", 360, 5520, 5415, 375);
        row("Label2_8", "天气框架", 360, 6120, 1095, 255, "穿衣指数：");
        row("穿衣指数1", "天气框架", 1200, 6120, 2655, 255);
        row("穿衣指数2", "天气框架", 360, 6600, 5415, 375);
    }
    void designValues()
    {
        QFETCH(QString, container);
        QFETCH(QRect, twips);
        QFETCH(QString, text);
        主窗口 w;
        // The data tag doubles as the object name, so every row checks exactly the control of that
        // name.
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        auto *widget = w.findChild<QWidget *>(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(窗口部件名(widget->parentWidget()), container);
        // Integer division truncates: 255 twips give 17 px and 270 twips give 18 px. A zero design
        // height takes the widget's own font line height instead.
        const int height = twips.height() ? twips.height() / 15 : widget->fontMetrics().height();
        QCOMPARE(widget->geometry(), QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, height));
        // Each widget type gets its own design checks. Labels must be plain text, word-wrapped and
        // top-aligned. Push buttons must be neither default nor auto-default. Group boxes must
        // have a bold 9-point title. Any other type is checked only for parent and geometry.
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(label->wordWrap());
            QCOMPARE(label->alignment() & Qt::AlignVertical_Mask, Qt::AlignTop);
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            QCOMPARE(button->text(), text);
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        } else if (auto *box = qobject_cast<QGroupBox *>(widget)) {
            QCOMPARE(box->title(), text);
            QVERIFY(box->font().bold());
            QCOMPARE(box->font().pointSize(), 9);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            QCOMPARE(edit->text(), text);
        }
    }

    void windowItself()
    {
        主窗口 w;
        // The 822 by 498 size is fixed, since the minimum size equals the maximum. The window is
        // not shown merely by being built, and all ten headline links start empty.
        QCOMPARE(w.windowTitle(), QStringLiteral("Morvane"));
        QCOMPARE(w.size(), QSize(822, 498));
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!w.isVisible());
        for (int i = 0; i < 10; ++i)
            QCOMPARE(w.早报().新闻链接(i), QString());
        QCOMPARE(标签(w, "Label3")->text(), QString());
    }

    void controlArraysKeepTheirIndex()
    {
        主窗口 w;
        QCOMPARE(标签(w, "Label2_4")->text(), QStringLiteral("空调指数："));
        QCOMPARE(标签(w, "Label2_11")->text(), QStringLiteral("风力："));
        // lines divide the weather frame: Line2 splits the temperature and wind rows
        QCOMPARE(测试::控件<QFrame>(w, "Line1_1")->geometry(), QRect(0, 80, 408, 1));
        QCOMPARE(测试::控件<QFrame>(w, "Line2_0")->geometry(), QRect(136, 48, 1, 64));
        QCOMPARE(测试::控件<QFrame>(w, "Line21")->geometry(), QRect(208, 8, 1, 40));
        // Every widget whose name starts with "Line" must be a direct child of the weather frame,
        // not of the main window.
        for (QFrame *line : w.findChildren<QFrame *>(QRegularExpression(QStringLiteral("^Line"))))
            QCOMPARE(line->parentWidget(), 测试::控件(w, "天气框架"));
    }

    void fonts()
    {
        主窗口 w;
        // Giving headline 1 a link is what makes its label underlined. Bold and point size stay as
        // designed.
        改状态(w, [](早报状态 &s) { s.新闻[0] = {QStringLiteral("头条"), QStringLiteral("https://n.example/1")}; });
        QVERIFY(标签(w, "新闻1")->font().underline()); // a headline with a link
        QVERIFY(!标签(w, "新闻1")->font().bold());
        QCOMPARE(标签(w, "新闻1")->font().pointSize(), 9);
        QVERIFY(按钮(w, "Command1")->font().bold());
        QLabel *tip = 标签(w, "打赏");
        // The donation tip keeps a fractional 10.5-point size, so pointSizeF is compared rather
        // than the integer pointSize.
        QCOMPARE(tip->font().pointSizeF(), 10.5);
        QVERIFY(tip->font().bold() && tip->font().underline());
        // The donation tip's text colour is pure blue, checked by exact RGB.
        QCOMPARE(tip->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(标签(w, "天气")->font().pointSize(), 9);
        QVERIFY(!标签(w, "天气")->font().underline());
    }

    void linkIndexOutOfRangeFails()
    {
        // The valid range for 新闻链接 is 0 to 9. Index 9 reads back, while 10 and -1 throw
        // morvane::Failure instead of reading outside the array.
        早报状态 s;
        s.新闻[9].链接 = QStringLiteral("x");
        QCOMPARE(s.新闻链接(9), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, s.新闻链接(10));
        QVERIFY_THROWS_EXCEPTION(morvane::Failure, s.新闻链接(-1));
    }

    // Every caption comes from the state: the weather fields under their
    // labels (temperatures with ℃), the headlines, the saying, the status.
    void rendersTheState()
    {
        早报状态 s;
        s.城市 = QStringLiteral("北京");
        // Headline i gets the caption 标题(i+1) and a link ending in i, so each label can be matched
        // to its slot.
        for (int i = 0; i < 10; ++i)
            s.新闻[size_t(i)] = {QStringLiteral("标题%1").arg(i + 1),
                                 QStringLiteral("https://n.example/%1.html").arg(i)};
        // 按序字段 addresses the weather fields by position. The checks below show how positions map
        // to labels: 0 is 天气, 1 is 风向, 4 to 6 are the temperatures, 7 is 空调指数1 and 16 is 穿衣指数2.
        for (int i = 0; i < 天气页::项数; ++i)
            天气页::按序字段(s.天气, i) = QStringLiteral("值%1").arg(i);
        // A field left unset renders as an empty label, not as a placeholder text.
        s.天气.windpower.reset(); // a field the answer did not give
        s.每日一言 = QStringLiteral("一言 ");
        s.状态消息 = QStringList{QStringLiteral("甲"), QStringLiteral("乙")};
        主窗口 w;
        w.设置早报(s);
        // The state read back from the window equals the one set, so rendering loses nothing.
        QCOMPARE(w.早报(), s);
        QCOMPARE(城市框(w)->text(), QStringLiteral("北京"));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(标签(w, QStringLiteral("新闻%1").arg(i + 1))->text(), QStringLiteral("标题%1").arg(i + 1));
        // U+2103 is the degree Celsius sign that the window appends to the three temperature
        // labels only. For example, 值4 shows as 值4℃.
        const QString c(QChar(0x2103));
        QCOMPARE(标签(w, "天气")->text(), QStringLiteral("值0"));
        QCOMPARE(标签(w, "风向")->text(), QStringLiteral("值1"));
        QCOMPARE(标签(w, "风力")->text(), QString());
        QCOMPARE(标签(w, "平均气温")->text(), QStringLiteral("值4") + c);
        QCOMPARE(标签(w, "最高气温")->text(), QStringLiteral("值5") + c);
        QCOMPARE(标签(w, "最低气温")->text(), QStringLiteral("值6") + c);
        QCOMPARE(标签(w, "空调指数1")->text(), QStringLiteral("值7"));
        QCOMPARE(标签(w, "穿衣指数2")->text(), QStringLiteral("值16"));
        QCOMPARE(标签(w, "每日一言")->text(), QStringLiteral("一言 "));
        // The status messages are joined with a full-width semicolon. The list 甲, 乙 shows as 甲；乙,
        // and the tooltip holds the same text.
        QCOMPARE(状态栏(w), QStringLiteral("甲；乙"));
        QCOMPARE(标签(w, "状态")->toolTip(), QStringLiteral("甲；乙"));
        // typing in the city box is the state's city
        城市框(w)->setText(QStringLiteral("杭州"));
        QCOMPARE(w.早报().城市, QStringLiteral("杭州"));
    }

    // The cities of more_cities have no control of their own: the status
    // line's tooltip lists their lines after the status, as the reports
    // write them; the status line itself does not change.
    void statusTooltipListsTheOtherCities()
    {
        // The kept city's age is one hour before now, so 时刻文字 yields the same text here as in the
        // window.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime kept = now.addSecs(-3600);
        天气页::天气字段 rain;
        rain.weather = QStringLiteral("小雨");
        rain.templow = QStringLiteral("10");
        rain.temphigh = QStringLiteral("15");
        rain.winddirect = QStringLiteral("东北风");
        rain.windpower = QStringLiteral("2级");
        天气页::天气字段 sun = rain;
        sun.weather = QStringLiteral("晴");
        早报状态 s;
        s.状态消息 = QStringList{QStringLiteral("甲")};
        // Each entry holds a name, a city code, its weather, its provenance and an error text. The
        // first entry is fresh, the second is kept from earlier, and the third has only an error.
        s.更多城市 = {{QStringLiteral("杭州"), QStringLiteral("101210101"), rain, {数据来历::类别::新鲜, now}, {}},
                      {QStringLiteral("北京"), QStringLiteral("101010100"), sun, {数据来历::类别::旧存, kept}, {}},
                      {QStringLiteral("火星城"), {}, {}, {}, QStringLiteral("“火星城”不在城市表中")}};
        主窗口 w;
        w.设置早报(s);
        QCOMPARE(状态栏(w), QStringLiteral("甲"));
        // A fresh city gives one plain line. A kept one adds （截至 …） with its time, and one with
        // only an error shows 暂无天气 followed by the error in brackets. These lines come after the
        // status.
        QCOMPARE(提示所示(标签(w, "状态")->toolTip()),
                 QStringLiteral("甲\n杭州: 小雨 10～15℃ 东北风2级\n北京: 晴 10～15℃ 东北风2级（截至 %1）\n"
                                "火星城: 暂无天气（“火星城”不在城市表中）")
                     .arg(生成早报::时刻文字(kept, now)));
        // no status: the cities alone
        s.状态消息.clear();
        // With the status cleared and only the first city left, the tooltip is that city's line
        // alone, with no leading status line or blank line.
        s.更多城市.resize(1);
        w.设置早报(s);
        QCOMPARE(提示所示(标签(w, "状态")->toolTip()), QStringLiteral("杭州: 小雨 10～15℃ 东北风2级"));
    }

    void tabOrderAndFirstFocus()
    {
        主窗口 w;
        QList<QWidget *> focusable;
        // Only widgets that accept Tab focus count, so labels and frames are left out of the walk.
        for (QWidget *child : w.findChildren<QWidget *>())
            if (child->focusPolicy() & Qt::TabFocus)
                focusable << child;
        QCOMPARE(focusable.size(), 4);
        QStringList order;
        QWidget *next = 城市框(w);
        // The walk follows nextInFocusChain from the city box, skipping widgets that are not
        // focusable, until it comes back to the box. The order recorded is the Tab order a user
        // would see.
        do {
            order << next->objectName();
            do
                next = next->nextInFocusChain();
            while (!focusable.contains(next));
        } while (next != 城市框(w));
        QCOMPARE(order, (QStringList{"城市s", "更新", "生成", "Command1"}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Once the window is shown, keyboard focus starts in the city box.
        QCOMPARE(w.focusWidget(), 城市框(w));
    }

    void captionsReadBackAsSet()
    {
        主窗口 w;
        // The ampersands and the tag must come back exactly as set: && is not collapsed and <b> is
        // not rendered.
        const QString text = QStringLiteral("A&B &&C <b>x</b>");
        改状态(w, [&](早报状态 &s) { s.新闻[0].标题 = text; });
        QCOMPARE(标签(w, "新闻1")->text(), text);
        // A label with a buddy would treat & as a mnemonic marker. With no buddy, the ampersand is
        // shown as text.
        QCOMPARE(标签(w, "新闻1")->buddy(), nullptr); // no mnemonic: the ampersand is shown
    }

    void labelsKeepTheirSize()
    {
        主窗口 w;
        w.show();
        // The geometry is taken after show, so it is the laid-out one that a long text must not
        // change.
        const QRect before = 标签(w, "穿衣指数2")->geometry();
        改状态(w, [](早报状态 &s) { s.天气.穿衣指数.detail = QString(300, QChar(0x5929)); });
        // Pending layout events run first, so a resize caused by the new text would already show
        // in the comparison.
        QCoreApplication::processEvents();
        QCOMPARE(标签(w, "穿衣指数2")->text().size(), 300);
        QCOMPARE(标签(w, "穿衣指数2")->geometry(), before);
    }

    void sayingGrowsByWholeLines()
    {
        主窗口 w;
        QLabel *saying = 标签(w, "每日一言");
        // The label's starting height is one line of its own font, as the design row with height 0
        // also expects.
        const int line = saying->fontMetrics().height();
        QCOMPARE(saying->height(), line);
        改状态(w, [](早报状态 &s) { s.每日一言 = QString(200, QChar(0x5B57)); });
        // The width is fixed at 345 px, which is 5175 twips divided by 15. Only the height follows
        // the text: 200 characters need at least three lines, and the height must match
        // heightForWidth exactly.
        QCOMPARE(saying->width(), 345);
        QVERIFY(saying->height() >= 3 * line);
        QCOMPARE(saying->height(), saying->heightForWidth(345));
        改状态(w, [](早报状态 &s) { s.每日一言.clear(); });
        // Clearing the saying shrinks the label back to one line rather than keeping its grown
        // height.
        QCOMPARE(saying->height(), line);
        QVERIFY(!saying->autoFillBackground());
    }

    void sayingAtStartWithoutNetwork()
    {
        // No file host set: the bundled sayings serve the first start.
        主窗口 w;
        // No host is set, so Form_Load takes the saying from the bundled sayings. The caption is
        // longer than one character, ends with a space, and no 每日一言 complaint reaches the status
        // line.
        w.Form_Load();
        QVERIFY(标签(w, "每日一言")->text().size() > 1);
        QVERIFY(标签(w, "每日一言")->text().endsWith(QLatin1Char(' ')));
        QVERIFY(!状态栏(w).contains(QStringLiteral("每日一言")));
    }

    void brokenSayingsDatabaseKeepsCaption()
    {
        // The sayings database holds garbage bytes. Reading it must fail without wiping the
        // caption: the old saying stays and the failure is named in the status line.
        测试::写入(平台::数据文件(QStringLiteral("名言警句.mdb")), "broken");
        主窗口 w;
        改状态(w, [](早报状态 &s) { s.每日一言 = QStringLiteral("旧的"); });
        w.Form_Load();
        QCOMPARE(标签(w, "每日一言")->text(), QStringLiteral("旧的"));
        QVERIFY(状态栏(w).contains(QStringLiteral("每日一言")));
    }

    // Enter in the city box is "更新": the city is saved and its weather
    // asked for (no source set here: the weather step says so).
    void enterInCityBoxIsUpdate_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter);
    }
    void enterInCityBoxIsUpdate()
    {
        QFETCH(int, key);
        主窗口 w;
        w.Form_Load();
        w.show();
        城市框(w)->setText(QStringLiteral("福田"));
        // Both Return and keypad Enter trigger the update. The file is then written in the system
        // code page with a CR LF line end, and the weather step reports that no source is set.
        QTest::keyClick(城市框(w), Qt::Key(key));
        QCOMPARE(测试::读取(城市文件()), 平台::代码页::系统().编码(u"福田\r\n").字节);
        QCOMPARE(状态栏(w), 测试::未设置来源(QStringLiteral("天气")));
    }

    void unhandledFailureEndsOnlyItsStep_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("status");
        QTest::newRow("failure") << 0 << QStringLiteral("没有网络");
        QTest::newRow("other exception") << 1 << QStringLiteral("内部错误：boom");
        QTest::newRow("anything thrown") << 2 << QStringLiteral("内部错误");
    }
    void unhandledFailureEndsOnlyItsStep()
    {
        QFETCH(int, kind);
        QFETCH(QString, status);
        早报状态 s;
        bool after = false;
        // 运行步骤 catches whatever the step throws and returns false. A morvane::Failure keeps its
        // own message, a std::exception becomes 内部错误：what(), and any other thrown value becomes
        // 内部错误 alone.
        QVERIFY(!运行步骤(s, [&] {
            if (kind == 0)
                throw morvane::Failure(QStringLiteral("没有网络"));
            if (kind == 1)
                throw std::runtime_error("boom");
            throw 42;
            after = true;
        }));
        QVERIFY(!after);
        QCOMPARE(s.状态消息, QStringList{status});
        // A step that succeeds returns true and leaves the earlier message in place. The status
        // line then shows both messages, joined by "；".
        QVERIFY(运行步骤(s, [] {}));
        s.状态消息 << QStringLiteral("第二");
        主窗口 w;
        w.设置早报(s);
        QCOMPARE(状态栏(w), status + QStringLiteral("；第二"));
    }

    // The city file.

    void firstStartWritesDefaultCity()
    {
        早报状态 s;
        // With no city file, loading creates one in the given code page and sets the state to the
        // default city. The file's bytes are compared exactly.
        生成城市::载入城市(s, 页环境(GB18030));
        QCOMPARE(测试::读取(城市文件()), QByteArray::fromHex("C1FAB8DA0D0A"));
        QCOMPARE(s.城市, QStringLiteral("龙岗"));
    }

    void cityFileIsRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("city");
        // Only the first line is taken, a missing line end is accepted, and surrounding blanks are
        // kept untrimmed. A file holding only CR LF yields an empty city, not the default one.
        QTest::newRow("one line") << QByteArray::fromHex("B8A3CCEF0D0A") << QStringLiteral("福田");
        QTest::newRow("several lines") << QByteArray("Nanshan\r\nsecond\r\n") << QStringLiteral("Nanshan");
        QTest::newRow("no line end") << QByteArray::fromHex("B8A3CCEF") << QStringLiteral("福田");
        QTest::newRow("blanks kept") << QByteArray("  a b  \r\n") << QStringLiteral("  a b  ");
        QTest::newRow("empty line") << QByteArray("\r\n") << QString();
    }
    void cityFileIsRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, city);
        测试::写入(城市文件(), file);
        早报状态 s;
        生成城市::载入城市(s, 页环境(GB18030));
        QCOMPARE(s.城市, city);
        // Loading only reads an existing file. Its bytes are unchanged afterwards, even when the
        // city is empty.
        QCOMPARE(测试::读取(城市文件()), file); // an existing file is never rewritten on start
    }

    void savedCityRoundTrips_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QByteArray>("file");
        // An empty city is saved as a bare CR LF and reads back as empty. A city with blanks keeps
        // them on both the write and the read.
        QTest::newRow("empty") << QString() << QByteArray("\r\n");
        QTest::newRow("blanks") << QStringLiteral(" 福田 ") << QByteArray::fromHex("20B8A3CCEF200D0A");
    }
    void savedCityRoundTrips()
    {
        QFETCH(QString, city);
        QFETCH(QByteArray, file);
        生成城市::保存城市(city, 页环境(GB18030));
        QCOMPARE(测试::读取(城市文件()), file);
        早报状态 next;
        生成城市::载入城市(next, 页环境(GB18030));
        QCOMPARE(next.城市, city);
        QCOMPARE(测试::读取(城市文件()), file);
    }

    void saveKeepsOnlyTheFirstLine()
    {
        // Loading takes "a" from a two-line file, and saving it writes that one line only.
        // "a\r\nb\r\n" therefore becomes "a\r\n".
        测试::写入(城市文件(), "a\r\nb\r\n");
        早报状态 s;
        生成城市::载入城市(s, 页环境(GB18030));
        生成城市::保存城市(s.城市, 页环境(GB18030));
        QCOMPARE(测试::读取(城市文件()), QByteArray("a\r\n"));
    }

    void badCityFileKeepsDefault_data()
    {
        QTest::addColumn<QString>("made"); // at the city file's place: an empty file, or for 测试::造特殊文件
        QTest::addColumn<QString>("status");
        // Every bad file leaves the window on the default city with a status message. An empty
        // file gets its own wording, and anything that is not a regular file gets the other.
        QTest::newRow("zero bytes") << "empty file"
                                    << "城市文件为空，使用默认城市“龙岗”";
        QTest::newRow("unreadable") << "folder"
                                    << "城市文件不是普通文件，使用默认城市“龙岗”";
        // neither waited on nor read to its end
        QTest::newRow("pipe") << "pipe"
                              << "城市文件不是普通文件，使用默认城市“龙岗”";
        QTest::newRow("link to /dev/zero") << "link to /dev/zero"
                                           << "城市文件不是普通文件，使用默认城市“龙岗”";
    }
    void badCityFileKeepsDefault()
    {
        QFETCH(QString, made);
        QFETCH(QString, status);
        // The data folder is created by hand, because the special file has to sit at the city
        // file's place before the window starts.
        QVERIFY(QDir().mkpath(平台::数据文件夹()));
        if (made == u"empty file")
            测试::写入(城市文件(), {});
        else
            QVERIFY(测试::造特殊文件(城市文件(), made));
        const QString kind = 测试::文件种类(城市文件());
        主窗口 w;
        w.Form_Load();
        QCOMPARE(城市框(w)->text(), QStringLiteral("龙岗"));
        QVERIFY2(状态栏(w).contains(status), qPrintable(状态栏(w)));
        // The file's kind is the same after loading, so a bad file is never replaced by a fresh
        // default one. An empty file also stays zero bytes long.
        QCOMPARE(测试::文件种类(城市文件()), kind);
        if (made == u"empty file")
            QCOMPARE(测试::读取(城市文件()), QByteArray());
    }

    void unrepresentableCityIsNotSaved()
    {
        测试::写入(城市文件(), "old\r\n");
        // ISO-8859-1 cannot encode the city name, so saving throws morvane::Failure. The old file
        // is still byte-for-byte the same afterwards, so the encoding fails before anything is
        // written.
        QVERIFY_THROWS_EXCEPTION(morvane::Failure,
                                 生成城市::保存城市(QStringLiteral("龙岗"), 页环境(平台::代码页("ISO-8859-1"))));
        QCOMPARE(测试::读取(城市文件()), QByteArray("old\r\n"));
    }

    void updateButtonSavesTheCity()
    {
        主窗口 w;
        w.Form_Load();
        城市框(w)->setText(QStringLiteral("福田"));
        // Clicking 更新 saves the city in the system code page, as pressing Enter does.
        QTest::mouseClick(按钮(w, "更新"), Qt::LeftButton);
        QCOMPARE(测试::读取(城市文件()), 平台::代码页::系统().编码(u"福田\r\n").字节);
        // the save went through; the weather step then finds no source set
        QCOMPARE(状态栏(w), 测试::未设置来源(QStringLiteral("天气")));
    }

    void cityCannotBeWrittenGoesToStatusLine()
    {
        // The data folder's parent is a file: nothing can be created.
        const QByteArray xdg = qgetenv("XDG_DATA_HOME");
        // A regular file becomes the XDG data home, so the data folder cannot be created beneath
        // it.
        const QString blocker = 测试::临时主目录() + QStringLiteral("/blocker");
        测试::写入(blocker, "x");
        qputenv("XDG_DATA_HOME", blocker.toLocal8Bit());
        {
            主窗口 w;
            w.Form_Load();
            QVERIFY(!状态栏(w).isEmpty());
            QCOMPARE(城市框(w)->text(), QStringLiteral("龙岗"));
        }
        qputenv("XDG_DATA_HOME", xdg);
    }

    // The report buttons.

    void reportButtonsWriteAndOpen_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("lines");
        // Both report kinds write 20 lines.
        QTest::newRow("plain") << false << 20;
        QTest::newRow("linked") << true << 20;
    }
    void reportButtonsWriteAndOpen()
    {
        QFETCH(bool, linked);
        QFETCH(int, lines);
        消息记录 boxes;
        // This window gets the world from 消息记录, so any message box it raises is recorded in
        // boxes.列表 rather than shown.
        主窗口 w(boxes.外界());
        w.Form_Load();
        城市框(w)->setText(QStringLiteral("南山"));
        改状态(w, [](早报状态 &s) { s.新闻[1].标题 = QStringLiteral("第二条"); });
        QTest::mouseClick(按钮(w, linked ? "生成" : "Command1"), Qt::LeftButton);
        const QString text = 平台::代码页::系统().解码(测试::读取(生成早报::早报路径()));
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        // The last CR LF is removed before splitting, so the count is the number of lines, not
        // lines plus one empty string.
        const QStringList written = text.chopped(2).split(QStringLiteral("\r\n"));
        QCOMPARE(written.size(), lines);
        // no source is set: line 1 says there are no news and no weather
        QCOMPARE(written[0],
                 生成早报::日期文字(平台::系统时间().date()) + QStringLiteral(" 早报（暂无新闻，暂无天气）"));
        QCOMPARE(written[1], QStringLiteral("南山天气: "));
        // Line index 8 holds the second headline, since index 7 is the first. The linked report
        // writes an anchor whose href is empty because that headline has no link. The plain report
        // writes the number, a colon and the title.
        QCOMPARE(written[8], linked ? QStringLiteral("2<a href=\"\">第二条</a>") : QStringLiteral("2:第二条"));
        // The viewer is launched asynchronously, so the log is polled until it shows exactly one
        // launch with the report's path.
        QTRY_COMPARE(测试::读取(m_viewerLog), 生成早报::早报路径().toLocal8Bit() + "\n");
        QVERIFY(boxes.列表.isEmpty());
    }

    void reportThatCannotBeWrittenStartsNoViewer()
    {
        消息记录 boxes;
        // A folder at the report's path makes the write fail. The one message box must name
        // 早报.txt, and after a short wait no viewer has been started.
        QVERIFY(QDir().mkpath(生成早报::早报路径())); // a folder in the way
        主窗口 w(boxes.外界());
        QTest::mouseClick(按钮(w, "Command1"), Qt::LeftButton);
        QCOMPARE(boxes.列表.size(), 1);
        QVERIFY(boxes.列表[0].文本.contains(QStringLiteral("早报.txt")));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(m_viewerLog));
    }

    void viewerThatCannotStartKeepsTheReport()
    {
        消息记录 boxes;
        // The settings file names a viewer that does not exist. The box names that path, while the
        // report file and the clipboard's HTML are still written, since the launch failure comes
        // after them.
        测试::写入(平台::设置::文件路径(), "report_viewer=/nonexistent/viewer\n");
        主窗口 w(boxes.外界());
        QTest::mouseClick(按钮(w, "生成"), Qt::LeftButton);
        QCOMPARE(boxes.列表.size(), 1);
        QVERIFY(boxes.列表[0].文本.contains(QStringLiteral("/nonexistent/viewer")));
        QVERIFY(!测试::读取(生成早报::早报路径()).isEmpty());
        // written, so copied as well
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasHtml());
    }

    // Two clicks in a row, plain and then linked, go to one report file. Only the second headline
    // survives in it, and the viewer log shows two launches.
    void secondReportReplacesTheFirst()
    {
        主窗口 w;
        改状态(w, [](早报状态 &s) { s.新闻[0].标题 = QStringLiteral("甲"); });
        QTest::mouseClick(按钮(w, "Command1"), Qt::LeftButton);
        改状态(w, [](早报状态 &s) { s.新闻[0].标题 = QStringLiteral("乙"); });
        QTest::mouseClick(按钮(w, "生成"), Qt::LeftButton);
        const QString text = 平台::代码页::系统().解码(测试::读取(生成早报::早报路径()));
        QVERIFY(text.contains(QStringLiteral("\">乙</a>")));
        QVERIFY(!text.contains(QStringLiteral("甲")));
        QTRY_COMPARE(测试::读取(m_viewerLog).count('\n'), 2);
    }

    // The report on the clipboard.

    void reportButtonsCopyTheReport_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("plain") << false;
        QTest::newRow("linked") << true;
    }
    void reportButtonsCopyTheReport()
    {
        QFETCH(bool, linked);
        消息记录 boxes;
        // The clipboard is cleared first, so its content below can only have come from this click.
        QGuiApplication::clipboard()->clear();
        主窗口 w(boxes.外界());
        改状态(w, [](早报状态 &s) {
            s.新闻[0] = {QStringLiteral("头条 & 要闻"), QStringLiteral("https://n.example/1?a=1&b=2")};
        });
        QTest::mouseClick(按钮(w, linked ? "生成" : "Command1"), Qt::LeftButton);
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        const QString file = 平台::代码页::系统().解码(测试::读取(生成早报::早报路径()));
        // The clipboard's plain text is the report file with each CR LF turned into LF.
        QCOMPARE(mime->text(), QString(file).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Only the linked report adds an HTML format. In it, the ampersands of the title and of
        // the link stay raw, as the expected fragment shows.
        QCOMPARE(mime->hasHtml(), linked);
        if (linked)
            QVERIFY2(mime->html().contains(QStringLiteral("1<a href=\"https://n.example/1?a=1&b=2\">头条 & 要闻</a>")),
                     qPrintable(mime->html()));
        else
            QVERIFY(mime->text().contains(QStringLiteral("\n1:头条 & 要闻\n")));
        // A report button's status text differs from the copy-as-text action's 文字复制附注.
        QCOMPARE(状态栏(w), QStringLiteral("早报已复制，可直接粘贴"));
        QVERIFY(boxes.列表.isEmpty());
    }

    // The file and the clipboard read the same: a headline's text and link,
    // each form read as HTML, are those of the other.
    void clipboardReadsAsTheFile_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("shown"); // the title as both show it
        QTest::addColumn<QString>("href");  // the link as both open it
        // An entity written in the title reads as the character it names, here A & B.
        QTest::newRow("entity in the title") << "A &amp; B"
                                             << "https://n.example/1.html"
                                             << "A & B"
                                             << "https://n.example/1.html";
        // In the link, both a raw & and &amp; read back as a plain ampersand.
        QTest::newRow("ampersands") << "甲 & 乙"
                                    << "https://n.example/p?a=1&b=2&amp;c=3"
                                    << "甲 & 乙"
                                    << "https://n.example/p?a=1&b=2&c=3";
        // Tags in a title must read back as literal text, not as formatting or an image.
        QTest::newRow("tags are text") << "<b>粗</b> <img src=\"x.png\">"
                                       << "https://n.example/2.html"
                                       << "<b>粗</b> <img src=\"x.png\">"
                                       << "https://n.example/2.html";
        QTest::newRow("escaped tag") << "&lt;b&gt;"
                                     << "https://n.example/3.html"
                                     << "<b>"
                                     << "https://n.example/3.html";
        // A quote in the link comes out percent-encoded as %22, so it cannot end the href
        // attribute early.
        QTest::newRow("quote in the link") << "引号"
                                           << "https://n.example/a\"onclick=\"x"
                                           << "引号"
                                           << "https://n.example/a%22onclick=%22x";
        // The right-to-left override is removed from the shown title and percent-encoded in the
        // href.
        QTest::newRow("override in the title and the link")
            << QStringLiteral("bidi \u202Eexe.txt") << QStringLiteral("https://n.example/\u202Egpj.exe")
            << "bidi exe.txt"
            << "https://n.example/%E2%80%AEgpj.exe";
        // A javascript: link gives no href at all. The title is still shown.
        QTest::newRow("javascript link") << "脚本"
                                         << "javascript:alert(1)"
                                         << "脚本"
                                         << "";
    }
    void clipboardReadsAsTheFile()
    {
        QFETCH(QString, title);
        QFETCH(QString, link);
        QFETCH(QString, shown);
        QFETCH(QString, href);
        消息记录 boxes;
        主窗口 w;
        改状态(w, [&](早报状态 &s) { s.新闻[0] = {title, link}; });
        QTest::mouseClick(按钮(w, "生成"), Qt::LeftButton);
        QVERIFY(boxes.列表.isEmpty());
        const QStringList file =
            平台::代码页::系统().解码(测试::读取(生成早报::早报路径())).split(QStringLiteral("\r\n"));
        const QString html = QGuiApplication::clipboard()->mimeData()->html();
        // The clipboard's HTML separates report lines with <br>, so this split lines up with the
        // file's CR LF split. Index 7 is the first headline in both.
        const QStringList pasted = html.split(QStringLiteral("<br>"));
        QCOMPARE(pasted.size(), 20);
        const 网页所示 fromFile = 读作网页(file[7]);
        const 网页所示 fromClipboard = 读作网页(pasted[7]);
        // The shown text is the headline number 1 run straight into the title, since the number
        // sits outside the anchor.
        QCOMPARE(fromFile.文字, QStringLiteral("1") + shown);
        QCOMPARE(fromClipboard.文字, fromFile.文字);
        QCOMPARE(fromFile.链接, href);
        QCOMPARE(fromClipboard.链接, fromFile.链接);
    }

    void reportNotWrittenIsNotCopied()
    {
        消息记录 boxes;
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QVERIFY(QDir().mkpath(生成早报::早报路径())); // a folder in the way
        主窗口 w(boxes.外界());
        QTest::mouseClick(按钮(w, "生成"), Qt::LeftButton);
        QCOMPARE(boxes.列表.size(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
        QCOMPARE(状态栏(w), QString());
    }

    // Settings and first steps.

    void firstStartSaysHowToSetTheSources()
    {
        主窗口 w;
        w.Form_Load();
        // The hint names the settings file by its absolute path, in native separators.
        const QString file = QDir::toNativeSeparators(平台::数据文件夹() + QStringLiteral("/设置.ini"));
        QVERIFY(QDir::isAbsolutePath(file));
        // The status line is split on "；", so each source's hint is matched as one whole item.
        const QStringList items = 状态栏(w).split(QStringLiteral("；"));
        QVERIFY2(items.contains(QStringLiteral("未设置新闻来源：按 Ctrl+, 设置（或编辑 %1）").arg(file)),
                 qPrintable(状态栏(w)));
        QVERIFY2(items.contains(QStringLiteral("未设置天气来源：按 Ctrl+, 设置（或编辑 %1）").arg(file)),
                 qPrintable(状态栏(w)));
    }

    void ctrlCommaOpensTheSettings()
    {
        主窗口 w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QString title;
        // Ctrl+, opens a modal dialog whose exec blocks the key click. The poll timer keeps firing
        // inside that nested loop, records the dialog's title and closes it with Esc, so the key
        // click can return.
        QTimer poll;
        connect(&poll, &QTimer::timeout, &w, [&] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                title = dialog->windowTitle();
                QTest::keyClick(dialog, Qt::Key_Escape); // and Esc closes it
            }
        });
        poll.start(20);
        QTest::keyClick(&w, Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(title, QStringLiteral("设置"));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // also in the window's context menu
        const QList<QAction *> actions = w.actions();
        const auto settings = std::find_if(actions.begin(), actions.end(),
                                           [](QAction *a) { return a->text() == QStringLiteral("设置…"); });
        QVERIFY(settings != actions.end());
        // The same command is an action on the window, shown through the actions context menu with
        // the Ctrl+, shortcut.
        QCOMPARE((*settings)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        QCOMPARE(w.contextMenuPolicy(), Qt::ActionsContextMenu);
    }

    // The city box offers the names of the city table, read at the first key
    // (or input-method text), not at the start.
    void cityBoxCompletesNames_data()
    {
        QTest::addColumn<bool>("inputMethod");
        QTest::newRow("key") << false;
        QTest::newRow("input method") << true;
    }
    void cityBoxCompletesNames()
    {
        QFETCH(bool, inputMethod);
        主窗口 w;
        // Form_Load puts the city table in place, but the completer model stays empty until the
        // first typed character.
        w.Form_Load(); // puts the city table in place
        QCompleter *completer = 城市框(w)->completer();
        QVERIFY(completer);
        QCOMPARE(completer->model()->rowCount(), 0);
        城市框(w)->clear();
        // Both a key with text and an input-method commit count as the first input that fills the
        // model.
        if (inputMethod) {
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("杭"));
            QApplication::sendEvent(城市框(w), &commit);
        } else {
            QTest::sendKeyEvent(QTest::Click, 城市框(w), Qt::Key_unknown, QStringLiteral("杭"), Qt::NoModifier);
        }
        QVERIFY(completer->model()->rowCount() > 1000);
        QCOMPARE(completer->caseSensitivity(), Qt::CaseInsensitive);
        completer->setCompletionPrefix(城市框(w)->text());
        QVERIFY(completer->completionCount() > 0);
        QStringList offered;
        // setCurrentRow returns false past the last completion, so this loop collects every
        // completion offered for the prefix and no more.
        for (int i = 0; completer->setCurrentRow(i); ++i)
            offered << completer->currentCompletion();
        QVERIFY2(offered.contains(QStringLiteral("杭州")), qPrintable(offered.join(u' ')));
        // Every name offered must start with the typed character. Matching on the prefix is
        // case-insensitive.
        for (const QString &name : std::as_const(offered))
            QVERIFY2(name.startsWith(u'杭'), qPrintable(name));
        // The box keeps exactly what was typed until a completion is chosen.
        QCOMPARE(城市框(w)->text(), QStringLiteral("杭")); // as typed until a name is picked
    }

    // Keyboard and screen readers.

    void everyControlHasAnAccessibleName()
    {
        主窗口 w;
        QStringList unnamed;
        for (QWidget *child : w.findChildren<QWidget *>()) {
            // The lines and the empty Label3 draw, but show nothing to read.
            const QString name = child->objectName();
            if (name.startsWith(QLatin1String("Line")) || name == QLatin1String("Label3"))
                continue;
            // A widget fails here if it has no accessibility interface at all or if its Name is
            // empty.
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(child);
            if (!face || face->text(QAccessible::Name).isEmpty())
                unnamed << name;
        }
        QCOMPARE(unnamed, QStringList());
        const auto accessibleName = [&](const char *control) {
            return QAccessible::queryAccessibleInterface(测试::控件(w, QString::fromUtf8(control)))
                ->text(QAccessible::Name);
        };
        // Headline labels are named 新闻 plus a space and the number, a value label takes its
        // field's name, and the second index label adds 说明. Field-name labels keep their caption,
        // colon included.
        QCOMPARE(accessibleName("新闻3"), QStringLiteral("新闻 3"));
        QCOMPARE(accessibleName("新闻10"), QStringLiteral("新闻 10"));
        QCOMPARE(accessibleName("平均气温"), QStringLiteral("平均气温"));
        QCOMPARE(accessibleName("天气"), QStringLiteral("天气情况"));
        QCOMPARE(accessibleName("空调指数1"), QStringLiteral("空调指数"));
        QCOMPARE(accessibleName("空调指数2"), QStringLiteral("空调指数说明"));
        QCOMPARE(accessibleName("城市s"), QStringLiteral("城市"));
        QCOMPARE(accessibleName("Command1"), QStringLiteral("生成微信早报(普通)"));
        QCOMPARE(accessibleName("Label2_1"), QStringLiteral("平均气温："));
    }

    void clippedCaptionsShowTheirFullText()
    {
        主窗口 w;
        // The 80-character headline is far wider than a label, so it is clipped, and only the
        // tooltip shows it whole.
        const QString headline(80, QChar(0x957F));
        改状态(w, [&](早报状态 &s) {
            s.新闻[2].标题 = headline;
            s.天气.穿衣指数.detail = headline + QStringLiteral("穿");
            s.天气.空调指数.ivalue = QStringLiteral("较少开启");
            s.天气.temp = QStringLiteral("20");
        });
        QCOMPARE(标签(w, "新闻3")->toolTip(), headline);
        QCOMPARE(标签(w, "穿衣指数2")->toolTip(), headline + QStringLiteral("穿"));
        QCOMPARE(标签(w, "空调指数1")->toolTip(), QStringLiteral("较少开启"));
        // The label keeps its 17-pixel design height, which is 255 twips divided by 15, even
        // though the text does not fit.
        QCOMPARE(标签(w, "新闻3")->height(), 17); // the wrap and the clipping stay
        // a screen reader reads the value after the name
        QCOMPARE(QAccessible::queryAccessibleInterface(标签(w, "新闻3"))->text(QAccessible::Description), headline);
        // The Description carries the value as shown, ℃ included for a temperature.
        QCOMPARE(QAccessible::queryAccessibleInterface(标签(w, "平均气温"))->text(QAccessible::Description),
                 QStringLiteral("20℃"));
        // Clearing a headline also clears its tooltip, rather than leaving the old text behind.
        改状态(w, [&](早报状态 &s) { s.新闻[2].标题.clear(); });
        QCOMPARE(标签(w, "新闻3")->toolTip(), QString());
    }

    // Captions come from the sources: every label shows them as text, and a
    // tooltip shows their characters, never a picture or styled markup.
    void outsideTextShowsAsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("picture") << "<img src=\"file:///usr/share/pixmaps/debian-logo.png\">";
        QTest::newRow("styled heading") << "<h1 style=\"color:red;font-size:48px\">大字</h1>";
        QTest::newRow("entities") << "A &amp; B &lt;i&gt; &#x202E;";
        QTest::newRow("blanks and a break") << "甲  乙\n丙";
        QTest::newRow("qt tag") << "<qt><font color=red>红</font>";
    }
    void outsideTextShowsAsText()
    {
        QFETCH(QString, text);
        主窗口 w;
        // The same outside text goes into every headline, every weather field, the saying and the
        // status line at once.
        改状态(w, [&](早报状态 &s) {
            for (auto &headline : s.新闻)
                headline.标题 = text;
            for (int i = 0; i < 天气页::项数; ++i)
                天气页::按序字段(s.天气, i) = text;
            s.每日一言 = text;
            s.状态消息 = QStringList{text};
        });
        QStringList names{QStringLiteral("每日一言"), QStringLiteral("状态")};
        for (int i = 1; i <= 10; ++i)
            names << QStringLiteral("新闻%1").arg(i);
        for (const char16_t *name : 显示文字::天气标签名)
            names << QString::fromUtf16(name);
        int tooltips = 0;
        for (const QString &name : std::as_const(names)) {
            QLabel *label = 标签(w, name);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // startsWith is used rather than equality because temperature labels append ℃ to the
            // text.
            QVERIFY2(label->text().startsWith(text), qPrintable(name)); // a temperature adds ℃
            if (label->toolTip().isEmpty())
                continue;
            ++tooltips;
            // Whatever the markup, the tooltip must read as exactly the label's text, and the
            // accessible description must match it too.
            QCOMPARE(提示所示(label->toolTip()), label->text());
            // a screen reader says the text, not the tooltip's markup
            QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Description), label->text());
        }
        // That makes 21 tooltips: 10 headlines, 10 index labels (two for each of the five indexes)
        // and the status line.
        QCOMPARE(tooltips, 10 + 10 + 1); // headlines, both labels of each index, the status line
    }

    // The tooltip Qt shows for a headline: its text, never a picture or a
    // heading; one that looked like markup wraps when long, an ordinary one
    // is shown as it always was.
    void headlineTooltipAsShown_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("minLines");
        QTest::addColumn<int>("maxLines");
        // The image is a real file from the test data, so a tooltip that rendered it would be
        // visibly 400 px tall.
        const QString picture = QStringLiteral("<img src=\"") + QFINDTESTDATA("../../assets/morvane.png")
                                + QStringLiteral("\" width=400 height=400>");
        QTest::newRow("picture before a long text") << picture + QString(200, QChar(0x957F)) << 3 << 12;
        QTest::newRow("styled heading") << "<h1 style=\"font-size:96px\">大</h1>" << 1 << 4;
        QTest::newRow("ordinary headline") << "城市地铁新线今日开通" << 1 << 1;
    }
    void headlineTooltipAsShown()
    {
        QFETCH(QString, title);
        QFETCH(int, minLines);
        QFETCH(int, maxLines);
        主窗口 w;
        改状态(w, [&](早报状态 &s) { s.新闻[0].标题 = title; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLabel *headline = 标签(w, "新闻1");
        QToolTip::showText(headline->mapToGlobal(QPoint(2, 2)), headline->toolTip(), headline);
        // Qt shows a tooltip as a top-level label named qtooltip_label. This finds the visible one
        // or returns nullptr.
        const auto shownTip = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == u"qtooltip_label" && top->isVisible())
                    return qobject_cast<QLabel *>(top);
            return static_cast<QLabel *>(nullptr);
        };
        // The tooltip appears asynchronously, so the lookup is retried until it is found.
        QTRY_VERIFY(shownTip());
        QLabel *tip = shownTip();
        QCOMPARE(提示所示(tip->text()), title);
        const int line = tip->fontMetrics().lineSpacing();
        const int height = tip->contentsRect().height();
        // The content height must fall between minLines and maxLines lines of the tip's own font.
        // A rendered picture or heading would make it taller, and a long text that did not wrap
        // would be too short.
        QVERIFY2(height >= minLines * line && height < (maxLines + 1) * line,
                 qPrintable(QStringLiteral("%1 px, lines of %2 px").arg(height).arg(line)));
        // A wrapping tooltip stays under 1000 px wide, even for 200 characters.
        QVERIFY(tip->width() < 1000);
        QToolTip::hideText();
    }

    // The settings dialog's lines that show what it read or was told: the
    // result of a test names the city as typed, and shows it as text.
    void settingsDialogShowsTextAsText()
    {
        // A weather source that is never asked: the city is not in the table.
        测试::写入设置项(QStringLiteral("weather_host"), QStringLiteral("127.0.0.1:9"));
        const QString city = QStringLiteral("<img src=\"x.png\"><b>龙岗</b>");
        设置窗口 dialog(city);
        dialog.测试连接();
        QLabel *result = 标签(dialog, "结果");
        // The result must quote the city exactly as typed, tags and all, between “ and ”.
        QVERIFY2(result->text().contains(QStringLiteral("“") + city + QStringLiteral("”")), qPrintable(result->text()));
        QStringList notPlain;
        int lines = 0;
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            const QString name = label->objectName();
            // Only the result label, the settings-file label and the hint labels ending in _提示 are
            // checked. The field captions are skipped.
            if (name != u"结果" && name != u"设置文件" && !name.endsWith(u"_提示"))
                continue;
            ++lines;
            if (label->textFormat() != Qt::PlainText)
                notPlain << name;
        }
        // There are two fixed labels plus ten hints, one under each field.
        QCOMPARE(lines, 2 + 10); // the result, the file, a hint under each field
        QCOMPARE(notPlain, QStringList());
    }

    void escapeClosesAMessageBox()
    {
        // The real box, not a recorded one.
        QString button;
        QTimer poll;
        // 显示 blocks in the box's own loop, so this timer finds the box, records its OK text and
        // presses Esc.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                button = box->button(QMessageBox::Ok)->text();
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        // If Esc fails to close the box, this timer closes it after five seconds with done(0).
        // Setting gaveUp makes the test fail instead of hanging.
        QTimer giveUp; // a box that Esc does not close is closed here, and the test fails
        giveUp.setSingleShot(true);
        bool gaveUp = false;
        connect(&giveUp, &QTimer::timeout, this, [&] {
            gaveUp = true;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->done(0);
        });
        giveUp.start(5000);
        poll.start(20);
        消息框::显示(QStringLiteral("更新失败"), QStringLiteral("当前城市暂不支持查询"));
        QVERIFY(!button.isEmpty());
        QVERIFY(!gaveUp);
    }

    void qtTextsInTheUsersLanguage()
    {
        // A null result means no translation files were found, and the test is skipped rather than
        // failed.
        std::unique_ptr<QTranslator> translator(安装Qt翻译(QLocale(QLocale::Chinese, QLocale::China)));
        if (!translator)
            QSKIP("Qt's translations are not installed here (Debian: qt6-translations-l10n)");
        QMessageBox box(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        // Destroying the translator takes it out of the application, so a box built afterwards
        // falls back to the untranslated OK text.
        translator.reset(); // removed from the application with it
        QMessageBox english(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok);
        QVERIFY(english.button(QMessageBox::Ok)->text().contains(QLatin1String("OK")));
    }

    // The donation dialog.

    void donationDialogIsOnePerRun()
    {
        主窗口 w;
        w.show();
        QTest::mouseClick(标签(w, "打赏"), Qt::LeftButton);
        // A QPointer turns null when the dialog is deleted, which lets the test tell closing apart
        // from hiding.
        QPointer<QWidget> first = w.赞赏窗口();
        QVERIFY(first);
        QTest::mouseClick(标签(w, "打赏"), Qt::LeftButton);
        // A second click returns the same dialog, and only one dialog of this type exists among
        // the top-level widgets.
        QCOMPARE(w.赞赏窗口(), first.data());
        const QWidgetList tops = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(tops.begin(), tops.end(), [](QWidget *t) { return dynamic_cast<赞赏 *>(t); }), 1);
        QVERIFY(first->isVisible());
        // The dialog has no parent and is not modal, so it does not block the main window.
        QCOMPARE(first->parentWidget(), nullptr);
        QVERIFY(!first->isModal());
        // the main window stays usable
        QTest::mouseClick(按钮(w, "Command1"), Qt::LeftButton);
        // The report button still works while the dialog is open, as the viewer log shows.
        QTRY_VERIFY(QFile::exists(m_viewerLog));
        first->close();
        // Closing the dialog deletes it. The next click must therefore build and show a new one.
        QTRY_VERIFY(!first); // closing discards it
        QTest::mouseClick(标签(w, "打赏"), Qt::LeftButton);
        QVERIFY(w.赞赏窗口());
        QVERIFY(w.赞赏窗口()->isVisible());
    }

    void donationDialogDesign()
    {
        赞赏 d;
        QCOMPARE(d.windowTitle(), QStringLiteral("打赏作者"));
        QCOMPARE(d.size(), QSize(626, 383));
        QCOMPARE(d.minimumSize(), d.maximumSize());
        // The three labels are checked by index as an array: 2 is the top notice, 0 the caption
        // under the first picture and 1 the caption under the second.
        const std::array<QLabel *, 3> Label1 = {标签(d, "Label1_0"), 标签(d, "Label1_1"), 标签(d, "Label1_2")};
        QCOMPARE(Label1[2]->text(),
                 QStringLiteral("如果您觉得本工具方便了您的工作，欢迎您理性打赏，打赏后不支持退款！"));
        QCOMPARE(Label1[2]->geometry(), QRect(8, 16, 505, 17));
        QCOMPARE(Label1[2]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(Label1[2]->font().underline());
        QCOMPARE(Label1[0]->text(), QStringLiteral("微信扫一扫打赏"));
        QCOMPARE(Label1[0]->geometry(), QRect(112, 360, 105, 17));
        QCOMPARE(Label1[1]->text(), QStringLiteral("支付宝扫一扫打赏"));
        QCOMPARE(Label1[1]->geometry(), QRect(416, 360, 121, 17));
        for (QLabel *l : Label1) {
            QVERIFY(l->font().bold());
            QCOMPARE(l->font().pointSizeF(), 10.5);
        }
        QLabel *const Picture1 = 标签(d, "Picture1");
        QLabel *const Picture2 = 标签(d, "Picture2");
        QCOMPARE(Picture1->geometry(), QRect(8, 48, 305, 297));
        QCOMPARE(Picture2->geometry(), QRect(320, 48, 297, 297));
        QVERIFY(!d.windowIcon().isNull());
        // Each 300 by 300 picture is drawn unscaled from the top-left corner. Picture1's box is
        // 305 px wide, so its picture does not fill it.
        for (QLabel *picture : {Picture1, Picture2}) {
            // shown at its own size from the top-left corner, clipped by the box
            QCOMPARE(picture->pixmap().size(), QSize(300, 300));
            QVERIFY(!picture->hasScaledContents());
            QCOMPARE(picture->alignment() & (Qt::AlignLeft | Qt::AlignTop), Qt::AlignLeft | Qt::AlignTop);
            QCOMPARE(picture->frameShape(), QFrame::Box);
        }
    }

    void escapeClosesTheDonationDialog()
    {
        主窗口 w;
        w.show();
        QTest::mouseClick(标签(w, "打赏"), Qt::LeftButton);
        QPointer<QWidget> dialog = w.赞赏窗口();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Esc closes the dialog, and the QPointer turning null shows it was deleted too. The main
        // window stays open.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog); // closed, and so discarded
        QVERIFY(w.isVisible());
    }

    void programEndsWithItsLastWindow()
    {
        // Runs the real event loop: it must outlive the main window while the
        // dialog is open, and end when the dialog closes.
        主窗口 w;
        w.show();
        QTest::mouseClick(标签(w, "打赏"), Qt::LeftButton);
        QPointer<QWidget> dialog = w.赞赏窗口();
        bool runningWithDialogOnly = false;
        bool gaveUp = false;
        // The main window closes on the first pass of the event loop, which leaves the dialog as
        // the only window.
        QTimer::singleShot(0, &w, [&] { w.close(); });
        // After 300 ms the timer records that the main window is hidden and the dialog still
        // visible. It then closes the dialog, which should end exec.
        QTimer::singleShot(300, dialog, [&] {
            runningWithDialogOnly = !w.isVisible() && dialog->isVisible();
            dialog->close();
        });
        QTimer giveUp;
        giveUp.setSingleShot(true);
        // If exec has not returned after 10 s, this quits it and sets gaveUp, so the test fails
        // instead of hanging.
        connect(&giveUp, &QTimer::timeout, qApp, [&] {
            gaveUp = true;
            QCoreApplication::quit();
        });
        giveUp.start(10000);
        QApplication::exec();
        QVERIFY(runningWithDialogOnly);
        QVERIFY(!gaveUp);
    }

    // "复制为文字（标题 + 链接）" in the context menu: the report for chats
    // that show only text, as text alone; no file is written.
    void copyAsTextPutsEachLinkAfterItsHeadline()
    {
        QGuiApplication::clipboard()->clear();
        主窗口 w;
        改状态(w, [](早报状态 &s) {
            s.城市 = QStringLiteral("杭州");
            s.新闻[0] = {QStringLiteral("头条 & 要闻"), QStringLiteral("https://n.example/1?a=1&b=2")};
            // The second headline has no link, and the third has a javascript: one. Both must come
            // out as the title alone.
            s.新闻[1] = {QStringLiteral("视频"), QString()};
            s.新闻[2] = {QStringLiteral("脚本"), QStringLiteral("javascript:alert(1)")};
        });
        QAction *copy = 菜单项(w, QStringLiteral("复制为文字（标题 + 链接）"));
        QVERIFY(copy);
        QCOMPARE(copy->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        copy->trigger();
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        // Only text/plain is offered, so chats that prefer HTML still paste the text form.
        QCOMPARE(mime->formats(), QStringList{QStringLiteral("text/plain")});
        const QString date = 生成早报::日期文字(平台::系统时间().date());
        QCOMPARE(mime->text(),
                 生成早报::早报文本(生成早报::文字早报行(生成早报::内容(w.早报(), date, 平台::系统时间()))));
        const QStringList lines = mime->text().split(u'\n');
        QCOMPARE(lines[1], QStringLiteral("杭州天气: "));
        // A link follows its headline after one space, with its ampersands raw.
        QCOMPARE(lines[7], QStringLiteral("1:头条 & 要闻 https://n.example/1?a=1&b=2"));
        QCOMPARE(lines[8], QStringLiteral("2:视频"));
        QCOMPARE(lines[9], QStringLiteral("3:脚本"));
        // The status line is compared unstripped. It holds only the copy note, since no refresh
        // has happened yet to add a time.
        QCOMPARE(标签(w, "状态")->text(), 文字复制附注); // no refresh yet: no time of one
        // Copying as text writes no report file.
        QVERIFY(!QFile::exists(生成早报::早报路径()));
    }

    // The status line and what it says of the sources.

    // The sources' messages stay after a report is copied, in red; what
    // went well is said after them in the text colour.
    void statusLineRedOnlyForFailures_data()
    {
        QTest::addColumn<QStringList>("failures");
        QTest::addColumn<bool>("copied");
        // The message holds a "；" of its own, so it shows how a full-width semicolon inside a
        // message looks in the joined status line.
        const QStringList cut{QStringLiteral("新闻请求失败：连接中断；数据截至 03-13 07:31")};
        QTest::newRow("failure alone") << cut << false;
        QTest::newRow("report copied alone") << QStringList() << true;
        QTest::newRow("report copied after a failure") << cut << true;
    }
    void statusLineRedOnlyForFailures()
    {
        QFETCH(QStringList, failures);
        QFETCH(bool, copied);
        主窗口 w;
        改状态(w, [&](早报状态 &s) { s.状态消息 = failures; });
        if (copied)
            菜单项(w, QStringLiteral("复制为文字（标题 + 链接）"))->trigger();
        QStringList said = failures;
        if (copied)
            said << 文字复制附注;
        QCOMPARE(状态栏(w), said.join(QStringLiteral("；")));
        // Reddish pixels appear only when there are failures, and near-black ones only when the
        // copy note is shown.
        const 墨色 ink = 看墨色(标签(w, "状态"));
        QCOMPARE(ink.红 > 0, !failures.isEmpty());
        QCOMPARE(ink.黑 > 0, copied);
        // the next action that asks no source keeps them, and says its own
        菜单项(w, QStringLiteral("复制为文字（标题 + 链接）"))->trigger();
        QCOMPARE(状态栏(w), (failures + QStringList{文字复制附注}).join(QStringLiteral("；")));
    }

    // The status line wraps within the free strip under the report buttons,
    // its bottom edge where it was; what does not fit gives way to "…"
    // (the first of the sources' messages and what the action said stay),
    // and the whole text is in a tooltip that wraps.
    void statusLineWrapsWithinItsArea_data()
    {
        QTest::addColumn<QStringList>("failures");
        QTest::addColumn<bool>("fits");
        const QString news = QStringLiteral("新闻请求失败：连接中断；数据截至 03-13 07:31");
        const QString weather = QStringLiteral("天气请求失败：连接中断；数据截至 03-13 07:31（天气更新于 07:30）");
        QTest::newRow("short: two lines, not the whole strip") << QStringList{QStringLiteral("新闻请求失败")} << true;
        QTest::newRow("the whole strip") << QStringList{news} << true;
        // Four long messages, or one message of 200 characters, overflow the strip.
        QTest::newRow("more than the strip holds") << QStringList{news, weather, weather, news} << false;
        QTest::newRow("one message longer than the strip") << QStringList{QString(200, QChar(0x957F))} << false;
    }
    void statusLineWrapsWithinItsArea()
    {
        QFETCH(QStringList, failures);
        QFETCH(bool, fits);
        主窗口 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        改状态(w, [&](早报状态 &s) { s.状态消息 = failures; });
        菜单项(w, QStringLiteral("复制为文字（标题 + 链接）"))->trigger();
        auto *status = 测试::控件<StatusLabel>(w, QStringLiteral("状态"));
        // The status label's text() always holds the whole joined text. shownText() is what fits
        // inside the strip.
        const QString whole = (failures + QStringList{文字复制附注}).join(QStringLiteral("；"));
        QCOMPARE(status->text(), whole);
        // the free strip: right of 打赏, under the buttons, left of the weather
        const QRect strip(176, 458, 216, 39);
        QVERIFY2(strip.contains(status->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                    .arg(status->x())
                                                                    .arg(status->y())
                                                                    .arg(status->width())
                                                                    .arg(status->height())));
        // The label grows upwards: its bottom edge stays on the strip's bottom whatever its
        // height.
        QCOMPARE(status->geometry().bottom(), strip.bottom());
        for (const char *other : {"打赏", "Command1", "生成", "天气框架", "Frame1"})
            QVERIFY2(!status->geometry().intersects(测试::控件(w, QString::fromUtf8(other))->geometry()), other);
        const int lines = status->height() / status->fontMetrics().lineSpacing();
        if (fits) {
            QCOMPARE(status->shownText(), whole);
            QVERIFY(status->height() >= status->heightForWidth(strip.width()));
            if (whole.size() < 30)
                QVERIFY(status->height() < strip.height()); // grown only as far as it needs
        } else {
            // When the text overflows, the label uses every whole line the strip holds. The shown
            // text keeps the first eight characters of the first failure, then "…", then the copy
            // note at the end.
            QCOMPARE(lines, strip.height() / status->fontMetrics().lineSpacing());
            QVERIFY2(status->shownText().contains(u'…'), qPrintable(status->shownText()));
            // the beginning of the first message, and what the action did
            QVERIFY2(status->shownText().startsWith(failures[0].left(8)), qPrintable(status->shownText()));
            QVERIFY2(status->shownText().endsWith(文字复制附注), qPrintable(status->shownText()));
        }
        // The tooltip and the accessible description both carry the whole text, even when the
        // label shows it cut.
        QCOMPARE(提示所示(status->toolTip()), whole);
        QCOMPARE(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Description), whole);
        QToolTip::showText(status->mapToGlobal(QPoint(2, 2)), status->toolTip(), status);
        QLabel *tip = nullptr;
        QTRY_VERIFY((tip = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == u"qtooltip_label" && top->isVisible())
                    return qobject_cast<QLabel *>(top);
            return static_cast<QLabel *>(nullptr);
        }()));
        // A wrapped tooltip stays under 700 px wide.
        QVERIFY2(tip->width() < 700, qPrintable(QString::number(tip->width())));
        QToolTip::hideText();
    }

    // "更新于 07:31": when the window last asked every source (a start,
    // "刷新全部"), by its own clock, with the date when not today.
    void refreshTimeInTheStatusLine_data()
    {
        QTest::addColumn<QDateTime>("later");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<QString>("said");
        const QDate day(2025, 3, 14);
        // The time has minutes only, with no seconds. It gains the month and day when the window's
        // clock has moved to another day, and the full date in another year. A new refresh resets
        // it to the refresh time.
        QTest::newRow("same day") << QDateTime(day, QTime(9, 5)) << false << "更新于 07:31";
        QTest::newRow("next day") << QDateTime(day.addDays(1), QTime(7, 0)) << false << "更新于 03-14 07:31";
        QTest::newRow("next year") << QDateTime(QDate(2026, 1, 2), QTime(7, 0)) << false << "更新于 2025-03-14 07:31";
        QTest::newRow("refreshed again") << QDateTime(day.addDays(1), QTime(8, 2)) << true << "更新于 08:02";
    }
    void refreshTimeInTheStatusLine()
    {
        QFETCH(QDateTime, later);
        QFETCH(bool, refresh);
        QFETCH(QString, said);
        QDateTime now(QDate(2025, 3, 14), QTime(7, 31, 40));
        主窗口::外界 world;
        // The window reads time only through this clock, so moving now changes the time shown
        // without any waiting.
        world.时钟 = [&now] { return now; };
        主窗口 w(world);
        w.Form_Load(); // no source set
        QStringList parts = 标签(w, "状态")->text().split(QStringLiteral("；"));
        // Form_Load counts as asking every source, so the start time appears as the last status
        // item.
        QCOMPARE(parts.last(), QStringLiteral("更新于 07:31"));
        now = later;
        if (refresh)
            w.刷新全部();
        菜单项(w, QStringLiteral("复制为文字（标题 + 链接）"))->trigger();
        parts = 标签(w, "状态")->text().split(QStringLiteral("；"));
        // There are four items: the two hints for sources not set, the refresh time, then the copy
        // note.
        QCOMPARE(parts.size(), 4); // the two sources not set, the time, the copy
        QCOMPARE(parts[2], said);
        QCOMPARE(parts[3], 文字复制附注);
        // 测试::去掉更新时间 removes exactly the time item and its separator, leaving the other three
        // items in order.
        QCOMPARE(测试::去掉更新时间(标签(w, "状态")->text()),
                 QStringList({parts[0], parts[1], parts[3]}).join(QStringLiteral("；")));
    }

    // Captions whose values are kept from before, or are the weather of
    // another city than the one in the box, are drawn muted, their age or
    // city in the tooltip; fresh ones in the text colour.
    void keptCaptionsAreMuted_data()
    {
        QTest::addColumn<QString>("kept"); // 新闻, 天气, 一言, 别城, or nothing
        QTest::newRow("all fresh") << "";
        QTest::newRow("news kept") << "新闻";
        QTest::newRow("weather kept") << "天气";
        QTest::newRow("saying kept") << "一言";
        QTest::newRow("another city typed") << "别城";
    }
    void keptCaptionsAreMuted()
    {
        QFETCH(QString, kept);
        const QDateTime now = 平台::系统时间();
        const QDateTime before = now.addDays(-1);
        早报状态 s;
        // 城市 and 天气城市 start equal, so only the 别城 row, which types another name, makes the weather
        // belong to another city.
        s.城市 = s.天气城市 = QStringLiteral("龙岗");
        for (int i = 0; i < 10; ++i)
            s.新闻[size_t(i)] = {QStringLiteral("标题%1").arg(i + 1), QStringLiteral("https://n.example/%1").arg(i)};
        for (int i = 0; i < 天气页::项数; ++i)
            天气页::按序字段(s.天气, i) = QStringLiteral("值%1").arg(i);
        s.每日一言 = QStringLiteral("千里之行，始于足下。 ");
        const 数据来历 fresh{数据来历::类别::新鲜, now};
        const 数据来历 old{数据来历::类别::旧存, before};
        // Each row marks at most one source as 旧存 with yesterday's time. Every other source is 新鲜
        // with now.
        s.新闻来历 = kept == u"新闻" ? old : fresh;
        s.天气来历 = kept == u"天气" ? old : fresh;
        s.一言来历 = kept == u"一言" ? old : fresh;
        主窗口 w;
        w.设置早报(s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (kept == u"别城")
            城市框(w)->setText(QStringLiteral("北京"));

        const QString age = 上次数据::截至说明(before, now);
        const QString otherCity = QStringLiteral("天气仍是“龙岗”的，按“更新”或回车查询“北京”");
        // A muted label must use 旧值颜色 and draw its darkest ink at grey 90 or lighter. A fresh one
        // must draw ink darker than 60. With a note, the tooltip is the text, a newline, then the
        // note; without one, it has no newline.
        const auto check = [&](QLabel *label, bool muted, const QString &note) {
            const QString name = label->objectName();
            QCOMPARE(label->palette().color(QPalette::WindowText) == 窗口样式::旧值颜色(), muted);
            const 墨色 ink = 看墨色(label);
            QVERIFY2(muted ? ink.最深 >= 90 : ink.最深 < 60, qPrintable(name + QString::number(ink.最深)));
            const QString tip = 提示所示(label->toolTip());
            QVERIFY2(note.isEmpty() ? !tip.contains(u'\n') : tip == label->text() + u'\n' + note,
                     qPrintable(name + tip));
        };
        for (int i = 1; i <= 10; ++i)
            check(标签(w, QStringLiteral("新闻%1").arg(i)), kept == u"新闻", kept == u"新闻" ? age : QString());
        // A kept weather has its note from 获取天气::截至说明. A city typed over it has the 别城 note
        // instead, and then all weather labels are muted even though the data is fresh.
        const QString weatherNote = kept == u"天气"   ? 获取天气::截至说明(w.早报(), now)
                                    : kept == u"别城" ? otherCity
                                                      : QString();
        for (const char16_t *name : 显示文字::天气标签名)
            check(标签(w, QString::fromUtf16(name)), !weatherNote.isEmpty(), weatherNote);
        check(标签(w, "每日一言"), kept == u"一言", kept == u"一言" ? age : QString());
        QCOMPARE(城市框(w)->toolTip(), kept == u"别城" ? otherCity : QString());
        QCOMPARE(状态栏(w), kept == u"别城" ? otherCity : QString());
        // The report says the same: the age of kept data in line 1, and the
        // weather under the name of the city it belongs to.
        QTest::mouseClick(按钮(w, "Command1"), Qt::LeftButton);
        const QStringList written =
            平台::代码页::系统().解码(测试::读取(生成早报::早报路径())).split(QStringLiteral("\r\n"));
        const QString source = kept == u"新闻"   ? QStringLiteral("新闻")
                               : kept == u"天气" ? QStringLiteral("天气")
                               : kept == u"一言" ? QStringLiteral("每日一言")
                                                 : QString();
        QCOMPARE(written[0],
                 生成早报::日期文字(now.date()) + QStringLiteral(" 早报")
                     + (source.isEmpty()
                            ? QString()
                            : QStringLiteral("（%1截至 %2）").arg(source, 生成早报::时刻文字(before, now))));
        // Even with 北京 typed, the weather line carries 龙岗, the city the weather belongs to.
        QVERIFY2(written[1].startsWith(QStringLiteral("龙岗天气: 值")), qPrintable(written[1]));
        // the city typed back: its own weather again
        城市框(w)->setText(QStringLiteral("龙岗"));
        // Typing the weather's own city back removes the 别城 muting and the box tooltip. Weather
        // that really was kept stays muted.
        QCOMPARE(标签(w, "天气")->palette().color(QPalette::WindowText) == 窗口样式::旧值颜色(), kept == u"天气");
        QCOMPARE(城市框(w)->toolTip(), QString());
    }

    // What a report button puts on the clipboard: the text as the file has
    // it, and for the linked report an HTML fragment beside it.
    void clipboardHoldsTheReport_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QStringList>("formats");
        QTest::newRow("plain") << false << QStringList{"text/plain"};
        QTest::newRow("linked") << true << QStringList{"text/html", "text/plain"};
    }
    void clipboardHoldsTheReport()
    {
        QFETCH(bool, linked);
        QFETCH(QStringList, formats);
        早报状态 s;
        s.城市 = QStringLiteral("杭州");
        // The weather comes from a demo answer file parsed by 天气页::扫描, so the report holds real
        // field values.
        s.天气 = 天气页::扫描(QString::fromUtf8(
                                  测试::读取(测试::源文件(QStringLiteral("data/demo/jisuapi/weather/101280606.json")))))
                     .字段;
        s.新闻[0] = {QStringLiteral("头条 & 要闻"), QStringLiteral("https://n.example/1.html?a=1&b=2")};
        s.每日一言 = QStringLiteral("一言 ");
        const QString date = QStringLiteral("2025/3/14");
        const auto kind = linked ? 生成早报::种类::链接 : 生成早报::种类::普通;
        const QDateTime now(QDate(2025, 3, 14), QTime(8, 0));
        // 剪贴板内容 is called directly, with a fixed date and time, so the content can be compared
        // with the report functions without a window or the clipboard.
        const std::unique_ptr<QMimeData> mime = 生成早报::剪贴板内容(s, kind, date, now);
        QStringList got = mime->formats();
        // Sorting makes the check independent of the order in which the formats were added.
        got.sort();
        QCOMPARE(got, formats);
        // The text is the report's lines joined with LF, with one trailing LF.
        QCOMPARE(mime->text(), 生成早报::早报行(s, kind, date, now).join(u'\n') + u'\n');
        if (linked) {
            const QByteArray html = mime->data(QStringLiteral("text/html"));
            QCOMPARE(html, 生成早报::链接早报HTML(生成早报::内容(s, date, now)).toUtf8());
            // These are raw UTF-8 bytes: the href keeps its & unescaped, and the title runs into
            // its own & in the HTML.
            QVERIFY(html.contains("1<a href=\"https://n.example/1.html?a=1&b=2\">\xE5\xA4\xB4\xE6\x9D\xA1 & "));
        }
    }
};

// WindowTest is declared with Q_OBJECT inside this .cpp, so the moc include after this line is
// needed for its slots to exist.
MORVANE_TEST_MAIN(WindowTest)
#include "tst_window.moc"
