#include "feed.h"

#include "html_entities.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>
#include <vector>

namespace 新闻源 {

namespace {

constexpr auto Atom命名空间 = QLatin1StringView("http://www.w3.org/2005/Atom");
constexpr auto RDF命名空间 = QLatin1StringView("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
constexpr auto RSS1命名空间 = QLatin1StringView("http://purl.org/rss/1.0/");
constexpr auto RSS090命名空间 = QLatin1StringView("http://my.netscape.com/rdf/simple/0.9/");
constexpr auto XML命名空间 = QLatin1StringView("http://www.w3.org/XML/1998/namespace");

// How far into the document (its bytes, and the characters of its text) an
// XML declaration may end.
constexpr qsizetype 声明范围 = 1024;

// ---------------------------------------------------------------- encoding

bool 是空白(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool 是ASCII空白(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether a decoder reads ASCII as ASCII, so that a label found in an
// ASCII-readable declaration can be true of the document at all (not
// UTF-16, UTF-32, UTF-7 or EBCDIC).
bool 兼容ASCII(const char *名称)
{
    static constexpr char 样本[] = "<?xml version=\"1.0\" encoding=\"x\"?>\n<rss a='&#1;'>\t</rss>";
    QStringDecoder decoder(名称, QStringDecoder::Flag::Stateless);
    return decoder.isValid() && QString(decoder(QByteArrayView(样本))) == QLatin1StringView(样本);
}

// The decoder of an encoding label as documents and servers write it; empty
// when no ASCII-compatible decoder has that name.
QByteArray 解码器名称(QByteArrayView 标签)
{
    QByteArray name = 标签.trimmed().toByteArray().toLower();
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        name = name.sliced(1, name.size() - 2).trimmed();
    const auto nameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
    };
    if (name.isEmpty() || name.size() > 40 || !std::all_of(name.cbegin(), name.cend(), nameChar))
        return {};
    static constexpr struct
    {
        const char *标签;
        const char *解码器;
    } 超集[] = {
        {"utf-8", "UTF-8"},
        {"utf8", "UTF-8"},
        {"unicode-1-1-utf-8", "UTF-8"},
        {"gb2312", "GB18030"},
        {"gbk", "GB18030"},
        {"x-gbk", "GB18030"},
        {"gb_2312", "GB18030"},
        {"gb_2312-80", "GB18030"},
        {"csgb2312", "GB18030"},
        {"chinese", "GB18030"},
        {"iso-ir-58", "GB18030"},
        {"euc-cn", "GB18030"},
        {"cp936", "GB18030"},
        {"ms936", "GB18030"},
        {"windows-936", "GB18030"},
        {"gb18030", "GB18030"},
        {"big5", "Big5-HKSCS"},
        {"big5-hkscs", "Big5-HKSCS"},
        {"cn-big5", "Big5-HKSCS"},
        {"csbig5", "Big5-HKSCS"},
        {"x-x-big5", "Big5-HKSCS"},
        {"iso-8859-1", "windows-1252"},
        {"iso8859-1", "windows-1252"},
        {"iso_8859-1", "windows-1252"},
        {"latin1", "windows-1252"},
        {"l1", "windows-1252"},
        {"cp819", "windows-1252"},
        {"ibm819", "windows-1252"},
        {"csisolatin1", "windows-1252"},
        {"iso-ir-100", "windows-1252"},
        {"us-ascii", "windows-1252"},
        {"ascii", "windows-1252"},
        {"windows-1252", "windows-1252"},
        {"cp1252", "windows-1252"},
        {"x-cp1252", "windows-1252"},
    };
    for (const auto &e : 超集)
        if (name == e.标签)
            return e.解码器;
    return 兼容ASCII(name.constData()) ? name : QByteArray();
}

// The encoding an ASCII-readable XML declaration at the start names, as
// written; empty when there is none.
QByteArrayView 声明的编码(QByteArrayView 字节)
{
    const QByteArrayView head = 字节.first(std::min(字节.size(), 声明范围));
    qsizetype at = 0;
    while (at < head.size() && 是ASCII空白(head[at]))
        ++at;
    if (!head.sliced(at).startsWith("<?xml") || at + 5 >= head.size() || !是ASCII空白(head[at + 5]))
        return {};
    const qsizetype end = head.indexOf("?>", at);
    if (end < 0)
        return {};
    const QByteArrayView decl = head.sliced(at, end - at);
    qsizetype key = decl.indexOf("encoding");
    if (key < 0)
        return {};
    key += 8;
    while (key < decl.size() && 是ASCII空白(decl[key]))
        ++key;
    if (key >= decl.size() || decl[key] != '=')
        return {};
    ++key;
    while (key < decl.size() && 是ASCII空白(decl[key]))
        ++key;
    if (key >= decl.size() || (decl[key] != '"' && decl[key] != '\''))
        return {};
    const qsizetype close = decl.indexOf(decl[key], key + 1);
    return close < 0 ? QByteArrayView() : decl.sliced(key + 1, close - key - 1);
}

struct 编码判断
{
    QByteArray 名称;
    qsizetype 跳过 = 0; // the byte-order mark's bytes
};

编码判断 判断编码(QByteArrayView 字节, QByteArrayView HTTP字符集)
{
    if (字节.startsWith("\xEF\xBB\xBF"))
        return {"UTF-8", 3};
    if (字节.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return {"UTF-32BE", 4};
    if (字节.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)))
        return {"UTF-32LE", 4};
    if (字节.startsWith("\xFE\xFF"))
        return {"UTF-16BE", 2};
    if (字节.startsWith("\xFF\xFE"))
        return {"UTF-16LE", 2};
    // "<?" in UTF-16 without a mark
    if (字节.startsWith(QByteArrayView("\x00<\x00?", 4)))
        return {"UTF-16BE", 0};
    if (字节.startsWith(QByteArrayView("<\x00?\x00", 4)))
        return {"UTF-16LE", 0};

    QByteArray declared = 解码器名称(声明的编码(字节));
    if (declared.isEmpty())
        declared = "UTF-8";
    const QByteArray server = 解码器名称(HTTP字符集);
    if (server.isEmpty() || server == declared)
        return {declared, 0};
    if (declared == "UTF-8" || server == "UTF-8") {
        const QByteArray other = declared == "UTF-8" ? server : declared;
        return {字节.isValidUtf8() ? QByteArray("UTF-8") : other, 0};
    }
    return {declared, 0};
}

// Bare ampersands, which real feeds send ("AT&T", "?a=1&b=2"), as "&amp;",
// outside CDATA sections, comments and processing instructions, where they
// are text. Mends a text piece by piece: what the piece's end leaves open
// (an '&' or '<' near it, the end of a CDATA section) waits for the next.
class 与号修补
{
public:
    QString 修补(const QString &段, bool 最后)
    {
        const QString text = m_待定.isEmpty() ? 段 : m_待定 + 段;
        m_待定.clear();
        const qsizetype n = text.size();
        QString out;
        qsizetype copied = 0; // text before this is in out
        qsizetype held = n;   // text from here waits for the next piece
        qsizetype i = 0;
        while (i < n) {
            if (m_在内 != 在内::无) {
                const QStringView end = m_在内 == 在内::CDATA ? u"]]>" : m_在内 == 在内::注释 ? u"-->" : u"?>";
                const qsizetype e = text.indexOf(end, i);
                if (e < 0) {
                    if (!最后)
                        held = std::max(i, n - (end.size() - 1));
                    break;
                }
                i = e + end.size();
                m_在内 = 在内::无;
                continue;
            }
            qsizetype j = i;
            while (j < n && text.at(j) != u'<' && text.at(j) != u'&')
                ++j;
            if (j == n)
                break;
            const QStringView from = QStringView(text).sliced(j);
            if (from.front() == u'<') {
                if (from.startsWith(u"<![CDATA["))
                    m_在内 = 在内::CDATA, i = j + 9;
                else if (from.startsWith(u"<!--"))
                    m_在内 = 在内::注释, i = j + 4;
                else if (from.startsWith(u"<?"))
                    m_在内 = 在内::指令, i = j + 2;
                else if (!最后
                         && (QStringView(u"<![CDATA[").startsWith(from) || QStringView(u"<!--").startsWith(from))) {
                    held = j; // may yet open one
                    break;
                } else
                    i = j + 1;
                continue;
            }
            const 判定 reference = 是引用(from.sliced(1));
            if (reference == 判定::未定 && !最后) {
                held = j;
                break;
            }
            if (reference != 判定::是) {
                out += QStringView(text).sliced(copied, j + 1 - copied);
                out += u"amp;";
                copied = j + 1;
            }
            i = j + 1;
        }
        m_待定 = text.sliced(held);
        if (copied == 0 && held == n)
            return text;
        out += QStringView(text).sliced(copied, held - copied);
        return out;
    }

private:
    enum class 在内 { 无, CDATA, 注释, 指令 };
    enum class 判定 { 是, 否, 未定 };

    // Whether the text after an '&' starts a reference; 未定 when it ends
    // before that shows.
    static 判定 是引用(QStringView rest)
    {
        constexpr qsizetype longest = 64;
        const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
        const auto hexDigit = [&](char16_t c) {
            return digit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        };
        const auto nameStart = [](char16_t c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c > 0x7F;
        };
        const auto nameChar = [&](char16_t c) { return nameStart(c) || digit(c) || c == u'-' || c == u'.'; };
        const qsizetype n = rest.size();
        qsizetype i = 0;
        const auto run = [&](auto &&accepts, qsizetype from) {
            qsizetype k = from;
            while (k < n && k - from < longest && accepts(rest.at(k).unicode()))
                ++k;
            if (k == n)
                return 判定::未定;
            return k > from && rest.at(k) == u';' ? 判定::是 : 判定::否;
        };
        if (i == n)
            return 判定::未定;
        if (rest.at(i) == u'#') {
            if (++i == n)
                return 判定::未定;
            if (rest.at(i) == u'x') {
                if (i + 1 == n)
                    return 判定::未定;
                return run(hexDigit, i + 1);
            }
            return run(digit, i);
        }
        if (!nameStart(rest.at(i).unicode()))
            return 判定::否;
        return run(nameChar, i);
    }

    QString m_待定;
    在内 m_在内 = 在内::无;
};

// The decoded text a piece at a time, with what XML cannot hold (C0
// controls, U+FFFE, U+FFFF; some decoders give U+001A for a byte they
// cannot read) made U+FFFD, vertical tab and form feed a blank. The XML
// declaration goes (the text is decoded already, and Qt would check its
// encoding name), its line breaks kept so line numbers stay true. Bare
// ampersands are mended when asked.
class 分段文本
{
public:
    分段文本(QByteArrayView 字节, const 编码判断 &编码, qsizetype 每段, bool 修补与号)
        : m_字节(字节.sliced(编码.跳过)),
          m_兼容ASCII(!编码.名称.startsWith("UTF-16") && !编码.名称.startsWith("UTF-32")),
          m_解码(编码.名称.constData(), m_兼容ASCII ? QStringDecoder::Flag::Stateless : QStringDecoder::Flag::Default),
          m_每段(std::max<qsizetype>(每段, 1)), m_修补与号(修补与号)
    {
    }

    bool 还有() const { return m_位置 < m_字节.size(); }

    // The next piece's bytes as text (empty while the start is held).
    QString 下一段()
    {
        qsizetype end = std::min(m_位置 + m_每段, m_字节.size());
        // In an encoding that keeps ASCII, a piece ends before a '<', which
        // is never part of a longer sequence: no sequence, whole or broken,
        // runs across pieces, so each decodes on its own as the whole would.
        // (Qt's UTF-8 decoder, told to carry a broken sequence over to the
        // next piece, takes that piece's first byte into it.)
        bool beforeLt = false;
        if (m_兼容ASCII && end < m_字节.size()) {
            const qsizetype lt = m_字节.indexOf('<', end);
            end = lt < 0 ? m_字节.size() : lt;
            beforeLt = lt >= 0;
        }
        // A piece before a '<' is decoded with that '<', which goes again: a
        // sequence the piece ends inside of is then read as the whole text
        // reads it (a decoder told its input ends there may drop it unsaid).
        QString decoded = m_解码(m_字节.sliced(m_位置, end - m_位置 + (beforeLt ? 1 : 0)));
        if (beforeLt && decoded.endsWith(u'<'))
            decoded.chop(1);
        QString text = m_待续 + decoded;
        m_待续.clear();
        m_位置 = end;
        // Qt's reader turns each piece into UTF-8 on its own: a surrogate
        // pair must not be split.
        if (还有() && !text.isEmpty() && text.back().isHighSurrogate()) {
            m_待续 = text.back();
            text.chop(1);
        }
        换掉非法字符(text);
        if (!m_有非空白)
            m_有非空白 = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !是空白(c.unicode()); });
        if (m_在开头)
            text = 开头(std::move(text));
        return m_修补与号 ? m_修补.修补(text, !还有()) : text;
    }

