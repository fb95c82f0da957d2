// faults_save_loop city|report [FILE]
//
// Saves without end, as "更新" saves the city file (city) or as the buttons
// write a report (report, to FILE), each time with other, long content, so
// that a kill at any moment is likely to land in the middle of a save. Says
// "ready" on stdout once the window exists, then saves until it is killed.
// Every content is its own check: see 记录().

#include "app/main_window.h"
#include "app/steps.h"
#include "platform/failure.h"
#include "report/write.h"

#include <QApplication>

#include <cstdio>

namespace {

// Record i: "<i>:<n>:" + n times 'x' + ":<i>". ASCII, so every code page keeps it.
QString 记录(quint64 i)
{
    const qsizetype n = 1000 + qsizetype(i * 7919 % 400000);
    const QString number = QString::number(i);
    return number + u':' + QString::number(n) + u':' + QString(n, u'x') + u':' + number;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool city = args.value(1) == u"city";
    if ((!city && args.value(1) != u"report") || (!city && args.size() < 3)) {
        std::fputs("usage: faults_save_loop city|report [FILE]\n", stderr);
        return 2;
    }
    主窗口 window;
    window.城市s->setMaxLength(1 << 20); // long names: saves that take a while
    std::puts("ready");
    std::fflush(stdout);
    for (quint64 i = 1;; ++i) {
        try {
            if (city) {
                window.城市s->setText(记录(i));
                生成城市::保存城市();
            } else {
                window.新闻1->setText(记录(i));
                生成早报::写出(生成早报::窗口早报行(生成早报::种类::普通), args[2]);
            }
        } catch (const morvane::Failure &failure) {
            std::fprintf(stderr, "faults_save_loop: %s\n", failure.what());
            return 1;
        }
    }
}
