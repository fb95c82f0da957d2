#include "compose.h"

namespace 生成早报 {

namespace {

const QString 星号行 = QString(33, QLatin1Char('*'));

// A caption on one line: CR, LF and NUL would split a report line or end the
// text early in some viewers, so each becomes one space and the line count holds.
QString 一行(QString 文字)
{
    for (QChar &c : 文字)
        if (c == u'\r' || c == u'\n' || c == u'\0')
            c = u' ';
    return 文字;
}

// A title as HTML text: < and > would start a tag. & stays, so a title that
// already holds an entity reads as before.
QString 标题文字(const QString &标题)
{
    QString out = 一行(标题);
    out.replace(u'<', QLatin1String("&lt;"));
    out.replace(u'>', QLatin1String("&gt;"));
    return out;
}

bool 须编码(QChar c)
{
    return c == u'"' || c == u'<' || c == u'>' || c.isSpace() || c.category() == QChar::Other_Control;
}

// A link as an attribute value: a quote, an angle bracket, a blank or a control
// character would end the value or the tag, so they are percent-encoded (their
// UTF-8 bytes). Everything else, & and % included, stays as it is.
QString 链接文字(const QString &链接)
{
    QString out;
    out.reserve(链接.size());
    for (const QChar c : 链接) {
        if (!须编码(c)) {
            out += c;
            continue;
        }
        // none of these is an unreserved character, so every byte is encoded
        out += QLatin1String(QString(c).toUtf8().toPercentEncoding());
    }
    return out;
}

QStringList 开头(const 早报内容 &c)
{
    return {
        一行(c.日期) + QStringLiteral(" 早报"),
        一行(c.城市) + QStringLiteral("天气: ") + 一行(c.天气),
        QStringLiteral("平均气温:") + 一行(c.平均气温) + QStringLiteral("  最低:") + 一行(c.最低气温)
            + QStringLiteral("  最高:") + 一行(c.最高气温),
        QStringLiteral("紫外线指数: ") + 一行(c.紫外线指数2),
        QStringLiteral("感冒指数: ") + 一行(c.感冒指数2),
        QStringLiteral("穿衣指数: ") + 一行(c.穿衣指数2),
        星号行,
    };
}

QStringList 结尾(const 早报内容 &c)
{
    return {星号行, QStringLiteral("每日一言："), QStringLiteral("    ") + 一行(c.每日一言)};
}

// Text in HTML: escaped, and a blank after a blank (or at the start) made a
// fixed one, so the report's indents and double blanks survive.
QString 网页文字(const QString &文字)
{
    QString html;
    bool afterBlank = true;
    for (const QChar c : 文字.toHtmlEscaped()) {
        if (c == u' ')
            html += afterBlank ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
        else
            html += c;
        afterBlank = c == u' ';
    }
    return html;
}

} // namespace

QStringList 普通早报行(const 早报内容 &内容)
{
    QStringList lines = 开头(内容);
    for (int i = 0; i < 新闻页::条数; ++i)
        lines << QString::number(i + 1) + QLatin1Char(':') + 一行(内容.标题[i]);
    return lines + 结尾(内容);
}

链接早报 链接早报结构(const 早报内容 &内容)
{
    链接早报 report{开头(内容), {}, 结尾(内容)};
    int n = 1;
    for (size_t i = 0; i < 内容.标题.size(); ++i) {
        if (内容.链接[i].size() < 链接长度上限)
            report.标题.append({n++, 链接文字(内容.链接[i]), 一行(内容.标题[i])});
    }
    return report;
}

QStringList 链接早报行(const 早报内容 &内容)
{
    const 链接早报 report = 链接早报结构(内容);
    QStringList lines = report.开头;
    for (const 链接标题 &h : report.标题)
        lines << QString::number(h.编号) + QStringLiteral("<a href=\"") + h.链接 + QStringLiteral("\">")
                     + 标题文字(h.标题) + QStringLiteral("</a>");
    return lines + report.结尾;
}

QString 早报文本(const QStringList &行)
{
    QString text;
    for (const QString &line : 行)
        text += line + QLatin1Char('\n');
    return text;
}

QString 链接早报HTML(const 早报内容 &内容)
{
    const 链接早报 report = 链接早报结构(内容);
    QStringList html;
    for (const QString &line : report.开头)
        html << 网页文字(line);
    for (const 链接标题 &h : report.标题)
        html << QString::number(h.编号) + QStringLiteral("<a href=\"") + h.链接.toHtmlEscaped() + QStringLiteral("\">")
                    + 网页文字(h.标题) + QStringLiteral("</a>");
    for (const QString &line : report.结尾)
        html << 网页文字(line);
    return QStringLiteral("<meta charset=\"utf-8\">") + html.join(QStringLiteral("<br>"));
}

} // namespace 生成早报
