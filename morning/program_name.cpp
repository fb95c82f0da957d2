#include "morning/program_name.h"

#include <QCoreApplication>

void 设定程序名()
{
    QCoreApplication::setApplicationName(QStringLiteral("Morvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tovrik"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MORVANE_VERSION));
}
