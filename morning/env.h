#pragma once

// What the steps of one action are given: everything they touch outside the
// morning state comes through here, so a test gives its own server, folder
// and clock through the same door.

#include "morning/last_good.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/datafolder.h"
#include "platform/settings.h"
#include "refdb/provision.h"
#include "sources/ahead.h"
#include "sources/fetch.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The most each kind of answer may be, counted after decompression: well
// above a real one, far below what would hurt. A bigger answer fails its
// request ("…：回答过大"). The README's settings section lists them.
namespace 回答上限 {
constexpr qint64 新闻页 = qint64(32) << 20;
constexpr qint64 天气 = qint64(1) << 20;
constexpr qint64 数据库 = qint64(64) << 20;
} // namespace 回答上限

struct 步骤环境
{
    平台::设置 设定;         // read once for the action
    页面获取::获取函数 获取; // every request goes through it
    // A message the user has to acknowledge: a modal box in the window, a
    // warning without one.
    std::function<void(const QString &标题, const QString &文本)> 告知;
    平台::代码页 页 = 平台::代码页::系统(); // of the city file
    // True once the action is called off (the window closes): no further
    // step of it runs. Empty: never.
    std::function<bool()> 已取消;
    // Each source of a start or a refresh asked on a thread of its own with
    // a client of its own made there (the window, the report run): the
    // sources are asked at once, each result taken as it comes. Not set, they
    // are asked one after another through 获取 (a test's stand-in).
    struct 各自获取
    {
        页面获取::选项 选项;
        std::shared_ptr<页面获取::先行请求> 先行; // the start's news request, issued ahead
        页面获取::等待钩子 等待;                  // told while the action waits for its sources
    };
    std::optional<各自获取> 并行;
    // The folder of the city file, the kept data, the databases and the
    // report.
    QString 数据夹 = 平台::数据文件夹();
    平台::时钟 时钟 = 平台::系统时间;

    QDateTime 现在() const { return 时钟(); }
    QString 文件(const QString &文件名) const { return 平台::数据文件(文件名, 数据夹); }
    数据库准备::下载来源 数据库来源() const { return {设定.files_host, 获取, 回答上限::数据库, 数据夹}; }
    // The kept data (上次数据.json), read at the action's first need and
    // then no more; values of a time ahead of the clock are left out.
    const 上次数据::内容 &旧存() const;

private:
    mutable std::optional<上次数据::内容> m_旧存;
};

// The status message of a source that is not set ("新闻", "天气"): says how
// to set it, in the window (Ctrl+,) and in the file.
QString 未设置来源(const QString &来源, const QString &数据夹);
