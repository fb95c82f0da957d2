#pragma once

// 测试::消息记录 — records the window's message boxes instead of showing
// them, so a test has no modal loop; the old handler comes back at its end.
// For tests that link the window (morvane_ui).

#include "window/message_box.h"

#include <QList>
#include <QString>

namespace 测试 {

struct 消息
{
    QString 标题;
    QString 文本;
    消息框::图标 类;
    bool operator==(const 消息 &) const = default;
};

class 消息记录
{
public:
    消息记录()
    {
        m_old = 消息框::设置处理器([this](const QString &t, const QString &x, 消息框::图标 i) {
            列表.append({t, x, i});
        });
    }
    ~消息记录() { 消息框::设置处理器(m_old); }
    消息记录(const 消息记录 &) = delete;
    消息记录 &operator=(const 消息记录 &) = delete;

    QList<消息> 列表;

private:
    消息框::处理器 m_old;
};

} // namespace 测试
