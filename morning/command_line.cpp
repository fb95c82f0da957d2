#include "command_line.h"

#include "morning/steps.h"
#include "platform/codepage.h"
#include "platform/failure.h"
#include "platform/secret.h"
#include "platform/textfile.h"
#include "report/write.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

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
             QStringLiteral("The city of the weather for this report or posting only; the saved city stays."),
             QStringLiteral("name")),
      m_strict(QStringLiteral("strict"),
               QStringLiteral("Exit with code 3 when the report is not complete and fresh: fewer than ten "
                              "headlines, a weather value missing, a source that failed, is not set or came from "
                              "the last good data (said with 数据截至), or a weather answer older than cache_days "
                              "by its own time. A warning names each reason; the report is written all the same; "
                              "with --post nothing is posted then.")),
      m_post(QStringLiteral("post"),
             QStringLiteral("Post the morning to the team chats of 设置.ini ([chat.NAME] sections) and end: to every "
                            "enabled chat, or to the chats NAME... given, all at once. The morning is made as for "
                            "--report; old data are posted with their age in the first line. A chat that got "
                            "today's report gets none again, unless --again.")),
      m_again(QStringLiteral("again"),
              QStringLiteral("With --post: post also to the chats that got today's report already.")),
      m_schedule(QStringLiteral("schedule"),
                 QStringLiteral("Post every day at HH:MM (up to 2 minutes later, at random): writes a systemd user "
                                "timer and service that run morvane --post --strict, enables the timer and says what "
                                "it did; a morning missed while the machine was off is posted when it is back. "
                                "Without a systemd user instance it prints the crontab line instead."),
                 QStringLiteral("HH:MM")),
      m_weekdays(QStringLiteral("weekdays"), QStringLiteral("With --schedule: Monday to Friday only.")),
      m_unschedule(QStringLiteral("unschedule"),
                   QStringLiteral("Stop the posting of --schedule: disables the timer and removes its files."))
{
    m_parser.setApplicationDescription(
        QStringLiteral("Writes the morning report from news, weather and a daily saying.\n"
                       "With --report, it is written without a window and no viewer opens it; with --post, it is "
                       "posted to the team chats.\n"
                       "Exit code: 0 when the report was written or posted to every chat (warnings may precede it), "
                       "1 when it could not be written or there is no chat to post to, 2 for a wrong command line, "
                       "3 with --strict when it is not complete and fresh (written all the same; not posted), 4 with "
                       "--post when a chat did not take it (each is named with its answer; the others got it)."));
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    m_parser.addOptions({m_report, m_out, m_city, m_strict, m_post, m_again, m_schedule, m_weekdays, m_unschedule});
    m_parser.addPositionalArgument(QStringLiteral("NAME"),
                                   QStringLiteral("With --post: a chat to post to, as named in [chat.NAME]."),
                                   QStringLiteral("[NAME...]"));
}