    bool 有非空白() const { return m_有非空白; }

private:
    static void 换掉非法字符(QString &text)
    {
        const auto bad = [](char16_t c) { return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c >= 0xFFFE; };
        const auto first = std::find_if(text.cbegin(), text.cend(), [&](QChar c) { return bad(c.unicode()); });
        if (first == text.cend())
            return;
        for (qsizetype i = first - text.cbegin(); i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (bad(c))
                text[i] = c == u'\v' || c == u'\f' ? QChar(u' ') : QChar(QChar::ReplacementCharacter);
        }
    }

    // The text's start is held until it shows whether an XML declaration
    // opens it, ending within its first 声明范围 characters; that goes.
    QString 开头(QString &&text)
    {
        m_开头 += text;
        const QStringView head = QStringView(m_开头).first(std::min(m_开头.size(), 声明范围));
        qsizetype at = 0;
        while (at < head.size() && 是空白(head.at(at).unicode()))
            ++at;
        const QStringView rest = head.sliced(at);
        const bool declaration = rest.size() >= 6 && rest.startsWith(u"<?xml") && 是空白(rest.at(5).unicode());
        const qsizetype end = declaration ? rest.indexOf(u"?>") : -1;
        const bool undecided = rest.size() < 6
                                   ? QStringView(u"<?xml").startsWith(rest.first(std::min<qsizetype>(rest.size(), 5)))
                                   : declaration && end < 0;
        if (undecided && 还有() && m_开头.size() < 声明范围)
            return {};
        m_在开头 = false;
        if (end >= 0)
            m_开头.replace(at, end + 2, QString(rest.first(end + 2).count(u'\n'), u'\n'));
        return std::move(m_开头);
    }

