#pragma once

// The steps of a start and the bodies of the handlers, on the morning state.
// Each step takes what it needs and changes nothing but the state and the
// files it names; the window renders the state afterwards, the command line
// writes its report from it.

#include "morning/city_file.h"
#include "morning/env.h"
#include "morning/morning.h"
#include "morning/news_step.h"
#include "morning/saying_step.h"
#include "morning/weather_step.h"

#include <QString>

#include <functional>
#include <optional>

// The failure channel: runs one step. A failure it does not handle ends that
// step only and becomes a status message of the state; nothing escapes.
// Returns whether the step ran to its end.
bool 运行步骤(早报状态 &状态, const std::function<void()> &步骤) noexcept;

// The steps of a start: 载入城市 first, then the sources (the news: 获取链接
// and 获取标题; the weather: 刷新天气, also once for each city of
// more_cities; the saying: 抽取一言), each whatever the others did, a failure
// ending only its own step. With 步骤环境::并行 the sources run at once and
// are told in the order they end; else one after another, in this order.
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
// called off (环境.已取消), no step starts and the ones under way end at once;
// what they bring after that is taken only for its status messages. At its
// end the fresh values are kept (记下上次数据), unless called off.
void 运行启动(早报状态 &状态, const 步骤环境 &环境, const std::optional<QString> &本次城市 = std::nullopt,
              const std::function<void(启动步 步, bool 结果)> &之后 = {});

// The sources again, as at a start but without the city file: the news
// (one request for the page), the weather of the state's city (not saved), a
// new saying; then their fresh values are kept. 之后 as for 运行启动.
void 运行刷新(早报状态 &状态, const 步骤环境 &环境, const std::function<void(启动步 步, bool 结果)> &之后 = {});
