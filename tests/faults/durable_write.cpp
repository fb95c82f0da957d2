// faults_durable_write FILE
//
// Saves the city file as "更新" does and writes the plain report to FILE as
// the buttons do, twice each: the first save finds no file, the second
// replaces the one the first made. tst_durable runs it under strace.

#include "morning/captions.h"
#include "morning/steps.h"
#include "platform/failure.h"
#include "report/write.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fputs("usage: faults_durable_write FILE\n", stderr);
        return 2;
    }
    const 平台::代码页 page = 平台::代码页::系统();
    const 步骤环境 env;
    早报状态 morning;
    try {
        for (int i = 1; i <= 2; ++i) {
            生成城市::保存城市(QStringLiteral("城市%1").arg(i), env);
            morning.新闻[0].标题 = QStringLiteral("标题%1").arg(i);
            生成早报::写出(生成早报::早报行(morning, 生成早报::种类::普通, 生成早报::日期文字(env.现在().date()),
                                            env.现在()),
                           args[1], page);
        }
    } catch (const morvane::Failure &failure) {
        std::fprintf(stderr, "faults_durable_write: %s\n", failure.what());
        return 1;
    }
    return 0;
}
