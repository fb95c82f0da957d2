#pragma once

// Posting the report to the chats of 设置.ini: every channel at once, each
// on a thread of its own with a client of its own, so that a slow or
// failing chat never holds up another and each channel's parts and
// retries are plain code in order. The caller's thread waits in an event
// loop meanwhile (a window keeps painting), as a fetch waits.
//
//     const QDateTime now = QDateTime::currentDateTime();
//     发送早报::待发早报 早报{生成早报::内容(状态, 日期, now), now, {}};
//     for (const auto &r : 发送早报::发送(早报, {}))
//         输出(r.名称 + QStringLiteral("：") + r.说明);

#include "deliver/channels.h"
#include "deliver/message.h"
#include "sources/fetch.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace 发送早报 {

struct 发送选项
{
    QStringList 群名;        // empty: every enabled channel; named ones are posted to even when not enabled
    bool 再发 = false;       // post again to channels that got the day's report
    bool 记入记录 = true;    // false: a test message, neither checked against nor kept in the journal
    页面获取::等待钩子 等待; // told while the posting waits
    QString 记录文件;        // empty: 发送记录.json of the data folder
    QString 数据夹;          // whose 设置.ini and journal are used; empty: the user's
    // Asked while the posting waits: once true, every channel is called
    // off at once (its request ends, it makes no other; "发送失败：已取消").
    // The posting is called off as well when the application quits.
    std::function<bool()> 已取消;
};

struct 群结果
{
    enum class 类别 {
        已发送,
        已发过,   // the day's report was there already: nothing posted (not a failure)
        正在发送, // another run is posting to the channel: nothing posted (not a failure)
        失败,
        无效, // no such channel, or its section is no valid one: nothing posted
    };
    QString 名称;
    类别 类 = 类别::失败;
    QString 说明;   // a few words for the user; never a URL or a secret
    int 段数 = 0;   // messages the chat took
    int 请求数 = 0; // requests made, retries included

    bool 成功() const { return 类 == 类别::已发送 || 类 == 类别::已发过 || 类 == 类别::正在发送; }
};

// Posts the report to the channels of 设置.ini (its timeout_s is the time
// each channel has in all, retries included; its ca_file is trusted), in
// the order of their names. A channel's parts go out in order; a 429, a
// 5xx or the chat's own "too many" is tried again after the wait the chat
// asks for or a growing one, while the channel's time lasts; any other
// refusal ends the channel with the chat's code and text.
QList<群结果> 发送(const 待发早报 &早报, const 发送选项 &选项);

// Whether the posting with these options goes to a channel that posts the
// report as a picture (待发早报::图片): the caller makes the card only then.
bool 要卡片图片(const 发送选项 &选项);

// The posting of one channel, on the calling thread with the client given
// (set up by the caller). 时限毫秒: the channel's time in all. The waits
// before a retry run the calling thread's event loop and end, as the
// channel does, once 已取消 is true; a request being waited for is ended by
// the client's 中止.
群结果 发送到群(const 群 &群, const 待发早报 &早报, 页面获取::客户端 &客户端, qint64 时限毫秒,
                const std::function<bool()> &已取消 = {});

} // namespace 发送早报