    QByteArrayView m_字节;
    const bool m_兼容ASCII;
    QStringDecoder m_解码;
    const qsizetype m_每段;
    const bool m_修补与号;
    QString m_待续; // a high surrogate the last piece ended with
    与号修补 m_修补;
    qsizetype m_位置 = 0;
    bool m_在开头 = true;
    QString m_开头; // the start so far, while it is held
    bool m_有非空白 = false;
};

// ---------------------------------------------------------------- reading

// Entities a feed uses without declaring them: HTML's; one HTML does not
// know either stays as written.
class HTML实体解析 final : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString &name) override
    {
        if (const char16_t c = HTML实体::查找(name))
            return QString(QChar(c));
        return QStringLiteral("&amp;") + name + u';';
    }
};

enum class 种类 { 无, RSS, RDF, Atom };
enum class 角色 : unsigned char { 根, 频道, 条目, 标题, 链接, 标识, 文字, 其他 };
enum class 标题类型 { 文本, HTML, XHTML };

struct 草稿
{
    QString 标题;
    bool 有标题 = false;
    标题类型 类型 = 标题类型::HTML;
    QString 链接文字; // RSS: <link>'s text
    QUrl 链接基址;
    bool 有链接 = false;
    QString 标识文字; // RSS: <guid>'s text
    bool 标识是链接 = true;
    bool 有标识 = false;
    QString 最佳链接; // Atom: the best <link> so far, checked
    int 最佳等级 = 0;
};

