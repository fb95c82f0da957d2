#include "compose.h"

#include <QLocale>
#include <QUrl>

namespace 生成早报 {

namespace {

const QString 星号行 = QString(33, QLatin1Char('*'));

// Characters that reorder the text around them where it is shown: the
// embeddings, overrides and isolates, and the three marks. A mark cannot
// reverse a run of letters, but it moves digits and punctuation beside it
// ("1 - 2" after a right-to-left mark reads "2 - 1"), and a headline needs
// none of them.
bool 是方向控制(QChar c)
{
    switch (c.direction()) {
    case QChar::DirLRE:
    case QChar::DirRLE:
    case QChar::DirLRO:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return c == u'\u200E' || c == u'\u200F' || c == u'\u061C';
    }
}

// What a viewer may take for the end of a line (or of a paragraph): CR and
// LF, VT, FF, NEL, the line and paragraph separators, and the information
// separators 1C to 1E, which split lines in some programs and end a
// paragraph for the direction of the text.
bool 是换行(QChar c)
{
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// A caption on one line: a line break would split a report line and NUL ends
// the text early in some viewers, so each becomes one space and the line
// count holds. Direction controls are dropped: "bidi \u202Eexe.txt" would read
// "bidi txt.exe".
QString 一行(const QString &文字)
{
    QString out;
    out.reserve(文字.size());
    for (const QChar c : 文字) {
        if (是换行(c) || c == u'\0')
            out += u' ';
        else if (!是方向控制(c))
            out += c;
    }
    return out;
}

// A title as HTML text, the same in the file and on the clipboard: < and >
// would start a tag. & stays, so a title that already holds an entity reads
// as the page meant it.
QString 标题文字(const QString &标题)
{
    QString out = 标题;
    out.replace(u'<', QLatin1String("&lt;"));
    out.replace(u'>', QLatin1String("&gt;"));
    return out;
}

bool 须编码(QChar c)
{
    return c == u'"' || c == u'<' || c == u'>' || c.isSpace() || c.category() == QChar::Other_Control || 是方向控制(c);
}

// A link as an attribute value: a quote, an angle bracket, a blank, a control
// character or a direction control would end the value or the tag, or show
// the link other than it is, so they are percent-encoded (their UTF-8 bytes).
// Everything else, & and % included, stays as it is.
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

// Only a web address goes into an href: http:// or https:// (in any case)
// and a host. Any other link would run something (javascript:, vbscript:),
// show something made up (data:) or open a file of the reader's machine
// (file:, and a relative link, which a viewer resolves against the report
// file's folder). The scheme is read from the link's first characters, which
// the report writes as they are, so no viewer finds another scheme in the href.
bool 是网页链接(const QString &链接)
{
    qsizetype start = 0;
    if (链接.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        start = 8;
    else if (链接.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        start = 7;
    else
        return false;
    // The authority ends where the path, the query or the fragment starts; a
    // browser takes a backslash for a slash there.
    qsizetype end = start;
    while (end < 链接.size() && !QStringView(u"/?#\\").contains(链接[end]))
        ++end;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(链接.mid(start, end - start), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

QStringList 开头(const 早报内容 &c)
{
    QStringList lines{
        一行(c.日期) + QStringLiteral(" 早报") + 旧数据说明(c),
        一行(c.城市) + QStringLiteral("天气: ") + 一行(c.天气),
        QStringLiteral("平均气温:") + 一行(c.平均气温) + QStringLiteral("  最低:") + 一行(c.最低气温)
            + QStringLiteral("  最高:") + 一行(c.最高气温),
        QStringLiteral("紫外线指数: ") + 一行(c.紫外线指数2),
        QStringLiteral("感冒指数: ") + 一行(c.感冒指数2),
        QStringLiteral("穿衣指数: ") + 一行(c.穿衣指数2),
    };
    lines += 更多城市行(c);
    lines << 星号行;
    return lines;
}

QStringList 结尾(const 早报内容 &c)
{
    return {星号行, QStringLiteral("每日一言："), QStringLiteral("    ") + 一行(c.每日一言)};
}

// HTML text with a blank after a blank (or at the start) made a fixed one, so
// the report's indents and double blanks survive.
QString 留住空白(const QString &html)
{
    QString out;
    bool afterBlank = true;
    for (const QChar c : html) {
        if (c == u' ')
            out += afterBlank ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
        else
            out += c;
        afterBlank = c == u' ';
    }
    return out;
}

// A line of text in HTML: escaped, blanks kept.
QString 网页文字(const QString &文字)
{
    return 留住空白(文字.toHtmlEscaped());
}

} // namespace

QStringList 普通早报行(const 早报内容 &内容)
{
    QStringList lines = 开头(内容);
    for (int i = 0; i < 新闻页::条数; ++i)
        lines << QString::number(i + 1) + QLatin1Char(':') + 一行(内容.标题[i]);
    return lines + 结尾(内容);
}

QStringList 文字早报行(const 早报内容 &内容)
{
    QStringList lines = 开头(内容);
    for (int i = 0; i < 新闻页::条数; ++i) {
        QString line = QString::number(i + 1) + QLatin1Char(':') + 一行(内容.标题[i]);
        const QString &link = 内容.链接[i];
        if (link.size() < 链接长度上限 && 是网页链接(link))
            line += QLatin1Char(' ') + 链接文字(link);
        lines << line;
    }
    return lines + 结尾(内容);
}

链接早报 链接早报结构(const 早报内容 &内容)
{
    链接早报 report{开头(内容), {}, 结尾(内容)};
    int n = 1;
    for (size_t i = 0; i < 内容.标题.size(); ++i) {
        const QString &link = 内容.链接[i];
        if (link.size() < 链接长度上限)
            report.标题.append({n++, 是网页链接(link) ? 链接文字(link) : QString(), 一行(内容.标题[i])});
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
        html << QString::number(h.编号) + QStringLiteral("<a href=\"") + h.链接 + QStringLiteral("\">")
                    + 留住空白(标题文字(h.标题)) + QStringLiteral("</a>");
    for (const QString &line : report.结尾)
        html << 网页文字(line);
    return QStringLiteral("<meta charset=\"utf-8\">") + html.join(QStringLiteral("<br>"));
}

QString 单行文字(const QString &文字)
{
    return 一行(文字);
}

QString 时刻文字(const QDateTime &时间, const QDateTime &现在)
{
    const QString format =
        时间.date().year() == 现在.date().year() ? QStringLiteral("MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm");
    return QLocale::c().toString(时间, format);
}

QString 城市天气文字(const 城市天气行 &城市, const QDateTime &现在)
{
    QStringList parts;
    if (!城市.天气.isEmpty())
        parts << 城市.天气;
    const QString degrees = QChar(0x2103); // ℃
    if (!城市.最低气温.isEmpty() && !城市.最高气温.isEmpty())
        parts << 城市.最低气温 + QChar(0xFF5E) + 城市.最高气温 + degrees; // ～
    else if (!城市.最低气温.isEmpty() || !城市.最高气温.isEmpty())
        parts << 城市.最低气温 + 城市.最高气温 + degrees;
    if (const QString wind = 城市.风向 + 城市.风力; !wind.isEmpty())
        parts << wind;
    QString line = 城市.城市 + QStringLiteral(": ");
    if (parts.isEmpty()) {
        line += QStringLiteral("暂无天气");
        if (!城市.原因.isEmpty())
            line += QStringLiteral("（") + 城市.原因 + QStringLiteral("）");
    } else {
        line += parts.join(QLatin1Char(' '));
        if (城市.截至.isValid())
            line += QStringLiteral("（截至 ") + 时刻文字(城市.截至, 现在) + QStringLiteral("）");
    }
    return 一行(line);
}

QStringList 更多城市行(const 早报内容 &内容)
{
    QStringList lines;
    for (const 城市天气行 &city : 内容.更多城市)
        lines << 城市天气文字(city, 内容.现在);
    return lines;
}

QString 旧数据说明(const 早报内容 &内容)
{
    if (内容.旧数据.isEmpty())
        return {};
    QStringList parts;
    for (const 旧来源 &source : 内容.旧数据) {
        const QString name = 一行(source.名称);
        parts << (source.截至.isValid() ? name + QStringLiteral("截至 ") + 时刻文字(source.截至, 内容.现在)
                                        : QStringLiteral("暂无") + name);
    }
    return QStringLiteral("（") + parts.join(QStringLiteral("，")) + QStringLiteral("）");
}

} // namespace 生成早报
