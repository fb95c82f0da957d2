#pragma once

// Secret values (the weather key, and whatever secret a later source needs)
// never reach the user's eyes in a message: every place that shows text
// (message boxes, the status line, the settings dialog's lines, the report
// run's warnings, the log) passes it through 隐去机密 first.

#include <QString>
#include <QStringList>

namespace 平台 {

// What stands in a text for a secret value.
inline constexpr char16_t 机密替身[] = u"***";

// The text with every occurrence of each secret, as it is and percent-encoded
// (as it goes into a URL), replaced by 机密替身: those given here and those
// 记下机密 has noted in this process. The longest first, so a secret that
// holds another goes whole.
QString 隐去机密(const QString &文字, const QStringList &机密 = {});

// Notes secret values for every later 隐去机密 of this process; empty ones
// are passed over. A read of the settings notes the values it finds.
void 记下机密(const QStringList &机密);

} // namespace 平台
