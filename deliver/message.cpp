#include "deliver/message.h"

#include <algorithm>
#include <utility>

namespace 发送早报 {

namespace {

// The length of the longest start of 文字 (whole characters) that 容得下
// takes; 0 when not even one character fits. 容得下 of a start implies it of
// every shorter one.
qsizetype 可容长度(const QString &文字, const std::function<bool(const QString &)> &容得下)
{
    QList<qsizetype> ends; // where a start may end: never inside a surrogate pair
    for (qsizetype i = 1; i <= 文字.size(); ++i) {
        if (i == 文字.size() || !文字.at(i).isLowSurrogate())
            ends.append(i);
    }
    qsizetype fits = -1, tooBig = ends.size(); // indexes into ends
    while (tooBig - fits > 1) {
        const qsizetype mid = (fits + tooBig) / 2;
        if (容得下(文字.left(ends[mid])))
            fits = mid;
        else
            tooBig = mid;
    }
    return fits < 0 ? 0 : ends[fits];
}

} // namespace

待发早报 测试消息(const QDateTime &时间)
{
    // Chats whose robots take only messages with a keyword are mostly set
    // to the word the reports carry.
    return {{},
            时间,
            {QStringLiteral("早报测试消息：Morvane 可以向这个群发送早报（%1）")
                 .arg(时间.toString(QStringLiteral("HH:mm")))},
            {}};
}

QString 首行(const 待发早报 &早报)
{
    if (!早报.文字.isEmpty())
        return 早报.文字.constFirst();
    return 生成早报::普通早报行(早报.内容).constFirst();
}

QList<消息行> 消息行列表(const 待发早报 &早报, 形式 式)
{
    QList<消息行> lines;
    if (!早报.文字.isEmpty()) {
        for (const QString &line : 早报.文字)
            lines.append({line, {}, 0});
    } else if (式 == 形式::文本) {
        const QStringList plain = 生成早报::普通早报行(早报.内容);
        for (const QString &line : plain)
            lines.append({line, {}, 0});
    } else {
        const 生成早报::链接早报 linked = 生成早报::链接早报结构(早报.内容);
        for (const QString &line : linked.开头)
            lines.append({line, {}, 0});
        for (const 生成早报::链接标题 &h : linked.标题)
            lines.append({h.标题, h.链接, h.编号});
        for (const QString &line : linked.结尾)
            lines.append({line, {}, 0});
    }
    lines.first().首行 = true;
    return lines;
}

QList<QList<消息行>> 分段(const QList<消息行> &行, const std::function<bool(const QList<消息行> &)> &容得下)
{
    QList<QList<消息行>> parts;
    QList<消息行> part;
    const auto close = [&] {
        if (!part.isEmpty())
            parts.append(std::exchange(part, {}));
    };
    for (消息行 line : 行) {
        QList<消息行> tried = part;
        tried.append(line);
        if (容得下(tried)) {
            part = std::move(tried);
            continue;
        }
        close();
        if (容得下({line})) {
            part.append(line);
            continue;
        }
        if (line.编号 > 0) {
            // A headline keeps its link whole: the title gives way.
            const QString title = line.文字;
            const qsizetype n = 可容长度(title, [&](const QString &start) {
                消息行 cut = line;
                cut.文字 = start + QStringLiteral("…");
                return 容得下({cut});
            });
            line.文字 = title.left(n) + QStringLiteral("…");
            part.append(line); // sent as it is when even that is too big: the chat says so
            continue;
        }
        // A text line too long on its own goes out in pieces.
        QString rest = line.文字;
        while (!rest.isEmpty()) {
            qsizetype n = 可容长度(rest, [&](const QString &start) {
                return 容得下({消息行{start, {}, 0, line.首行}});
            });
            if (n == 0)
                n = rest.at(0).isHighSurrogate() && rest.size() > 1 ? 2 : 1;
            消息行 piece{rest.left(n), {}, 0, line.首行};
            rest.remove(0, n);
            // The last piece begins a message that the next lines may join.
            if (rest.isEmpty())
                part.append(piece);
            else
                parts.append({piece});
        }
    }
    close();
    return parts;
}

} // namespace 发送早报
