#pragma once

#include "app/labels.h"
#include "ui_main_window.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

// The ten article links; entry N - 1 belongs to headline label N.
class 新闻链接表
{
public:
    // A failure (subscript out of range) outside 0 to 9.
    QString &operator()(int 下标);
    const QString &operator()(int 下标) const;

private:
    std::array<QString, 10> m_链接;
};

// The one main window. Its controls carry the names of the design (新闻1,
// 城市s, 天气, ...); the steps and handlers of a run act on it by name.
// Control arrays keep their index: Label2[4] is the label named Label2_4.
class 主窗口 : public QWidget, public Ui::MainWindowForm
{
public:
    explicit 主窗口(QWidget *parent = nullptr);
    ~主窗口() override;

    // The window of this run; a failure when there is none.
    static 主窗口 &实例();

    新闻链接表 新闻链接;
    // The news page of this start. 获取链接 fetches it and 获取标题 reads the
    // same text, so headline N and link N always belong to one article.
    struct 新闻页状态
    {
        bool 已请求 = false;
        std::optional<QString> 文本; // none: the request failed or no source is set
        int 状态码 = 0;               // the HTTP status of the page
    } 新闻页;
    std::array<QLabel *, 12> Label2{};
    std::array<QFrame *, 3> Line1{};
    std::array<QFrame *, 2> Line2{};
    std::array<ClickLabel *, 10> 新闻{}; // 新闻[0] is 新闻1

    // The startup sequence; the caller shows the window afterwards. A city
    // given for this run only (the command line) replaces the one of the city
    // file before the weather is looked up; it is not saved.
    void Form_Load(const std::optional<QString> &本次城市 = std::nullopt);
    void 获取链接();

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

    // The status line: a few plain words on what went wrong. Messages of one
    // action (the start, a click) stand together; the next action clears them.
    void 报告(const QString &消息);
    void 清除状态();
    // The messages the status line shows now, one entry per message.
    const QStringList &状态消息() const { return m_状态消息; }

    // Runs one step or handler body. A failure it does not handle ends that
    // step only and goes to the status line; it never reaches the event loop.
    // Returns whether the step ran to its end.
    bool 运行步骤(const std::function<void()> &步骤) noexcept;

    // Shows the window, not modal, without an owner, and paints it at once:
    // the next steps may block for a while, and the user should see the
    // headlines meanwhile.
    void 显示();

    // The donation dialog while it is open, else null.
    QWidget *赞赏窗口() const { return m_赞赏; }

    // 宋体 9 pt where it exists, else the platform's CJK font.
    static QFont 标准字体();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void 打开新闻(int 编号);
    void 连接(QObject *发送者, void (主窗口::*处理)());

    bool m_shownOnce = false;
    QStringList m_状态消息;
    QPointer<QWidget> m_赞赏;
};
