// The floor of the headless benchmark: the start's steps and the report with
// our own code on a QCoreApplication, and nothing more: no command line, no
// Widgets linked. Writes the report with links to the data folder's report
// file, as `morvane --report links` does.

#include "morning/captions.h"
#include "morning/steps.h"
#include "report/write.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    页面获取::客户端 network;
    步骤环境 env;
    env.设定 = 平台::设置::读取(env.数据夹);
    network.设定({env.设定.timeout_s, env.设定.ca_file});
    env.获取 = network.函数();
    env.告知 = [](const QString &标题, const QString &文本) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(标题), qPrintable(文本));
    };
    早报状态 state;
    运行启动(state, env);
    const QDateTime now = env.现在();
    生成早报::写出(生成早报::早报行(state, 生成早报::种类::链接, 生成早报::日期文字(now.date()), now),
                   生成早报::早报路径(env.数据夹));
    return 0;
}