// Only absolute http and https links, resolved against the base; empty for
// any other.
QString 可用链接(QStringView 文字, const QUrl &基址)
{
    const QString text = 文字.trimmed().toString();
    if (text.isEmpty())
        return {};
    const QUrl relative(text, QUrl::TolerantMode);
    if (!relative.isValid())
        return {};
    const QUrl url = 基址.isEmpty() ? relative : 基址.resolved(relative);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

bool 断行标签(QStringView 名称)
{
    static constexpr QLatin1StringView 名单[] = {
        QLatin1StringView("br"),    QLatin1StringView("p"),          QLatin1StringView("div"), QLatin1StringView("li"),
        QLatin1StringView("tr"),    QLatin1StringView("td"),         QLatin1StringView("th"),  QLatin1StringView("hr"),
        QLatin1StringView("h1"),    QLatin1StringView("h2"),         QLatin1StringView("h3"),  QLatin1StringView("h4"),
        QLatin1StringView("h5"),    QLatin1StringView("h6"),         QLatin1StringView("ul"),  QLatin1StringView("ol"),
        QLatin1StringView("table"), QLatin1StringView("blockquote"),
    };
    return std::any_of(std::begin(名单), std::end(名单),
                       [&](QLatin1StringView n) { return 名称.compare(n, Qt::CaseInsensitive) == 0; });
}

struct 一遍结果
{
    读取结果 结果;
    bool 出错 = false; // the XML had a fault (not only a cut-short end)
    qint64 出错行 = 0;
};

// One pass of the XML reader over a text, a piece at a time.
class 读者
{
public:
    读者(const QUrl &源地址, bool 按命名空间) : m_源地址(源地址), m_按命名空间(按命名空间)
    {
        m_xml.setNamespaceProcessing(按命名空间);
        m_xml.setEntityResolver(&m_解析);
    }

    一遍结果 读(分段文本 &文本)
    {
        m_xml.addData(文本.下一段());
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::Invalid) {
                if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && 文本.还有()) {
                    m_xml.addData(文本.下一段());
                    continue;
                }
                break;
            }
            if (token == QXmlStreamReader::EndDocument)
                break;
            if (token == QXmlStreamReader::StartElement) {
                if (!开始元素())
                    return std::move(m_结果);
            } else if (token == QXmlStreamReader::EndElement) {
                if (结束元素())
                    return std::move(m_结果);
            } else if (token == QXmlStreamReader::Characters && m_收集) {
                m_收集->append(m_xml.text());
            }
        }
        if (m_xml.hasError()) {
            m_结果.出错 = m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError;
            m_结果.出错行 = m_xml.lineNumber();
            m_结果.结果.完整 = false;
        }
        return std::move(m_结果);
    }