动作 解析器::解析(const QStringList &参数)
{
    m_任务 = {};
    m_发送 = {};
    m_定时 = {};
    m_错误.clear();
    const auto fail = [this](const QString &why) {
        m_错误 = why;
        return 动作::用法错误;
    };
    if (!m_parser.parse(参数))
        return fail(m_parser.errorText());
    m_参数 = 参数;
    m_全部帮助 = m_parser.isSet(QStringLiteral("help-all"));
    if (m_全部帮助 || m_parser.isSet(QStringLiteral("help")))
        return 动作::帮助;
    if (m_parser.isSet(QStringLiteral("version")))
        return 动作::版本;
    const bool post = m_parser.isSet(m_post);
    const bool schedule = m_parser.isSet(m_schedule);
    const bool unschedule = m_parser.isSet(m_unschedule);
    const bool report = m_parser.isSet(m_report);
    if (const QStringList extra = m_parser.positionalArguments(); !extra.isEmpty() && !post)
        return fail(QStringLiteral("Unexpected argument '%1'.").arg(extra.first()));
    for (const QCommandLineOption *option : {&m_report, &m_out, &m_city, &m_schedule}) {
        if (m_parser.values(*option).size() > 1)
            return fail(QStringLiteral("'--%1' is given more than once.").arg(option->names().first()));
    }
    if (int(report) + int(post) + int(schedule) + int(unschedule) > 1)
        return fail(QStringLiteral("'--report', '--post', '--schedule' and '--unschedule' go one at a time."));
    if (m_parser.isSet(m_again) && !post)
        return fail(QStringLiteral("'--again' only goes with '--post'."));
    if (m_parser.isSet(m_weekdays) && !schedule)
        return fail(QStringLiteral("'--weekdays' only goes with '--schedule'."));
    const bool forReport = m_parser.isSet(m_out) || m_parser.isSet(m_city) || m_parser.isSet(m_strict);
    if (schedule || unschedule) {
        if (forReport)
            return fail(QStringLiteral("'--out', '--city' and '--strict' do not go with '--%1'.")
                            .arg(schedule ? QStringLiteral("schedule") : QStringLiteral("unschedule")));
        if (unschedule)
            return 动作::取消定时;
        static const QRegularExpression time(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
        const auto match = time.match(m_parser.value(m_schedule));
        const int hour = match.captured(1).toInt(), minute = match.captured(2).toInt();
        if (!match.hasMatch() || hour > 23 || minute > 59)
            return fail(QStringLiteral("'--schedule' needs a time of day as HH:MM, such as 07:30."));
        m_定时 = {QTime(hour, minute), m_parser.isSet(m_weekdays)};
        return 动作::定时;
    }
    if (!report && !post) {
        if (forReport)
            return fail(QStringLiteral("'--out', '--city' and '--strict' only go with '--report' ('--city' and "
                                       "'--strict' also with '--post')."));
        return 动作::窗口;
    }
    if (m_parser.isSet(m_city)) {
        m_任务.城市 = m_parser.value(m_city);
        if (m_任务.城市->isEmpty())
            return fail(QStringLiteral("'--city' needs a city name."));
    }
    m_任务.严格 = m_parser.isSet(m_strict);
    if (post) {
        if (m_parser.isSet(m_out))
            return fail(QStringLiteral("'--out' does not go with '--post'."));
        m_发送 = {m_parser.positionalArguments(), m_parser.isSet(m_again), m_任务.城市, m_任务.严格};
        m_发送.群名.removeDuplicates();
        return 动作::发送;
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
    if (m_全部帮助)
        m_parser.process(m_参数); // prints and exits
    return 标准输出(m_parser.helpText());
}

int 解析器::显示版本()
{
    return 标准输出(QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
                    + QLatin1Char('\n'));
}

namespace {
void 写行(std::FILE *流, const QString &文本)
{
    QString line = 平台::隐去机密(文本);
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // No one may be reading: the run goes on all the same.
    写到(流, 终端字节(line) + '\n');
}
} // namespace

void 错误行(const QString &文本)
{
    写行(stderr, 文本);
}

void 输出行(const QString &文本)
{
    写行(stdout, 文本);
}

void 准备早报(无窗口早报 &运行, const std::optional<QString> &城市, const std::function<void(const QString &)> &输出)
{
    步骤环境 &env = 运行.环境;
    env.设定 = 平台::设置::读取(env.数据夹);
    运行.网络.设定({env.设定.timeout_s, env.设定.ca_file});
    env.获取 = 运行.网络.函数();
    // The sources at once: one that stalls holds up only itself.
    env.并行 = 步骤环境::各自获取{{env.设定.timeout_s, env.设定.ca_file}, nullptr, nullptr};
    // No one is there to close a message box: its text becomes a warning.
    env.告知 = [输出](const QString &标题, const QString &文本) {
        输出(行首() + QStringLiteral("warning: %1: %2").arg(标题, 文本));
    };
    运行启动(运行.状态, env, 城市);
    for (const QString &message : std::as_const(运行.状态.状态消息))
        输出(行首() + QStringLiteral("warning: ") + message);
}

QStringList 不新鲜之处(const 早报状态 &状态, const 步骤环境 &环境)
{
    QStringList why;
    const QDateTime now = 环境.现在();
    // Whether the source's values are of this run; else says where they came from.
    const auto fresh = [&](const 数据来历 &来历, const QString &来源, bool 已设置, const QString &截至) {
        switch (来历.类) {
        case 数据来历::类别::新鲜:
            return true;
        case 数据来历::类别::旧存:
            why << QStringLiteral("%1来自上次数据（%2）").arg(来源, 截至);
            return false;
        case 数据来历::类别::无:
            break;
        }
        why << 来源 + (已设置 ? QStringLiteral("未取得") : QStringLiteral("未设置"));
        return false;
    };

    if (fresh(状态.新闻来历, QStringLiteral("新闻"), !环境.设定.news_host.isEmpty(),
              上次数据::截至说明(状态.新闻来历.时间, now))) {
        const auto headlines =
            std::count_if(状态.新闻.begin(), 状态.新闻.end(), [](const 新闻条目 &e) { return !e.标题.isEmpty(); });
        if (headlines < 早报状态::新闻条数)
            why << QStringLiteral("新闻只有 %1 条").arg(headlines);
    }

    // An answer made too long ago is weather from before, said by its own
    // time below.
    const bool oldAnswer = 获取天气::答案过旧(状态.天气.updatetime, 环境.设定.cache_days, now);
    if (oldAnswer
        || fresh(状态.天气来历, QStringLiteral("天气"), !环境.设定.weather_host.isEmpty(),
                 获取天气::截至说明(状态, now))) {
        QStringList missing;
        for (int i = 0; i < 天气页::项数; ++i) {
            const std::optional<QString> &value = 天气页::按序字段(状态.天气, i);
            if (!value || value->trimmed().isEmpty())
                missing << QString::fromUtf16(显示文字::天气标签名[size_t(i)]);
        }
        if (!missing.isEmpty())
            why << QStringLiteral("天气缺少 ") + missing.join(QStringLiteral("、"));
        // The answer's own time: a service may send the same old answer for
        // days. An answer that does not say has only the time it came.
        if (状态.天气.updatetime) {
            const QDateTime made = 天气页::解析更新时间(*状态.天气.updatetime);
            const QString at = QLocale::c().toString(made, QStringLiteral("yyyy-MM-dd HH:mm"));
            if (!made.isValid())
                why << QStringLiteral("天气的更新时间无法识别");
            else if (!上次数据::有年龄(made, now))
                why << QStringLiteral("天气更新于 %1，晚于现在").arg(at);
            else if (oldAnswer)
                why << QStringLiteral("天气更新于 %1，已超过 %2 天")
                           .arg(at)
                           .arg(获取天气::答案保留天数(环境.设定.cache_days));
        }
    }

    // Each city of more_cities, in the report's order after the weather;
    // why one has none is said with it, as its line says it.
    // Without a weather host "天气未设置" says it for every city.
    for (const 早报状态::城市天气 &city :
         环境.设定.weather_host.isEmpty() ? QList<早报状态::城市天气>() : 状态.更多城市) {
        早报状态 alone;
        alone.天气 = city.天气;
        alone.天气来历 = city.来历;
        const QString source = city.城市 + QStringLiteral("天气");
        if (city.来历.类 == 数据来历::类别::无) {
            why << source + QStringLiteral("未取得")
                       + (city.说明.isEmpty() ? QString() : QStringLiteral("（") + city.说明 + QStringLiteral("）"));
            continue;
        }
        if (!fresh(city.来历, source, true, 获取天气::截至说明(alone, now)))
            continue;
        // What its line shows.
        QStringList missing;
        const std::pair<const std::optional<QString> &, const char16_t *> shown[] = {
            {city.天气.weather, u"天气"},    {city.天气.templow, u"最低气温"}, {city.天气.temphigh, u"最高气温"},
            {city.天气.winddirect, u"风向"}, {city.天气.windpower, u"风力"},
        };
        for (const auto &[value, name] : shown)
            if (!value || value->trimmed().isEmpty())
                missing << QString::fromUtf16(name);
        if (!missing.isEmpty())
            why << source + QStringLiteral("缺少 ") + missing.join(QStringLiteral("、"));
    }

    fresh(状态.一言来历, QStringLiteral("每日一言"), true, 上次数据::截至说明(状态.一言来历.时间, now));
    return why;
}

int 严格检查(bool 严格, const 无窗口早报 &运行, const std::function<void(const QString &)> &输出)
{
    const QStringList stale = 严格 ? 不新鲜之处(运行.状态, 运行.环境) : QStringList();
    if (stale.isEmpty())
        return 成功;
    输出(行首() + QStringLiteral("warning: 早报不完整或不新鲜：") + stale.join(QStringLiteral("；")));
    return 来源不新鲜;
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

    // What a written report ends with, and why, before the report is written.
    const int written = 严格检查(任务.严格, run, 输出);

    const QDateTime now = env.现在();
    const QStringList lines = 生成早报::早报行(state, 任务.种类, 生成早报::日期文字(now.date()), now);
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
