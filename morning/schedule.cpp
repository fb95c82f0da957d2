#include "morning/schedule.h"

#include "platform/failure.h"
#include "platform/secret.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace 定时发送 {

namespace {

const QString 说明 = QStringLiteral("Morvane: post the morning report to the team chats");

// A word of an ExecStart= or Environment= line as systemd reads it: in
// quotes unless it is plain, \ and " escaped there; a % doubled (it starts
// a specifier anywhere). A $ stays: neither the program's name nor an
// Environment= value is expanded.
QString 单元词(const QString &词)
{
    QString out;
    bool plain = !词.isEmpty();
    for (const QChar c : 词) {
        if (c == u'%') {
            out += QLatin1String("%%");
        } else if (c == u'\\' || c == u'"') {
            out += QLatin1Char('\\') + c;
            plain = false;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            plain = false;
        } else {
            if (c.isSpace() || c == u'\'' || c == u';' || c == u'$')
                plain = false;
            out += c;
        }
    }
    return plain ? out : QLatin1Char('"') + out + QLatin1Char('"');
}

// A word for sh, as cron hands the line to it: in single quotes, a % escaped
// for cron (which makes a line end of it otherwise).
QString 命令词(QString 词)
{
    词.replace(QLatin1Char('\''), QLatin1String("'\\''")).replace(QLatin1Char('%'), QLatin1String("\\%"));
    return QLatin1Char('\'') + 词 + QLatin1Char('\'');
}

const QStringList 参数{QStringLiteral("--post"), QStringLiteral("--strict")};

QString 单元文件(const QString &后缀)
{
    return 单元文件夹() + QLatin1Char('/') + 单元名 + 后缀;
}

struct 运行结果
{
    bool 成功 = false;
    QString 说明; // why not, in a few words
};

运行结果 systemctl(const QString &程序, const QStringList &参数们)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(程序, QStringList{QStringLiteral("--user")} + 参数们);
    if (!p.waitForStarted(10000))
        return {false, p.errorString()};
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {false, QStringLiteral("no answer in 60 s")};
    }
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {true, {}};
    const QString said = QString::fromLocal8Bit(p.readAllStandardError()).simplified();
    return {false, said.isEmpty() ? QStringLiteral("exit code %1").arg(p.exitCode()) : said};
}

// systemctl, when there is one and a user instance answers it.
QString 用户systemctl()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (program.isEmpty() || !systemctl(program, {QStringLiteral("show-environment")}).成功)
        return {};
    return program;
}

QString 命令说明(const QStringList &参数们)
{
    return QStringLiteral("systemctl --user ") + 参数们.join(QLatin1Char(' '));
}

} // namespace

QStringList 所需环境(const QProcessEnvironment &环境)
{
    QStringList out;
    for (const QString &name : {QStringLiteral("XDG_DATA_HOME"), QStringLiteral("LANG"), QStringLiteral("LC_ALL"),
                                QStringLiteral("LC_TIME")}) {
        const QString value = 环境.value(name);
        // A relative XDG_DATA_HOME counts as none, as everywhere.
        if (!value.isEmpty() && (name != u"XDG_DATA_HOME" || QDir::isAbsolutePath(value)))
            out << name + QLatin1Char('=') + value;
    }
    return out;
}

QString 日历(const 计划 &计划)
{
    return (计划.仅工作日 ? QStringLiteral("Mon..Fri ") : QString()) + QStringLiteral("*-*-* ")
           + 计划.时刻.toString(QStringLiteral("HH:mm")) + QStringLiteral(":00");
}

QString 计时器单元(const 计划 &计划)
{
    return QStringLiteral("[Unit]\n"
                          "Description=%1\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=%2\n"
                          // A morning missed while the machine was off is
                          // posted when it is back.
                          "Persistent=true\n"
                          "RandomizedDelaySec=%3\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n")
        .arg(说明, 日历(计划))
        .arg(随机推迟秒);
}

QString 服务单元(const 计划 &计划)
{
    QStringList command{单元词(计划.程序)};
    for (const QString &a : 参数)
        command << a;
    QString environment;
    if (!计划.环境.isEmpty()) {
        QStringList words;
        for (const QString &assignment : 计划.环境)
            words << 单元词(assignment);
        environment = QStringLiteral("Environment=") + words.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    return QStringLiteral("[Unit]\n"
                          "Description=%1\n"
                          "Wants=network-online.target\n"
                          "After=network-online.target\n"
                          "\n"
                          "[Service]\n"
                          "Type=oneshot\n"
                          "ExecStart=%2\n"
                          "%3")
        .arg(说明, command.join(QLatin1Char(' ')), environment);
}

QString crontab行(const 计划 &计划)
{
    QStringList words;
    for (const QString &assignment : 计划.环境)
        words << assignment.section(u'=', 0, 0) + QLatin1Char('=') + 命令词(assignment.section(u'=', 1));
    words << 命令词(计划.程序) << 参数;
    return QStringLiteral("%1 %2 * * %3 sleep $(shuf -i 0-%4 -n 1); %5")
        .arg(计划.时刻.minute())
        .arg(计划.时刻.hour())
        .arg(计划.仅工作日 ? QStringLiteral("1-5") : QStringLiteral("*"))
        .arg(随机推迟秒 - 1)
        .arg(words.join(QLatin1Char(' ')));
}

QString 单元文件夹()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config + QStringLiteral("/systemd/user"));
}

