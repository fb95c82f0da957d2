#pragma once

// The settings dialog's page "群": the chats the report is posted to, the
// [chat.*] sections of 设置.ini. Chats are added, changed and removed here
// and written with the dialog's save, through the line editor, so every
// other line of the file stays as it is. "发送测试消息" posts one short
// message to the chosen chat with the values as they stand and shows the
// chat's answer. The url and the secret are shown as dots, and no text of
// the page ever holds them.

#include "deliver/channels.h"
#include "platform/settings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
namespace 页面获取 {
class 客户端;
}

class 群设置页 : public QWidget
{
public:
    explicit 群设置页(const QString &数据夹, QWidget *parent = nullptr);
    ~群设置页() override;

    // Each chat changed here makes a valid channel of its own name.
    bool 可保存() const;
    bool 有改动() const;
    // The text of 设置.ini with this page's changes: sections removed,
    // those changed written key by key (only the keys that changed), new
    // ones added at the end. A failure (morvane::Failure) when the file's
    // text leaves no place for a new section.
    QByteArray 改写(const QByteArray &原文) const;

    // Posts the test message to the chosen chat with the values as they
    // stand, the time limit and CA file of 设定, and shows the answer.
    void 发送测试消息();
    bool 正在测试() const { return m_客户端 != nullptr; }
    // Ends the test message's request (closing the dialog).
    void 中止();

    // Told when 可保存 may have changed.
    std::function<void()> 可保存改变;
    // The settings the dialog's fields stand for (time limit, CA file).
    std::function<平台::设置()> 当前设定;
    // Told when the test message is over.
    std::function<void()> 测试之后;

private:
    struct 条目
    {
        QString 原名; // the section's name in the file; empty for a new one
        发送早报::群设置 原值;
        发送早报::群设置 设置;
    };

    条目 *当前();
    void 选择(int 行);
    void 读入字段();
    void 字段改变();
    void 填形式(const QString &类型, const QString &形式);
    void 更新列表项(int 行);
    void 检查();
    void 添加();
    void 删除();
    QString 问题(const 条目 &条目) const;

    QString m_数据夹;
    QList<条目> m_条目;
    QStringList m_删去; // sections of the file to remove
    bool m_读入中 = false;
    bool m_取消 = false;
    页面获取::客户端 *m_客户端 = nullptr; // while the test message waits

    QListWidget *m_列表 = nullptr;
    QPushButton *m_添加 = nullptr;
    QPushButton *m_删除 = nullptr;
    QPushButton *m_测试 = nullptr;
    QLineEdit *m_名称 = nullptr;
    QComboBox *m_类型 = nullptr;
    QLineEdit *m_地址 = nullptr;
    QLineEdit *m_密钥 = nullptr;
    QLineEdit *m_chat_id = nullptr;
    QComboBox *m_形式 = nullptr;
    QCheckBox *m_启用 = nullptr;
    QLabel *m_提示 = nullptr;
    QLabel *m_回答 = nullptr;
    QWidget *m_字段区 = nullptr;
};
