// A posting run of its own process, for the test of two runs at once: posts
// the demo morning to the channels of the data folder's 设置.ini and prints
// one line per channel, "<name> <result>".

#include "demo_morning.h"
#include "deliver/post.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    for (const 发送早报::群结果 &r : 发送早报::发送(测试::演示早报(), {}))
        std::printf("%s %d %s\n", qPrintable(r.名称), int(r.类), qPrintable(r.说明));
    return 0;
}
