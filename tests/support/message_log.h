#pragma once

// 测试::消息记录 — records a window's message boxes instead of showing them,
// so a test has no modal loop. Give the window its 外界():
//
//     测试::消息记录 boxes;
//     主窗口 w(boxes.外界());
//
// For tests that link the window (morvane_ui).

#include "window/main_window.h"
#include "window/message_box.h"

#include <QList>
#include <QRegularExpression>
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
    消息记录() = default;
    消息记录(const 消息记录 &) = delete;
    消息记录 &operator=(const 消息记录 &) = delete;

    // Boxes go into 列表.
    消息框::处理器 处理器()
    {
        return [this](const QString &t, const QString &x, 消息框::图标 i) { 列表.append({t, x, i}); };
    }
    // The system's world for a window, but for its boxes.
    主窗口::外界 外界()
    {
        主窗口::外界 world;
        world.消息框 = 处理器();
        return world;
    }

    QList<消息> 列表;
};

// A status line without the time of the last start or refresh
// ("更新于 07:31", "更新于 03-14 07:31"), which each of them adds: for tests
// about the rest.
inline QString 去掉更新时间(QString 状态)
{
    static const QRegularExpression time(QStringLiteral("^更新于 (\\d{4}-)?(\\d\\d-\\d\\d )?\\d\\d:\\d\\d(；|$)|"
                                                        "；更新于 (\\d{4}-)?(\\d\\d-\\d\\d )?\\d\\d:\\d\\d(?=；|$)"));
    return 状态.remove(time);
}

} // namespace 测试
