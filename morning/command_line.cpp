#include "command_line.h"

#include "morning/steps.h"
#include "platform/codepage.h"
#include "platform/failure.h"
#include "platform/secret.h"
#include "platform/textfile.h"
#include "report/write.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace 命令行 {

namespace {

QString 行首()
{
    return QStringLiteral("morvane: ");
}

// Text for the terminal, in the code page the locale says, as the report and
// the city file are.
QByteArray 终端字节(const QString &文本)
{
    return 平台::代码页::系统().编码(文本).字节;
}

// Whether all the bytes went out. A reader that has gone is an error here
// (EPIPE), never the end of the program.
bool 写到(std::FILE *流, const QByteArray &字节)
{
    const bool written = std::fwrite(字节.constData(), 1, size_t(字节.size()), 流) == size_t(字节.size());
    return std::fflush(流) == 0 && written;
}

} // namespace

解析器::解析器()
    : m_report(QStringLiteral("report"),
               QStringLiteral("Write the report without the window and end: plain, links for the one with HTML "
                              "links, or card for the report as a PNG picture (早报.png). The window's sources run "
                              "as at a start; those that fail are reported as warnings."),
               QStringLiteral("variant")),
      m_out(QStringLiteral("out"),
            QStringLiteral("Write the report to <file> instead of 早报.txt (早报.png for the card) in the data "
                           "folder; - writes it to "
                           "standard output. Missing folders are created; a symbolic link is followed; a device, "
                           "pipe or folder is refused, never replaced."),
            QStringLiteral("file")),
      m_city(QStringLiteral("city"),
             QStringLiteral("The city of the weather for this report only; the saved city stays."),
             QStringLiteral("name")),
      m_strict(QStringLiteral("strict"),
               QStringLiteral("Exit with code 3 when a source was not fresh: it failed, is not set, or its values "
                              "came from the last good data (said with 数据截至). The report is written all the "
                              "same."))
{
    m_parser.setApplicationDescription(
        QStringLiteral("Writes the morning report from news, weather and a daily saying.\n"
                       "With --report, it is written without a window and no viewer opens it.\n"
                       "Exit code: 0 when the report was written (warnings may precede it), 1 when it "
                       "could not be written, 2 for a wrong command line, 3 with --strict when it was written "
                       "but a source was not fresh."));
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    m_parser.addOptions({m_report, m_out, m_city, m_strict});
}

动作 解析器::解析(const QStringList &参数)
{
    m_任务 = {};
    m_错误.clear();
    const auto fail = [this](const QString &why) {
        m_错误 = why;
        return 动作::用法错误;
    };
    if (!m_parser.parse(参数))
        return fail(m_parser.errorText());
    if (m_parser.isSet(QStringLiteral("help")))
        return 动作::帮助;
    if (m_parser.isSet(QStringLiteral("version")))
        return 动作::版本;
    if (const QStringList extra = m_parser.positionalArguments(); !extra.isEmpty())
        return fail(QStringLiteral("Unexpected argument '%1'.").arg(extra.first()));
    for (const QCommandLineOption *option : {&m_report, &m_out, &m_city}) {
        if (m_parser.values(*option).size() > 1)
            return fail(QStringLiteral("'--%1' is given more than once.").arg(option->names().first()));
    }
    if (!m_parser.isSet(m_report)) {
        if (m_parser.isSet(m_out) || m_parser.isSet(m_city) || m_parser.isSet(m_strict))
            return fail(QStringLiteral("'--out', '--city' and '--strict' only go with '--report'."));
        return 动作::窗口;
    }

    const QString variant = m_parser.value(m_report);
    if (variant == QLatin1String("plain"))
        m_任务.种类 = 生成早报::种类::普通;
    else if (variant == QLatin1String("links"))
        m_任务.种类 = 生成早报::种类::链接;
    else if (variant == QLatin1String("card"))
        m_任务.卡片 = true;
    else
        return fail(QStringLiteral("Unknown report variant '%1': plain, links or card.").arg(variant));
    if (m_parser.isSet(m_out)) {
        m_任务.输出路径 = m_parser.value(m_out);
        if (m_任务.输出路径.isEmpty())
            return fail(QStringLiteral("'--out' needs a file name."));
    }
    if (m_parser.isSet(m_city)) {
        m_任务.城市 = m_parser.value(m_city);
        if (m_任务.城市->isEmpty())
            return fail(QStringLiteral("'--city' needs a city name."));
    }
    m_任务.严格 = m_parser.isSet(m_strict);
    return 动作::早报;
}

