#include "app/warmup.h"

#include <QFontDatabase>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThreadPool>

void 后台预热()
{
    // One task, fonts first: the window needs them at once, the news request
    // needs TLS only after the window is built. (Two tasks at once were
    // slower on two cores: they took the main thread's turn.)
    QThreadPool::globalInstance()->start([] {
        QFontDatabase::families();
        if (QSslSocket::supportsSsl())
            QSslConfiguration::defaultConfiguration();
    });
}
