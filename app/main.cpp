#include "app/main_window.h"
#include "app/startup_probe.h"
#include "app/warmup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setOrganizationName(QStringLiteral("Tovrik"));

    后台预热();
    主窗口 window;
    安装启动探针(window);
    window.Form_Load();
    window.show();
    启动完成();
    return app.exec();
}
