#include "app/warmup.h"

#include <QFontDatabase>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThreadPool>

void 后台预热()
{
    QThreadPool::globalInstance()->start([] {
        if (QSslSocket::supportsSsl())
            QSslConfiguration::defaultConfiguration();
        QFontDatabase::families();
    });
}
