#pragma once

// The steps of a start and the bodies of the handlers, on the morning state.
// Each step takes what it needs and changes nothing but the state and the
// files it names; the window renders the state afterwards, the command line
// writes its report from it.

#include "morning/morning.h"
#include "platform/codepage.h"
#include "platform/settings.h"
#include "refdb/provision.h"
#include "sources/fetch.h"

#include <QString>

#include <functional>
#include <optional>

// The most each kind of answer may be, counted after decompression: well
// above a real one, far below what would hurt. A bigger answer fails its
// request ("…：回答过大"). The README's settings section lists them.
namespace 回答上限 {
constexpr qint64 新闻页 = qint64(32) << 20;
constexpr qint64 天气 = qint64(1) << 20;
constexpr qint64 数据库 = qint64(64) << 20;
} // namespace 回答上限

// What the steps of one action are given.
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

    数据库准备::下载来源 数据库来源() const { return {设定.files_host, 获取, 回答上限::数据库}; }
};

// The failure channel: runs one step. A failure it does not handle ends that
// step only and becomes a status message of the state; nothing escapes.
// Returns whether the step ran to its end.
bool 运行步骤(早报状态 &状态, const std::function<void()> &步骤) noexcept;

namespace 生成城市 {
QString 城市文件路径();
// Puts the saved city into the state, or creates the city file with the
// state's city (the default) when there is none.
void 载入城市(早报状态 &状态, const 平台::代码页 &页);
// The save of "更新": writes the city as the one line of the city file.
void 保存城市(const QString &城市, const 平台::代码页 &页);
} // namespace 生成城市

// The news page of one start: fetched by the first step that needs it, read
// by both scans, so headline N and link N always belong to one article.
struct 新闻页缓存
{
    bool 已请求 = false;
    // The start of the page's text that both scans need (all of it when
    // they do); none: the request failed or no source is set.
    std::optional<QString> 文本;
    int 状态码 = 0; // the HTTP status of the page
};

namespace 获取新闻 {
// The request of the news page from this host; a host that is no host:port
// is a failure ("新闻来源设置无效").
页面获取::请求 新闻请求(const QString &主机);
// The ten links, in page order; entries the page does not have are emptied.
void 获取链接(早报状态 &状态, 新闻页缓存 &页, const 步骤环境 &环境);
// The ten headlines. Returns whether they were set (there was a page).
bool 获取标题(早报状态 &状态, 新闻页缓存 &页, const 步骤环境 &环境);
} // namespace 获取新闻

namespace 获取天气 {
// Whether the weather the state holds belongs to the city 城市 of code 编码:
// by the code where both have one (two names of one code are one city),
// else by the name as typed.
bool 同一城市(const 早报状态 &状态, const QString &城市, const QString &编码);
// Makes the state's weather that of 城市: another city's values go.
void 归于城市(早报状态 &状态, const QString &城市, const QString &编码);
// Looks up the code of the state's city and refreshes the weather fields.
// Each caption then holds that city's value or is empty: the values of
// another city go first, whatever comes of the request. A failed request
// (no answer, or a status other than 200 and 404 without weather) is a
// failure and changes nothing more. An answer that does not scan brings
// the box; the fields cut before the failed cut take their new values, the
// others keep this city's earlier ones (said with their time), 天气 is
// emptied after the box.
void 刷新天气(早报状态 &状态, const 步骤环境 &环境);
// "数据截至 <fetched>" for the weather the state holds, with the answer's
// own time when it has one: "（天气更新于 07:30）".
QString 截至说明(const 早报状态 &状态);
} // namespace 获取天气

namespace 获取一言 {
void 抽取一言(早报状态 &状态, const 步骤环境 &环境);
} // namespace 获取一言

// The steps of a start, in this order; each runs whatever the ones before it
// did, a failure ends only its own step.
enum class 启动步 { 载入城市, 获取链接, 获取标题, 刷新天气, 抽取一言 };

// When a source brings nothing fresh (it failed; a source that is not set
// is not asked), it shows its last good values: its own from before the
// step or those of the kept file (上次数据), whichever are newer, the
// weather only of the same city code and not older than cache_days. The
// status line says so after the step's own message: "…；数据截至 12-12 07:31".

// 刷新天气 through the failure channel, with the last good weather when it
// fails. Returns whether it ran to its end.
bool 运行天气(早报状态 &状态, const 步骤环境 &环境);

// Keeps the state's fresh values in the kept file, when they add anything;
// a failure to write it is a status message.
void 记下上次数据(早报状态 &状态, const 步骤环境 &环境);

// Runs the start on the state. Why the settings could not be read, if so,
// is its first status message. A city given for this run only (the command
// line) replaces the one of the city file before the weather is looked up;
// it is not saved. 之后 is told after each step with whether it ran to its
// end (for 获取标题: whether the headlines were set). Once the start is
// called off (环境.已取消), the steps after the current one do not run.
// At its end the fresh values are kept (记下上次数据), unless called off.
void 运行启动(早报状态 &状态, const 步骤环境 &环境, const std::optional<QString> &本次城市 = std::nullopt,
              const std::function<void(启动步 步, bool 结果)> &之后 = {});

// The status message of a source that is not set ("新闻", "天气"): says how
// to set it, in the window (Ctrl+,) and in the file.
QString 未设置来源(const QString &来源);

// The sources again, as at a start but without the city file: the news
// (one request for the page), the weather of the state's city (not saved), a
// new saying; then their fresh values are kept. 之后 as for 运行启动.
void 运行刷新(早报状态 &状态, const 步骤环境 &环境, const std::function<void(启动步 步, bool 结果)> &之后 = {});
