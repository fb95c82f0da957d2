#pragma once

// The time of day. The system is asked in one place, 系统时间; whatever needs
// the time is given a 时钟, so a test can give a fixed one.

#include <QDateTime>

#include <functional>

namespace 平台 {

using 时钟 = std::function<QDateTime()>;

// The system's local time now.
QDateTime 系统时间();

} // namespace 平台
