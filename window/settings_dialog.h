#pragma once

// The settings dialog ("设置", Ctrl+, in the main window): the keys of
// 设置.ini, each checked as the program will use it, a test of the sources
// with the values as they stand, and a save that changes only the keys the
// user changed. The settings are read once per action, so a saved change
// applies to the next one.

#include "platform/datafolder.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QLabel;
class 群设置页;
class QLayout;
class QLineEdit;
class QPushButton;
namespace 平台 {
struct 设置;
}
namespace 页面获取 {
class 客户端;
}

class 设置窗口 : public QDialog
{
public:
    // 城市: the city the window shows, whose weather "测试连接" asks for;
    // 数据夹: the data folder whose 设置.ini it shows and changes.
    explicit 设置窗口(const QString &城市, const QString &数据夹 = 平台::数据文件夹(), QWidget *parent = nullptr);
    ~设置窗口() override;

    // Each field passes its check (what it says is shown beside it), and
    // so does each chat changed on the page "群".
    bool 可保存() const;
    // Writes the keys whose fields changed and closes the dialog; when the
    // file cannot be written, says why and stays open.
    bool 保存();
    // Asks each source that is set once with the values in the fields, as
    // the program would, and shows the outcome per source.
    void 测试连接();

    // The settings the fields stand for, with the defaults for empty ones.
    平台::设置 当前设定() const;

    // The keys the last 保存 wrote.
    const QStringList &已改键() const { return m_已改; }
    // Whether it changed where the sources are or how they are asked: what
    // the window shows came from them as they were.
    bool 改了来源() const;

protected:
    // Closing while the sources are asked ends the requests first.
    void reject() override;

private:
    struct 字段;
    void 检查(字段 &字段);
    QString 值(const QString &键) const;
    bool 字段可用() const;
    // The pages: the fields above, the chats (群设置页) beside them.
    QWidget *分页(QLayout *字段);

    QList<字段> m_字段;
    QString m_城市;
    QString m_数据夹;
    QLabel *m_结果 = nullptr;
    QPushButton *m_测试 = nullptr;
    QPushButton *m_保存 = nullptr;
    群设置页 *m_群页 = nullptr;
    页面获取::客户端 *m_客户端 = nullptr; // while the sources are asked
    bool m_关闭待定 = false;
    QStringList m_已改;
};
