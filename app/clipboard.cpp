#include "app/clipboard.h"

#include "report/compose.h"

namespace 生成早报 {

namespace {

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

// A caption on one line, as the report writes it.
QString 一行(QString 文字)
{
    for (QChar &c : 文字)
        if (c == u'\r' || c == u'\n' || c == u'\0')
            c = u' ';
    return 文字;
}

// The link of a headline line of the linked report, N<a href="L">…: the
// report has made L safe inside quotes (no quote, angle bracket or blank).
QString 行中链接(const QString &行)
{
    static const QString start = QStringLiteral("<a href=\"");
    const qsizetype from = 行.indexOf(start) + start.size();
    return 行.mid(from, 行.indexOf(u'"', from) - from);
}

} // namespace

QString 早报文本(const QStringList &行)
{
    QString text;
    for (const QString &line : 行)
        text += line + QLatin1Char('\n');
    return text;
}

QString 链接早报HTML(const 早报内容 &内容)
{
    const QStringList linked = 链接早报行(内容);
    // The linked report is the plain one with its ten headline lines
    // replaced by the kept headlines: what comes before the first line in
    // which they differ is the head, the rest after the kept ones the tail.
    const QStringList plain = 普通早报行(内容);
    qsizetype head = 0;
    while (head < linked.size() && head < plain.size() && linked[head] == plain[head])
        ++head;
    QList<int> kept; // the headlines the linked report keeps, in order
    for (int i = 0; i < int(内容.链接.size()); ++i)
        if (内容.链接[size_t(i)].size() < 链接长度上限)
            kept << i;

    QStringList html;
    for (qsizetype n = 0; n < linked.size(); ++n) {
        const qsizetype k = n - head;
        if (k < 0 || k >= kept.size()) {
            html << 网页文字(linked[n]);
            continue;
        }
        html << QString::number(k + 1) + QStringLiteral("<a href=\"") + 行中链接(linked[n]).toHtmlEscaped()
                    + QStringLiteral("\">") + 网页文字(一行(内容.标题[size_t(kept[k])])) + QStringLiteral("</a>");
    }
    return QStringLiteral("<meta charset=\"utf-8\">") + html.join(QStringLiteral("<br>"));
}

std::unique_ptr<QMimeData> 剪贴板内容(const 早报状态 &状态, 种类 类, const QString &日期)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setText(早报文本(早报行(状态, 类, 日期)));
    if (类 == 种类::链接)
        mime->setHtml(链接早报HTML(内容(状态, 日期)));
    return mime;
}

} // namespace 生成早报
