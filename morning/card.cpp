#include "card.h"

#include "morning/captions.h"
#include "platform/failure.h"
#include "platform/secret.h"
#include "platform/textfile.h"
#include "report/write.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace 生成早报 {

卡片资料 取卡片资料(const 早报状态 &状态, const QString &日期, const QDateTime &现在, const QStringList &附加行)
{
    const auto &f = 状态.天气;
    const auto caption = [&f](const std::optional<QString> &field) { return 显示文字::字段标题(f, field); };
    卡片资料 card;
    card.内容 = 内容(状态, 日期, 现在);
    card.风向 = caption(f.winddirect);
    card.风速 = caption(f.windspeed);
    card.风力 = caption(f.windpower);
    const std::pair<const char16_t *, const 天气页::指数 &> indices[] = {
        {u"空调指数", f.空调指数}, {u"运动指数", f.运动指数}, {u"紫外线指数", f.紫外线指数},
        {u"感冒指数", f.感冒指数}, {u"穿衣指数", f.穿衣指数},
    };
    for (size_t i = 0; i < card.指数.size(); ++i) {
        const auto &[name, index] = indices[i];
        card.指数[i] = {QString::fromUtf16(name), caption(index.ivalue), caption(index.detail)};
    }
    // The other cities' weather goes with the weather, before any other line.
    card.附加行 = 更多城市行(card.内容) + 附加行;
    return card;
}

QByteArray 卡片图片(const 早报状态 &状态, const QString &日期, const QDateTime &现在, const 卡片画法 &画,
                    const QStringList &附加行)
{
    return 画 ? 画(卡片版面(取卡片资料(状态, 日期, 现在, 附加行))) : QByteArray();
}

} // namespace 生成早报

namespace 命令行 {

namespace {

// The PNG's bytes on standard output, as they are.
bool 写到标准输出(const QByteArray &字节)
{
#ifdef Q_OS_WIN
    // Else every LF byte of the picture would gain a CR.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const bool written = std::fwrite(字节.constData(), 1, size_t(字节.size()), stdout) == size_t(字节.size());
    return std::fflush(stdout) == 0 && written;
}

} // namespace

int 运行卡片早报(const 早报任务 &任务, const 生成早报::卡片画法 &画, const std::function<void(const QString &)> &原输出,
                 早报状态 *状态输出)
{
    // A line may quote a setting: never a secret.
    const auto 输出 = [&原输出](const QString &行) { 原输出(平台::隐去机密(行)); };
    const auto notWritten = [&输出](const QString &why) {
        输出(QStringLiteral("morvane: report not written: ") + why);
        return 未写出;
    };
    无窗口早报 run;
    准备早报(run, 任务.城市, 输出);
    const 早报状态 &state = run.状态;
    if (状态输出)
        *状态输出 = state;
    const int written = 严格检查(任务.严格, run, 输出);

    const QDateTime now = run.环境.现在();
    const QByteArray png = 生成早报::卡片图片(state, 生成早报::日期文字(now.date()), now, 画);
    if (png.isEmpty())
        return notWritten(QStringLiteral("无法生成早报图片"));

    if (任务.输出路径 == 标准输出路径) {
        if (写到标准输出(png))
            return written;
        const QString why = 平台::常见写入原因(qt_error_string());
        return notWritten(QStringLiteral("无法写入标准输出：") + (why.isEmpty() ? QStringLiteral("写入出错") : why));
    }
    const QString path = 任务.输出路径.isEmpty() ? 生成早报::卡片路径(run.环境.数据夹) : 任务.输出路径;
    try {
        平台::原子写入(path, png);
    } catch (const morvane::Failure &failure) {
        return notWritten(failure.message());
    } catch (const std::exception &e) {
        return notWritten(QStringLiteral("internal error: ") + QString::fromLocal8Bit(e.what()));
    }
    return written;
}

} // namespace 命令行