namespace {
int 标准输出(const QString &文本)
{
    写到(stdout, 终端字节(文本));
    return 0;
}
} // namespace

int 解析器::显示帮助()
{
    return 标准输出(m_parser.helpText());
}

int 解析器::显示版本()
{
    return 标准输出(QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
                    + QLatin1Char('\n'));
}

void 错误行(const QString &文本)
{
    QString line = 平台::隐去机密(文本);
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // No one may be reading: the run goes on all the same.
    写到(stderr, 终端字节(line) + '\n');
}

void 准备早报(无窗口早报 &运行, const std::optional<QString> &城市, const std::function<void(const QString &)> &输出)
{
    步骤环境 &env = 运行.环境;
    env.设定 = 平台::设置::读取(env.数据夹);
    运行.网络.设定({env.设定.timeout_s, env.设定.ca_file});
    env.获取 = 运行.网络.函数();
    // No one is there to close a message box: its text becomes a warning.
    env.告知 = [输出](const QString &标题, const QString &文本) {
        输出(行首() + QStringLiteral("warning: %1: %2").arg(标题, 文本));
    };
    运行启动(运行.状态, env, 城市);
    for (const QString &message : std::as_const(运行.状态.状态消息))
        输出(行首() + QStringLiteral("warning: ") + message);
}

QStringList 不新鲜之处(const 早报状态 &状态)
{
    QStringList why;
    const std::pair<const 数据来历 &, QString> origins[] = {{状态.新闻来历, QStringLiteral("新闻")},
                                                            {状态.天气来历, QStringLiteral("天气")},
                                                            {状态.一言来历, QStringLiteral("每日一言")}};
    for (const auto &[origin, source] : origins)
        if (origin.类 != 数据来历::类别::新鲜)
            why << source;
    return why;
}

int 运行早报(const 早报任务 &任务, const std::function<void(const QString &)> &原输出, 早报状态 *状态输出)
{
    // A line may quote a setting: never a secret.
    const auto 输出 = [&原输出](const QString &行) { 原输出(平台::隐去机密(行)); };
    无窗口早报 run;
    准备早报(run, 任务.城市, 输出);
    const 早报状态 &state = run.状态;
    const 步骤环境 &env = run.环境;
    if (状态输出)
        *状态输出 = state;

    // What a written report ends with.
    const int written = 任务.严格 && !不新鲜之处(state).isEmpty() ? 来源不新鲜 : 成功;

    const QStringList lines = 生成早报::早报行(state, 任务.种类, 生成早报::日期文字(env.现在().date()));
    if (任务.输出路径 == 标准输出路径) {
        // The bytes the file would hold.
        if (写到(stdout, 平台::编码文本行(lines, 平台::代码页::系统()).字节))
            return written;
        const QString why = 平台::常见写入原因(qt_error_string());
        输出(行首() + QStringLiteral("report not written: 无法写入标准输出：")
             + (why.isEmpty() ? QStringLiteral("写入出错") : why));
        return 未写出;
    }
    const QString path = 任务.输出路径.isEmpty() ? 生成早报::早报路径(env.数据夹) : 任务.输出路径;
    try {
        生成早报::写出(lines, path);
    } catch (const morvane::Failure &failure) {
        输出(行首() + QStringLiteral("report not written: ") + failure.message());
        return 未写出;
    } catch (const std::exception &e) {
        输出(行首() + QStringLiteral("report not written: internal error: ") + QString::fromLocal8Bit(e.what()));
        return 未写出;
    }
    return written;
}

} // namespace 命令行
