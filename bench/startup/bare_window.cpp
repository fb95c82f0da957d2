// The baseline of the start-up benchmark: a bare Qt Widgets window of the
// main window's size, with the same probe hooks and nothing else.

#include "window/startup_probe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(822, 498);
    window.setWindowTitle(QStringLiteral("Morvane"));
    安装启动探针(window);
    window.show();
    启动完成();
    return app.exec();
}
