// faults_durable_write FILE
//
// Saves the city file as "更新" does and writes the plain report to FILE as
// the buttons do, twice each: the first save finds no file, the second
// replaces the one the first made. faults_durable runs it under strace.

#include "app/main_window.h"
#include "app/steps.h"
#include "platform/failure.h"
#include "report/write.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fputs("usage: faults_durable_write FILE\n", stderr);
        return 2;
    }
    主窗口 window;
    try {
        for (int i = 1; i <= 2; ++i) {
            window.城市s->setText(QStringLiteral("城市%1").arg(i));
            生成城市::保存城市();
            window.新闻1->setText(QStringLiteral("标题%1").arg(i));
            生成早报::写出(生成早报::窗口早报行(生成早报::种类::普通), args[1]);
        }
    } catch (const morvane::Failure &failure) {
        std::fprintf(stderr, "faults_durable_write: %s\n", failure.what());
        return 1;
    }
    return 0;
}