QString 程序问题(const QString &程序)
{
    // systemd starts no program whose name holds these.
    const bool odd = std::any_of(程序.begin(), 程序.end(), [](QChar c) {
        return c == u'"' || c == u'\'' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
    return odd ? QStringLiteral("systemd starts no program whose path holds a quote, a backslash or a control "
                                "character: %1")
                     .arg(程序)
               : QString();
}

int 安排(const 计划 &计划, const 输出函数 &输出, const 输出函数 &错误)
{
    const QString program = 用户systemctl();
    if (const QString why = 程序问题(计划.程序); !program.isEmpty() && !why.isEmpty()) {
        错误(QStringLiteral("morvane: not scheduled: ") + why);
        return 1;
    }
    if (program.isEmpty()) {
        输出(QStringLiteral("There is no systemd user instance here. Add this line with crontab -e (a morning "
                            "missed while the machine is off is not posted later):"));
        输出(crontab行(计划));
        return 0;
    }
    const QList<std::pair<QString, QString>> files{{单元文件(QStringLiteral(".service")), 服务单元(计划)},
                                                   {单元文件(QStringLiteral(".timer")), 计时器单元(计划)}};
    for (const auto &[path, text] : files) {
        try {
            平台::原子写入(path, text.toUtf8());
        } catch (const morvane::Failure &failure) {
            错误(QStringLiteral("morvane: not scheduled: ") + failure.message());
            return 1;
        }
        输出(QStringLiteral("wrote ") + QDir::toNativeSeparators(path));
    }
    const QString timer = 单元名 + QStringLiteral(".timer");
    for (const QStringList &args :
         {QStringList{QStringLiteral("daemon-reload")}, QStringList{QStringLiteral("enable"), timer},
          QStringList{QStringLiteral("restart"), timer}}) {
        const 运行结果 r = systemctl(program, args);
        if (!r.成功) {
            错误(QStringLiteral("morvane: not scheduled: %1: %2").arg(命令说明(args), 平台::隐去机密(r.说明)));
            return 1;
        }
        输出(QStringLiteral("ran ") + 命令说明(args));
    }
    输出(QStringLiteral("%1 --post --strict runs %2 at %3, up to %4 minutes later; a morning missed while the "
                        "machine was off or asleep is posted when it is back.")
             .arg(计划.程序, 计划.仅工作日 ? QStringLiteral("Monday to Friday") : QStringLiteral("every day"),
                  计划.时刻.toString(QStringLiteral("HH:mm")))
             .arg(随机推迟秒 / 60));
    输出(QStringLiteral("The timer runs while you are logged in; loginctl enable-linger lets it run without a login."));
    return 0;
}

int 取消(const 输出函数 &输出, const 输出函数 &错误)
{
    const QString service = 单元文件(QStringLiteral(".service"));
    const QString timerFile = 单元文件(QStringLiteral(".timer"));
    const bool there = QFileInfo::exists(service) || QFileInfo::exists(timerFile);
    const QString program = 用户systemctl();
    const QString timer = 单元名 + QStringLiteral(".timer");
    if (!program.isEmpty() && QFileInfo::exists(timerFile)) {
        const QStringList args{QStringLiteral("disable"), QStringLiteral("--now"), timer};
        const 运行结果 r = systemctl(program, args);
        if (!r.成功) {
            错误(QStringLiteral("morvane: not unscheduled: %1: %2").arg(命令说明(args), 平台::隐去机密(r.说明)));
            return 1;
        }
        输出(QStringLiteral("ran ") + 命令说明(args));
    }
    for (const QString &path : {timerFile, service}) {
        if (!QFileInfo::exists(path))
            continue;
        if (!QFile::remove(path)) {
            错误(QStringLiteral("morvane: not unscheduled: cannot remove %1").arg(QDir::toNativeSeparators(path)));
            return 1;
        }
        输出(QStringLiteral("removed ") + QDir::toNativeSeparators(path));
    }
    if (!program.isEmpty() && there) {
        const QStringList args{QStringLiteral("daemon-reload")};
        const 运行结果 r = systemctl(program, args);
        if (!r.成功) {
            错误(QStringLiteral("morvane: %1: %2").arg(命令说明(args), 平台::隐去机密(r.说明)));
            return 1;
        }
        输出(QStringLiteral("ran ") + 命令说明(args));
    }
    if (program.isEmpty())
        输出(QStringLiteral("There is no systemd user instance here: remove the line of --post with crontab -e, if "
                            "there is one."));
    else if (!there)
        输出(QStringLiteral("Nothing was scheduled: there is no %1 in %2.")
                 .arg(timer, QDir::toNativeSeparators(单元文件夹())));
    return 0;
}

} // namespace 定时发送
