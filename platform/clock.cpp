#include "platform/clock.h"

namespace 平台 {

QDateTime 系统时间()
{
    return QDateTime::currentDateTime();
}

} // namespace 平台