private:
    // Whether the element being read is `name` of the feed's vocabulary.
    bool 是(QLatin1StringView name) const
    {
        if (!m_按命名空间)
            return m_xml.qualifiedName() == name;
        if (m_xml.name() != name)
            return false;
        const QStringView ns = m_xml.namespaceUri();
        switch (m_种类) {
        case 种类::Atom:
            return ns == Atom命名空间;
        case 种类::RDF:
            return ns == RSS1命名空间 || ns == RSS090命名空间 || ns.isEmpty();
        default:
            return ns.isEmpty() || ns == m_根命名空间;
        }
    }

    // The base of the element being read: its xml:base against the one
    // above it.
    QUrl 本元素基址(const QXmlStreamAttributes &attributes) const
    {
        const QStringView base = m_按命名空间 ? attributes.value(XML命名空间, QLatin1StringView("base"))
                                              : attributes.value(QLatin1StringView("xml:base"));
        const QUrl &above = m_基址.empty() ? m_源地址 : m_基址.back();
        if (base.isNull())
            return above;
        const QUrl own(base.trimmed().toString(), QUrl::TolerantMode);
        if (!own.isValid())
            return above;
        return above.isEmpty() ? own : above.resolved(own);
    }

    void 进入(角色 r, bool 有基址 = false)
    {
        if (有基址)
            m_基址.push_back(本元素基址(m_xml.attributes()));
        m_栈.push_back({r, 有基址});
    }

    // False when the document turned out to be no feed (the result says why).
    bool 开始元素()
    {
        if (m_栈.empty())
            return 开始根元素();
        switch (m_栈.back().r) {
        case 角色::根:
            if (m_种类 != 种类::Atom && 是(QLatin1StringView("channel"))) {
                m_有频道 = true;
                进入(角色::频道, true);
            } else if (m_种类 != 种类::Atom ? 是(QLatin1StringView("item")) : 是(QLatin1StringView("entry"))) {
                开始条目();
            } else {
                进入(角色::其他);
            }
            break;
        case 角色::频道:
            if (m_种类 != 种类::Atom && 是(QLatin1StringView("item")))
                开始条目();
            else
                进入(角色::其他);
            break;
        case 角色::条目:
            开始条目内元素();
            break;
        case 角色::标题:
        case 角色::链接:
        case 角色::标识:
        case 角色::文字:
            // Markup in a title (xhtml, or HTML written unescaped): its text
            // counts; a line-breaking tag is a blank.
            if (断行标签(m_xml.name()))
                m_收集->append(u' ');
            进入(角色::文字);
            break;
        case 角色::其他:
            进入(角色::其他);
            break;
        }
        return true;
    }

    bool 开始根元素()
    {
        // Without namespaces (a prefix was undeclared) the names are taken
        // as feeds write them.
        const QStringView name = m_按命名空间 ? m_xml.name() : m_xml.qualifiedName();
        const QStringView ns = m_xml.namespaceUri();
        if (name == u"rss")
            m_种类 = 种类::RSS;
        else if (m_按命名空间 ? name == u"RDF" && ns == RDF命名空间 : name == u"rdf:RDF")
            m_种类 = 种类::RDF;
        else if (name == u"feed" && (!m_按命名空间 || ns == Atom命名空间))
            m_种类 = 种类::Atom;
        else {
            m_结果.结果.失败 = QStringLiteral("不是 RSS 或 Atom 文档（根元素为 %1）").arg(m_xml.qualifiedName());
            return false;
        }
        m_根命名空间 = ns.toString();
        m_结果.结果.格式 = m_种类 == 种类::Atom ? QStringLiteral("Atom") : QStringLiteral("RSS");
        进入(角色::根, true);
        return true;
    }

    void 开始条目()
    {
        m_草稿 = 草稿{};
        m_草稿.类型 = m_种类 == 种类::Atom ? 标题类型::文本 : 标题类型::HTML;
        进入(角色::条目, true);
    }

    void 开始条目内元素()
    {
        草稿 &d = m_草稿;
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const auto 属性 = [&](QLatin1StringView name) { return attributes.value(name); };
        if (是(QLatin1StringView("title")) && !d.有标题) {
            d.有标题 = true;
            if (m_种类 == 种类::Atom) {
                const QStringView type = 属性(QLatin1StringView("type")).trimmed();
                d.类型 = type.compare(u"html", Qt::CaseInsensitive) == 0
                                 || type.compare(u"text/html", Qt::CaseInsensitive) == 0
                             ? 标题类型::HTML
                         : type.compare(u"xhtml", Qt::CaseInsensitive) == 0
                                 || type.compare(u"application/xhtml+xml", Qt::CaseInsensitive) == 0
                             ? 标题类型::XHTML
                             : 标题类型::文本;
            }
            m_收集 = &d.标题;
            进入(角色::标题);
        } else if (m_种类 != 种类::Atom && 是(QLatin1StringView("link")) && !d.有链接) {
            d.有链接 = true;
            d.链接基址 = 本元素基址(attributes);
            m_收集 = &d.链接文字;
            进入(角色::链接);
        } else if (m_种类 != 种类::Atom && 是(QLatin1StringView("guid")) && !d.有标识) {
            d.有标识 = true;
            d.标识是链接 = 属性(QLatin1StringView("isPermaLink")).trimmed().compare(u"false", Qt::CaseInsensitive) != 0;
            m_收集 = &d.标识文字;
            进入(角色::标识);
        } else {
            if (m_种类 == 种类::Atom && 是(QLatin1StringView("link")))
                衡量Atom链接(attributes);
            进入(角色::其他);
        }
    }

    // An entry's link is its first alternate one (rel="alternate", or no
    // rel) of an HTML type (or none), else its first alternate one of any
    // type; only links that are usable at all count.
    void 衡量Atom链接(const QXmlStreamAttributes &attributes)
    {
        const auto 属性 = [&](QLatin1StringView name) { return attributes.value(name); };
        const QStringView rel = 属性(QLatin1StringView("rel")).trimmed();
        if (!rel.isEmpty() && rel != u"alternate" && rel != u"http://www.iana.org/assignments/relation/alternate")
            return;
        const QStringView type = 属性(QLatin1StringView("type")).trimmed();
        const int rank = type.isEmpty() || type.compare(u"text/html", Qt::CaseInsensitive) == 0
                                 || type.compare(u"application/xhtml+xml", Qt::CaseInsensitive) == 0
                             ? 2
                             : 1;
        if (rank <= m_草稿.最佳等级)
            return;
        QString link = 可用链接(属性(QLatin1StringView("href")), 本元素基址(attributes));
        if (link.isEmpty())
            return;
        m_草稿.最佳链接 = std::move(link);
        m_草稿.最佳等级 = rank;
    }

    // True once the tenth item is read.
    bool 结束元素()
    {
        if (m_栈.empty())
            return true;
        const 帧 top = m_栈.back();
        m_栈.pop_back();
        if (top.有基址)
            m_基址.pop_back();
        switch (top.r) {
        case 角色::标题:
        case 角色::链接:
        case 角色::标识:
            m_收集 = nullptr;
            break;
        case 角色::条目:
            结束条目();
            return m_结果.结果.各条.size() >= 条数;
        case 角色::根:
            if (m_种类 != 种类::Atom && !m_有频道 && m_结果.结果.各条.isEmpty())
                m_结果.结果.失败 = QStringLiteral("不是 RSS 或 Atom 文档（没有频道）");
            return true;
        default:
            break;
        }
        return false;
    }

    void 结束条目()
    {
        const 草稿 &d = m_草稿;
        条目 item;
        switch (d.类型) {
        case 标题类型::文本:
        case 标题类型::XHTML:
            item.标题 = 整理标题(d.标题);
            break;
        case 标题类型::HTML:
            item.标题 = 整理标题(HTML转文本(d.标题));
            break;
        }
        if (m_种类 == 种类::Atom) {
            item.链接 = d.最佳链接;
        } else {
            item.链接 = 可用链接(d.链接文字, d.链接基址);
            // A guid that is a permalink stands for a missing link, but only
            // as an absolute URL: many are ids that only look relative.
            if (item.链接.isEmpty() && d.有标识 && d.标识是链接)
                item.链接 = 可用链接(d.标识文字, QUrl());
        }
        m_结果.结果.各条 << std::move(item);
    }

    struct 帧
    {
        角色 r;
        bool 有基址;
    };

    QXmlStreamReader m_xml;
    HTML实体解析 m_解析;
    const QUrl m_源地址;
    const bool m_按命名空间;
    种类 m_种类 = 种类::无;
    QString m_根命名空间;
    bool m_有频道 = false;
    std::vector<帧> m_栈;
    std::vector<QUrl> m_基址;
    草稿 m_草稿;
    QString *m_收集 = nullptr; // where text goes: the title, link or guid being read
    一遍结果 m_结果;
};

} // namespace

