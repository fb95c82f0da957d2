// faults_save_loop city|report|kept [FILE]
//
// Saves without end, as "更新" saves the city file (city), as the buttons
// write a report (report, to FILE) or as an action keeps its fresh values
// (kept: 上次数据.json with the record as the saying and every headline),
// each time with other, long content, so
// that a kill at any moment is likely to land in the middle of a save. Says
// "ready" on stdout once it is set up, then saves until it is killed.
// Every content is its own check: see 记录().

#include "morning/captions.h"
#include "morning/last_good.h"
#include "morning/steps.h"
#include "platform/failure.h"
#include "report/write.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Record i: "<i>:<n>:" + n times 'x' + ":<i>", n from 最短 to 最短 + 幅度 - 1.
// ASCII, so every code page keeps it.
QString 记录(quint64 i, qsizetype 最短 = 1000, qsizetype 幅度 = 400000)
{
    const qsizetype n = 最短 + qsizetype(i * 7919 % quint64(幅度));
    const QString number = QString::number(i);
    return number + u':' + QString::number(n) + u':' + QString(n, u'x') + u':' + number;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool city = args.value(1) == u"city";
    const bool kept = args.value(1) == u"kept";
    if ((!city && !kept && args.value(1) != u"report") || (args.value(1) == u"report" && args.size() < 3)) {
        std::fputs("usage: faults_save_loop city|report|kept [FILE]\n", stderr);
        return 2;
    }
    const 平台::代码页 page = 平台::代码页::系统();
    const 步骤环境 env;
    早报状态 morning;
    std::puts("ready");
    std::fflush(stdout);
    for (quint64 i = 1;; ++i) {
        try {
            if (city) {
                生成城市::保存城市(记录(i), env); // long names: saves that take a while
            } else if (kept) {
                上次数据::内容 data;
                const QDateTime now = env.现在();
                // within the caps of a headline, so that nothing is cut
                const QString record = 记录(i, 100, 上次数据::上限::标题 - 200);
                data.新闻 = 上次数据::新闻记录{{}, now};
                for (新闻条目 &entry : data.新闻->条目)
                    entry.标题 = record;
                data.一言 = 上次数据::一言记录{record, now};
                上次数据::写入(data, env.数据夹);
            } else {
                morning.新闻[0].标题 = 记录(i);
                生成早报::写出(生成早报::早报行(morning, 生成早报::种类::普通, 生成早报::日期文字(env.现在().date()),
                                                env.现在()),
                               args[2], page);
            }
        } catch (const morvane::Failure &failure) {
            std::fprintf(stderr, "faults_save_loop: %s\n", failure.what());
            return 1;
        }
    }
}
