#pragma once

#include "morning/captions.h"
#include "morning/morning.h"
#include "morning/steps.h"
#include "platform/clock.h"
#include "platform/datafolder.h"
#include "sources/ahead.h"
#include "window/message_box.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class ClickLabel;
class QAction;
class QKeySequence;
class QLabel;
class QObject;
namespace Ui {
class MainWindowForm;
}

// The one main window. It owns the morning state and the network access of
// its actions; the steps fill the state and 呈现 shows it. Its controls carry
// the names of the design (新闻1, 城市s, 天气, ...; control arrays as
// Label2_4), which is how tests find them.
class 主窗口 : public QWidget
{
public:
    // What the window touches outside itself: the system's, unless a test
    // gives its own folder, clock or recorder of message boxes.
    struct 外界
    {
        QString 数据夹 = 平台::数据文件夹();
        平台::时钟 时钟 = 平台::系统时间;
        消息框::处理器 消息框 = 消息框::显示;
        // A yes/no question before something that cannot be undone.
        消息框::确认处理器 确认 = [](const QString &标题, const QString &文本, const QString &是) {
            return 消息框::确认(标题, 文本, 是);
        };
    };

    主窗口();
    explicit 主窗口(外界 外, QWidget *parent = nullptr);
    ~主窗口() override;

    // What the program prepared for the start before the window was built:
    // the start's settings, read once, and the news request issued with
    // them on a worker (后台预热), if any.
    struct 启动预备
    {
        平台::设置 设定;
        std::shared_ptr<页面获取::先行请求> 新闻;
    };

    // The startup sequence; the window is shown once the headlines are in,
    // and the caller shows it afterwards in any case. A city given for this
    // run only replaces the one of the city file; it is not saved. Without
    // 预备 the settings are read here and the page is asked for here.
    void Form_Load(const std::optional<QString> &本次城市 = std::nullopt, std::optional<启动预备> 预备 = std::nullopt);

    void Command1_Click();
    void 生成_Click();
    void 更新_Click();
    void 打赏_Click();
    void 新闻1_Click();
    void 新闻2_Click();
    void 新闻3_Click();
    void 新闻4_Click();
    void 新闻5_Click();
    void 新闻6_Click();
    void 新闻7_Click();
    void 新闻8_Click();
    void 新闻9_Click();
    void 新闻10_Click();
    // "设置…" (Ctrl+,): the settings dialog.
    void 设置_Click();
    // "刷新全部" (F5, and in the context menu): the news, the weather of the
    // city in 城市s (not saved) and a new saying again.
    void 刷新全部();
    // "发送到群" (Ctrl+Enter, in the context menu): the report as shown,
    // posted to every enabled chat of 设置.ini once the user confirms the
    // chats named; the status line says what each chat answered.
    void 发送到群();
    // "复制为文字（标题 + 链接）" (in the context menu): the report for chats
    // that show only text on the clipboard, each headline with its link.
    void 复制为文字_Click();

    // The state the window shows.
    const 早报状态 &早报() const { return m_早报; }
    // Replaces the state and shows it.
    void 设置早报(早报状态 状态);

    // Shows the window, not modal, without an owner, and paints it at once:
    // the next steps may block for a while, and the user should see the
    // headlines meanwhile.
    void 显示();

    // The donation dialog while it is open, else null.
    QWidget *赞赏窗口() const { return m_赞赏; }

    // Ends the program at once: the request being waited for is aborted,
    // the action running stops after its current step (no box, no further
    // step, the window stays hidden), and the event loop ends. Closing the
    // window during an action comes here, and so does Ctrl+Q at any moment
    // (also while a request waits and every other key is dropped).
    void 退出();
    // Whether 退出 was called; the program then does not enter its event
    // loop (a close during the start comes before it).
    bool 已退出() const { return m_退出; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Everything the window shows comes from the state, here.
    void 呈现();
    // Runs a handler body as one action: the status line of the last action
    // goes, a failure ends the body and is said there.
    void 运行动作(void (主窗口::*处理)());
    void 连接(QObject *发送者, void (主窗口::*处理)());
    // A function beyond the designed controls: an entry of the window's
    // context menu (a right click on the window) with its shortcut, run as
    // an action. The designed controls stay as they are.
    QAction *添加操作(const QString &文字, const QKeySequence &键, void (主窗口::*处理)());
    void 添加刷新和退出();
    void 添加发送();
    // While a request or a posting waits: the wait cursor, and the user's
    // clicks and keys dropped but Ctrl+Q.
    void 等待中(bool 等待);
    // The start's news page is late: the window shows now, with the kept
    // headlines if there are any, and says that the news is on its way.
    void 先行显示();
    // The settings and network of the current action, read at its first need.
    const 步骤环境 &环境();
    // 先行: the start's news request, issued ahead with these settings.
    void 设定环境(平台::设置 设定, std::shared_ptr<页面获取::先行请求> 先行 = {});
    void 告知(const QString &标题, const QString &文本);
    // A message box of the window, with no secret in it.
    void 显示消息(const QString &标题, const QString &文本);
    void 写早报(生成早报::种类 类);
    // The report just written, also on the clipboard.
    void 复制早报(生成早报::种类 类, const QString &日期, const QDateTime &现在);
    // "复制为图片" (Ctrl+Shift+P, in the context menu): the report as a
    // picture card on the clipboard, as an image and as PNG.
    void 复制为图片();
    // What each control is called for a screen reader.
    void 设置无障碍名称();
    // The full texts of clipped captions as tooltips (and for screen readers).
    void 呈现提示();
    // The status line: the sources' messages of the last action that asked
    // them (failures, in red), the time of the last refresh, the weather of
    // another city, and what the current action said of its own.
    void 呈现状态();
    // Captions whose values are kept from before, or are another city's
    // weather, in a muted colour with their age or city in the tooltip.
    void 呈现来历();
    // A headline with a link to open looks like a link; any other is text.
    void 呈现链接样式();
    // When the weather shown is that of another city than the one in the
    // box: what the status line and the box say of it; else empty.
    QString 别城提示() const;
    // The city box completes names of the city table, read at the first key.
    void 准备城市补全();
    void 打开新闻(int 编号);

    const 外界 m_外界;
    std::unique_ptr<Ui::MainWindowForm> ui;
    std::array<ClickLabel *, 早报状态::新闻条数> m_新闻{};
    std::array<QLabel *, 天气页::项数> m_天气标签{};
    早报状态 m_早报;
    页面获取::客户端 m_网络;
    std::optional<步骤环境> m_环境;
    bool m_shownOnce = false;
    QPointer<QWidget> m_赞赏;
    std::unique_ptr<QObject> m_输入挡板; // on the application while a request waits
    int m_动作中 = 0;                    // the start or a handler is running (they may nest)
    QString m_进行中;                    // first in the status line while the start waits for the news
    // What the current action says of its own, after the sources' messages.
    struct 附注
    {
        QString 文字;
        bool 失败 = false;
    };
    QList<附注> m_附注;
    QDateTime m_更新于;      // when the last start or "刷新全部" ended
    bool m_问过来源 = false; // the current action asked the sources
    bool m_退出 = false;
};