读取结果 读取(QByteArrayView 正文, QByteArrayView HTTP字符集, const QUrl &源地址, qsizetype 每段)
{
    const 编码判断 encoding = 判断编码(正文, HTTP字符集);

    // As written first; on a fault, again the way a lenient reader does:
    // bare ampersands escaped, then also without namespaces (an undeclared
    // prefix is a fault of its own). The pass that gets furthest counts.
    struct 读法
    {
        bool 按命名空间;
        bool 修补与号;
    };
    static constexpr 读法 读法们[] = {{true, false}, {true, true}, {false, true}};
    const auto score = [](const 一遍结果 &r) {
        return std::pair(r.结果.格式.isEmpty() ? -1 : qsizetype(r.结果.各条.size()), !r.出错);
    };
    std::optional<一遍结果> best;
    bool nothing = false;
    qint64 line = 0;
    for (const 读法 &way : 读法们) {
        分段文本 pieces(正文, encoding, 每段, way.修补与号);
        一遍结果 r = 读者(源地址, way.按命名空间).读(pieces);
        if (!best) {
            nothing = !pieces.有非空白();
            line = r.出错行;
            best = std::move(r);
        } else if (score(r) > score(*best)) {
            best = std::move(r);
        }
        if (!best->出错)
            break;
    }

    读取结果 out = std::move(best->结果);
    out.编码 = encoding.名称;
    if (out.格式.isEmpty() && out.失败.isEmpty())
        out.失败 = nothing ? QStringLiteral("内容为空") : QStringLiteral("不是 XML 文档");
    else if (!out.格式.isEmpty() && out.失败.isEmpty() && out.各条.isEmpty() && !out.完整)
        out.失败 = best->出错 ? QStringLiteral("XML 格式有误（第 %1 行）").arg(line) : QStringLiteral("文档不完整");
    if (!out.失败.isEmpty()) {
        out.格式.clear();
        out.各条.clear();
        out.完整 = false;
    }
    return out;
}

QByteArray 内容类型字符集(QByteArrayView 内容类型)
{
    for (QByteArrayView rest = 内容类型;;) {
        const qsizetype semicolon = rest.indexOf(';');
        if (semicolon < 0)
            return {};
        rest = rest.sliced(semicolon + 1);
        const QByteArrayView parameter = rest.first(rest.indexOf(';') < 0 ? rest.size() : rest.indexOf(';')).trimmed();
        const qsizetype eq = parameter.indexOf('=');
        if (eq < 0 || parameter.first(eq).trimmed().toByteArray().toLower() != "charset")
            continue;
        QByteArrayView value = parameter.sliced(eq + 1).trimmed();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.sliced(1, value.size() - 2).trimmed();
        return value.toByteArray();
    }
}

QString HTML转文本(QStringView html)
{
    QString out;
    out.reserve(html.size());
    const qsizetype n = html.size();
    const auto isAsciiLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = html.at(i);
        if (c == u'<') {
            const QStringView from = html.sliced(i);
            if (from.startsWith(u"<!--")) {
                const qsizetype end = html.indexOf(u"-->", i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            const bool closing = from.size() > 1 && from.at(1) == u'/';
            const qsizetype nameStart = i + (closing ? 2 : 1);
            const bool tag = nameStart < n && isAsciiLetter(html.at(nameStart));
            if (tag || (from.size() > 1 && (from.at(1) == u'!' || from.at(1) == u'?'))) {
                qsizetype j = nameStart;
                while (j < n && (isAsciiLetter(html.at(j)) || (html.at(j) >= u'0' && html.at(j) <= u'9')))
                    ++j;
                if (tag && 断行标签(html.sliced(nameStart, j - nameStart)))
                    out += u' ';
                // to the '>' that closes the tag, past quoted attribute values
                QChar quote;
                QChar last; // the last character other than a blank
                while (j < n && (quote != QChar() || html.at(j) != u'>')) {
                    const QChar q = html.at(j);
                    if (quote != QChar()) {
                        if (q == quote)
                            quote = QChar();
                    } else if (tag && (q == u'"' || q == u'\'') && last == u'=') {
                        quote = q;
                    }
                    if (!q.isSpace())
                        last = q;
                    ++j;
                }
                i = j < n ? j + 1 : n;
                continue;
            }
            out += c;
            ++i;
            continue;
        }
        if (c == u'&') {
            qsizetype j = i + 1;
            if (j < n && html.at(j) == u'#') {
                ++j;
                const bool hex = j < n && (html.at(j) == u'x' || html.at(j) == u'X');
                if (hex)
                    ++j;
                const qsizetype digits = j;
                char32_t value = 0;
                while (j < n) {
                    const char16_t d = html.at(j).unicode();
                    int v = -1;
                    if (d >= u'0' && d <= u'9')
                        v = d - u'0';
                    else if (hex && d >= u'a' && d <= u'f')
                        v = d - u'a' + 10;
                    else if (hex && d >= u'A' && d <= u'F')
                        v = d - u'A' + 10;
                    if (v < 0)
                        break;
                    value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(v), 0x110000);
                    ++j;
                }
                if (j > digits) {
                    if (j < n && html.at(j) == u';')
                        ++j;
                    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                        value = QChar::ReplacementCharacter;
                    out += QStringView(QChar::fromUcs4(value));
                    i = j;
                    continue;
                }
            } else {
                while (j < n && j - i <= 8 && (isAsciiLetter(html.at(j)) || (html.at(j) >= u'0' && html.at(j) <= u'9')))
                    ++j;
                if (j < n && html.at(j) == u';' && j > i + 1) {
                    if (const char16_t ch = HTML实体::查找(html.sliced(i + 1, j - i - 1))) {
                        out += QChar(ch);
                        i = j + 1;
                        continue;
                    }
                }
            }
            out += c;
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString 整理标题(QStringView 文本)
{
    // What windows-1252 puts at 0x80 to 0x9F; 0 where it has nothing.
    static constexpr char16_t C1[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    const auto blank = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c == 0x85 || c == 0xA0
               || c == 0x2028 || c == 0x2029;
    };
    QString out;
    out.reserve(文本.size());
    bool pending = false;
    for (const QChar ch : 文本) {
        char16_t c = ch.unicode();
        if (blank(c)) {
            pending = !out.isEmpty();
            continue;
        }
        if (c >= 0x80 && c <= 0x9F)
            c = C1[c - 0x80] ? C1[c - 0x80] : char16_t(QChar::ReplacementCharacter);
        else if (c < 0x20 || c == 0x7F || c >= 0xFFFE) // from a character reference
            c = QChar::ReplacementCharacter;
        if (pending)
            out += u' ';
        pending = false;
        out += QChar(c);
    }
    return out;
}

} // namespace 新闻源
