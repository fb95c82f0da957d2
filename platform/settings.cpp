#include "settings.h"

#include "datafolder.h"
#include "failure.h"
#include "native.h"
#include "secret.h"
#include "textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <optional>

namespace 平台 {

QString 设置::文件路径(const QString &数据夹)
{
    return 数据文件(QStringLiteral("设置.ini"), 数据夹);
}

namespace {

// Keys compare as QSettings compares them in an INI file.
constexpr Qt::CaseSensitivity 键大小写 =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

// The most of 设置.ini that is read to change it: anything bigger is no
// settings file, and half of it must never be written back.
constexpr qint64 设置文件上限 = 1 << 20;

// The keys whose values are secrets: never shown in a message.
const QStringList 机密键{QStringLiteral("weather_appkey")};

constexpr QByteArrayView 字节序标记 = "\xEF\xBB\xBF";

QByteArrayView 去掉字节序标记(QByteArrayView 文本)
{
    return 文本.startsWith(字节序标记) ? 文本.sliced(字节序标记.size()) : 文本;
}

struct INI行
{
    QByteArray 内容;
    QByteArray 行尾;    // as the file has it: "\n", "\r\n", "\r", or none on the last line
    qsizetype 起点 = 0; // in the text it was split from
};

QList<INI行> 分行(QByteArrayView 文本)
{
    QList<INI行> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < 文本.size(); ++i) {
        if (文本[i] != '\n' && 文本[i] != '\r')
            continue;
        const qsizetype end = i;
        if (文本[i] == '\r' && i + 1 < 文本.size() && 文本[i + 1] == '\n')
            ++i;
        lines.append(
            {文本.sliced(start, end - start).toByteArray(), 文本.sliced(end, i + 1 - end).toByteArray(), start});
        start = i + 1;
    }
    if (start < 文本.size())
        lines.append({文本.sliced(start).toByteArray(), {}, start});
    return lines;
}

// How a line's end is taken into the line: not at all (it ends the line),
// escaped by a backslash before it, or inside quotes.
enum class 续行方式 { 无, 反斜杠, 引号 };

// How QSettings reads the lines of an INI text: a backslash escapes the
// character after it, a line end too; a line end inside quotes is part of
// the value; a ';' outside quotes starts a comment, which ends at its line's
// end whatever stands there.
struct 读法
{
    QList<续行方式> 续;      // per line of 分行: how its line end is read
    bool 末尾反斜杠 = false; // the text ends in a backslash that escapes nothing yet
    bool 末尾在引号中 = false;

    // Whether the line is part of the one before it (neither a key nor a
    // section of its own).
    bool 被并入(qsizetype 行) const { return 行 > 0 && 续[行 - 1] != 续行方式::无; }
};

读法 读出读法(QByteArrayView 文本, const QList<INI行> &行)
{
    QHash<qsizetype, 续行方式> taken; // position of a line end -> how it was taken in
    读法 result;
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    const qsizetype n = 文本.size();
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype lineStart = pos;
        while (lineStart < n && space(文本[lineStart]))
            ++lineStart;
        qsizetype i = lineStart;
        bool quoted = false;
        while (i < n) {
            const char c = 文本[i++];
            if (c == '\n' || c == '\r') {
                if (!quoted) {
                    --i;
                    break;
                }
                taken.insert(i - 1, 续行方式::引号);
            } else if (c == '\\') {
                if (i == n) {
                    result.末尾反斜杠 = true;
                    break;
                }
                const char escaped = 文本[i++];
                if (escaped == '\n' || escaped == '\r') {
                    taken.insert(i - 1, 续行方式::反斜杠);
                    // LF CR and CR LF are one line end here
                    if (i < n && (文本[i] == '\n' || 文本[i] == '\r') && 文本[i] != escaped)
                        taken.insert(i++, 续行方式::反斜杠);
                }
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ';' && i == lineStart + 1) {
                while (i < n && 文本[i] != '\n' && 文本[i] != '\r')
                    ++i;
                while (i < n && space(文本[i]))
                    ++i;
                lineStart = i;
            } else if (c == ';' && !quoted) {
                --i;
                break;
            }
        }
        if (i == n)
            result.末尾在引号中 = quoted;
        pos = i;
    }
    for (const INI行 &line : 行)
        result.续.append(taken.value(line.起点 + line.内容.size(), 续行方式::无));
    return result;
}

// Where a comment starts in the value part of a line (at the blanks before
// its ';'), or the part's end: ';' outside quotes, as QSettings reads it.
qsizetype 注释起点(QByteArrayView 值部分)
{
    bool quoted = false;
    for (qsizetype i = 0; i < 值部分.size(); ++i) {
        const char c = 值部分[i];
        if (c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            while (i > 0 && (值部分[i - 1] == ' ' || 值部分[i - 1] == '\t'))
                --i;
            return i;
        }
    }
    return 值部分.size();
}

// The value of one line as the user wrote it and as it reads without its
// quotes and escapes (both, as a message may show either); nothing when the
// line does not set the key.
QStringList 行中的值(QByteArrayView 行, const QString &键)
{
    const qsizetype equals = 行.indexOf('=');
    if (equals < 0 || QString::fromUtf8(行.first(equals).trimmed()).compare(键, 键大小写) != 0)
        return {};
    QByteArrayView raw = 行.sliced(equals + 1).trimmed();
    raw = raw.first(注释起点(raw));
    if (raw.endsWith('\\'))
        raw.chop(1);
    QByteArray plain;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '"')
            continue;
        if (raw[i] == '\\' && i + 1 < raw.size())
            ++i;
        plain += raw[i];
    }
    QStringList values{QString::fromUtf8(raw).trimmed(), QString::fromUtf8(plain).trimmed()};
    values.removeAll(QString());
    values.removeDuplicates();
    return values;
}

// Every value the text gives a secret key on a line of its own, also on a
// line that the reader takes into the one before it.
QStringList 文件中的机密(QByteArrayView 文本)
{
    QStringList found;
    for (const INI行 &line : 分行(去掉字节序标记(文本)))
        for (const QString &key : 机密键)
            found += 行中的值(line.内容, key);
    return found;
}

// The first line that takes the next one into itself, when that line has
// anything on it: the next key is then no key of its own.
QString 续行问题(QByteArrayView 原文)
{
    const QByteArrayView text = 去掉字节序标记(原文);
    const QList<INI行> lines = 分行(text);
    const 读法 reading = 读出读法(text, lines);
    qsizetype first = -1; // the first line of a run of lines read as one
    for (qsizetype n = 0; n + 1 < lines.size(); ++n) {
        if (reading.续[n] == 续行方式::无) {
            first = -1;
            continue;
        }
        if (first < 0)
            first = n;
        if (QByteArrayView(lines[n + 1].内容).trimmed().isEmpty())
            continue;
        return reading.续[first] == 续行方式::反斜杠
                   ? QStringLiteral("设置.ini 第 %1 行以反斜杠结尾，下一行被当作它的一部分").arg(first + 1)
                   : QStringLiteral("设置.ini 第 %1 行的引号没有配对，下一行被当作它的一部分").arg(first + 1);
    }
    return {};
}

// A value as its line holds it: QSettings takes a line with commas outside
// quotes for a list (more_cities=北京,杭州; an address with a comma), whose
// text would be lost; its items go back together with the commas.
QString 文字值(const QSettings &ini, const QString &键)
{
    const QVariant value = ini.value(键);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

// A whole number of days, 0 or more; anything else gives the default.
int 保留天数(const QString &文字)
{
    bool ok = false;
    const int days = 文字.toInt(&ok);
    return ok && days >= 0 ? days : 默认保留天数;
}

} // namespace

QStringList 城市名单(const QString &文字)
{
    QStringList cities;
    for (const QString &part : 文字.split(QRegularExpression(QStringLiteral("[,，]")))) {
        const QString city = part.trimmed();
        if (!city.isEmpty() && !cities.contains(city))
            cities << city;
    }
    return cities;
}

设置 设置::从值(const std::function<QString(const QString &键)> &值)
{
    设置 s;
    auto value = [&](const char *key, const QString &fallback = {}) {
        const QString value = 值(QLatin1String(key)).trimmed();
        return value.isEmpty() ? fallback : value;
    };
    s.news_host = value("news_host");
    s.news_feed = value("news_feed");
    s.weather_host = value("weather_host");
    s.files_host = value("files_host");
    s.weather_appkey = value("weather_appkey", QString::fromLatin1(默认天气密钥));
    s.ca_file = value("ca_file");
    s.report_viewer = value("report_viewer", 本机::默认查看器());
    bool ok = false;
    const int timeout = value("timeout_s").toInt(&ok);
    s.timeout_s = ok && timeout > 0 ? timeout : 默认超时秒数;
    s.cache_days = 保留天数(value("cache_days"));
    s.more_cities = 城市名单(value("more_cities")).mid(0, 最多城市);
    return s;
}

设置 设置::读取(const QString &数据夹)
{
    const QString path = 文件路径(数据夹);
    // QSettings would wait for ever on a pipe and read a device to its end.
    if (是特殊文件(path)) {
        设置 s = 从值([](const QString &) { return QString(); });
        s.问题 = QStringLiteral("设置.ini 不是普通文件，使用默认设置");
        记下机密({s.weather_appkey});
        return s;
    }
    const QSettings ini(path, QSettings::IniFormat);
    QByteArray text;
    try {
        text = 读取文件(path, 设置文件上限);
    } catch (const morvane::Failure &) { // missing or unreadable: QSettings reads nothing either
    }
    设置 s = 从值([&ini](const QString &key) { return 文字值(ini, key); });
    // The key in effect, and the value of every line that sets it: one
    // taken into the line before it shows up in that line's value.
    记下机密(QStringList{s.weather_appkey} + 文件中的机密(text));
    s.问题 = 续行问题(text);
    return s;
}

} // namespace 平台

namespace 平台 {

namespace {

bool 须加引号(QChar c)
{
    return c == u';' || c == u',' || c == u'"' || c == u'\\' || c.category() == QChar::Other_Control;
}

// A value as QSettings writes one: as it is where its reader gives it back
// unchanged, else in quotes with the escapes that reader knows. A leading @
// would name a type (@ByteArray(...)), so it is doubled.
QByteArray INI值(const QString &值)
{
    QString value = 值;
    if (value.startsWith(u'@'))
        value.prepend(u'@');
    const bool plain = std::none_of(value.begin(), value.end(), 须加引号)
                       && (value.isEmpty() || (!value.front().isSpace() && !value.back().isSpace()));
    if (plain)
        return value.toUtf8();
    QString quoted = QStringLiteral("\"");
    bool afterHex = false; // a hex digit right after \x.. would be read as part of it
    for (const QChar c : std::as_const(value)) {
        const char16_t u = c.unicode();
        const bool hexDigit = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        const bool hex =
            u != '\t' && u != '\n' && u != '\r' && (c.category() == QChar::Other_Control || (afterHex && hexDigit));
        if (u == '"' || u == '\\')
            quoted += QLatin1Char('\\') + c;
        else if (u == '\t')
            quoted += QLatin1String("\\t");
        else if (u == '\n')
            quoted += QLatin1String("\\n");
        else if (u == '\r')
            quoted += QLatin1String("\\r");
        else if (hex)
            quoted += QStringLiteral("\\x%1").arg(u, 0, 16);
        else
            quoted += c;
        afterHex = hex;
    }
    return (quoted + QLatin1Char('"')).toUtf8();
}

} // namespace

QHash<QString, QString> 设置原值(const QStringList &键, const QString &数据夹)
{
    QHash<QString, QString> values;
    const QString path = 设置::文件路径(数据夹);
    if (是特殊文件(path))
        return values;
    const QSettings ini(path, QSettings::IniFormat);
    for (const QString &key : 键) {
        if (ini.contains(key))
            values.insert(key, 文字值(ini, key).trimmed());
    }
    return values;
}

namespace {

// A section or key name as QSettings reads it: trimmed, "%XX" and "%UXXXX"
// (hex) as the characters they name, a backslash as '/'.
QString INI名(QByteArrayView 名)
{
    const QString decoded = QString::fromUtf8(名.trimmed());
    QString name;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded.at(i);
        if (c == u'\\') {
            name += u'/';
            continue;
        }
        if (c != u'%' || i + 1 == decoded.size()) {
            name += c;
            continue;
        }
        const bool wide = decoded.at(i + 1) == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        const ushort code = first + digits <= decoded.size() ? decoded.sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            name += u'%';
            continue;
        }
        name += QChar(code);
        i = first + digits - 1;
    }
    return name;
}

// A section name as a header writes it: letters (any script), digits, '.',
// '-' and '_' as they are, anything else as QSettings escapes it.
QByteArray INI节名(const QString &节)
{
    QByteArray out;
    for (const QChar c : 节) {
        if (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_')
            out += QString(c).toUtf8();
        else if (c.unicode() < 0x100)
            out += '%' + QByteArray::number(c.unicode(), 16).rightJustified(2, '0').toUpper();
        else
            out += "%U" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    }
    return out;
}

bool 是General(const QString &节)
{
    return 节.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
}

// Whether a section header names 节. [General] is named in any case, as
// QSettings reads it; another section as the keys are compared.
bool 同节(const QString &头, const QString &节)
{
    return 是General(节) ? 是General(头) : 头.compare(节, 键大小写) == 0;
}

// The name of the section a line heads, or nothing when it heads none.
std::optional<QString> 节头(QByteArrayView 行)
{
    const QByteArrayView trimmed = 行.trimmed();
    if (!trimmed.startsWith('['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(']');
    return INI名(trimmed.sliced(1, (close < 0 ? trimmed.size() : close) - 1));
}

} // namespace

QByteArray 改写设置文本(const QByteArray &原文, const QList<std::pair<QString, QString>> &键值)
{
    return 改写设置文本(原文, QStringLiteral("General"), 键值);
}

QByteArray 改写设置文本(const QByteArray &原文, const QString &节, const QList<std::pair<QString, QString>> &键值)
{
    const bool general = 是General(节);
    const bool hasBom = 原文.startsWith(字节序标记);
    const QByteArrayView text = 去掉字节序标记(原文);
    QList<INI行> lines = 分行(text);
    const 读法 reading = 读出读法(text, lines);

    const auto index = [&](QByteArrayView key) -> qsizetype {
        const QString name = INI名(key);
        for (qsizetype k = 0; k < 键值.size(); ++k)
            if (name.compare(键值[k].first, 键大小写) == 0)
                return k;
        return -1;
    };
    // The last line of the line that starts at n, as the reader reads it.
    const auto lastOf = [&](qsizetype n) {
        while (n + 1 < lines.size() && reading.被并入(n + 1))
            ++n;
        return n;
    };
    QList<bool> written(键值.size(), false);
    bool inSection = general;      // the lines before any section are [General]'s
    qsizetype insertAt = -1;       // after the last key of the section, or its header
    qsizetype insertLineStart = 0; // where the line that ends at insertAt starts
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // A line the reader takes into the one before it is neither a key
        // nor a section: writing there would not count.
        if (reading.被并入(n))
            continue;
        QByteArray &line = lines[n].内容;
        const QByteArrayView trimmed = QByteArrayView(line).trimmed();
        if (const auto header = 节头(line)) {
            inSection = 同节(*header, 节);
            if (inSection) {
                insertLineStart = n;
                insertAt = lastOf(n);
            }
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inSection || trimmed.isEmpty() || trimmed.startsWith(';') || equals < 0)
            continue;
        insertLineStart = n;
        insertAt = lastOf(n);
        const qsizetype k = index(QByteArrayView(line).first(equals));
        if (k < 0)
            continue;
        // The key and the blanks around '=' stay, and so does a comment after
        // the value. A value that ran on into the next lines ends here: the
        // lines it took in are lines of their own again.
        qsizetype valueStart = equals + 1;
        while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t'))
            ++valueStart;
        const QByteArray comment = line.sliced(valueStart + 注释起点(QByteArrayView(line).sliced(valueStart)));
        line = line.first(valueStart) + INI值(键值[k].second) + comment;
        written[k] = true;
    }

    QList<INI行> added;
    for (qsizetype k = 0; k < 键值.size(); ++k)
        if (!written[k])
            added.append({键值[k].first.toUtf8() + '=' + INI值(键值[k].second), {}});
    if (!added.isEmpty()) {
        QByteArray lineEnd = "\n";
        for (const INI行 &line : std::as_const(lines))
            if (!line.行尾.isEmpty()) {
                lineEnd = line.行尾;
                break;
            }
        for (INI行 &line : added)
            line.行尾 = lineEnd;
        const bool atEnd = insertAt < 0 || insertAt == lines.size() - 1;
        if (atEnd && reading.末尾在引号中) {
            // Quotes open to the end take in whatever comes after them: the
            // keys go before that line instead (at the top, the lines before
            // any section, when there is no [General]). A section of another
            // name has no such place.
            if (insertAt < 0 && !general)
                throw morvane::Failure(QStringLiteral("设置.ini 最后一行的引号没有配对，无法添加 [%1]").arg(节));
            insertAt = insertAt < 0 ? -1 : insertLineStart - 1;
        } else {
            const bool newSection = insertAt < 0;
            if (newSection) {
                added.prepend({'[' + (general ? QByteArray("General") : INI节名(节)) + ']', lineEnd});
                insertAt = lines.size() - 1;
            }
            // A backslash at the end of the last line takes the line end
            // after it, and the next line with it: an empty line is that one.
            const bool taken = !lines.isEmpty() && insertAt == lines.size() - 1
                               && (reading.末尾反斜杠 || reading.续.last() == 续行方式::反斜杠);
            if (taken || (newSection && !lines.isEmpty() && !QByteArrayView(lines.last().内容).trimmed().isEmpty()))
                added.prepend({QByteArray(), lineEnd});
        }
        if (insertAt >= 0 && lines[insertAt].行尾.isEmpty())
            lines[insertAt].行尾 = lineEnd;
        for (qsizetype k = 0; k < added.size(); ++k)
            lines.insert(insertAt + 1 + k, added[k]);
    }

    QByteArray out = hasBom ? 字节序标记.toByteArray() : QByteArray();
    for (const INI行 &line : std::as_const(lines))
        out += line.内容 + line.行尾;
    return out;
}

QByteArray 删去设置节(const QByteArray &原文, const QString &节)
{
    const bool hasBom = 原文.startsWith(字节序标记);
    const QByteArrayView text = 去掉字节序标记(原文);
    const QList<INI行> lines = 分行(text);
    const 读法 reading = 读出读法(text, lines);

    QList<bool> keep(lines.size(), true);
    bool inSection = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (!reading.被并入(n))
            if (const auto header = 节头(lines[n].内容))
                inSection = !是General(节) && 同节(*header, 节);
        if (inSection)
            keep[n] = false;
    }
    // A section removed at the end of the file takes the empty lines before
    // it along (but one that a line before takes in, which is a value's).
    if (!keep.isEmpty() && !keep.last()) {
        qsizetype m = keep.lastIndexOf(true);
        while (m >= 0 && QByteArrayView(lines[m].内容).trimmed().isEmpty() && !reading.被并入(m))
            keep[m--] = false;
    }

    QByteArray out = hasBom ? 字节序标记.toByteArray() : QByteArray();
    for (qsizetype n = 0; n < lines.size(); ++n)
        if (keep[n])
            out += lines[n].内容 + lines[n].行尾;
    return out;
}

void 保存设置(const QList<std::pair<QString, QString>> &键值, const QString &数据夹)
{
    改写设置([&键值](const QByteArray &text) { return 改写设置文本(text, 键值); }, 数据夹);
}

void 改写设置(const std::function<QByteArray(const QByteArray &原文)> &改写, const QString &数据夹)
{
    const QString path = 设置::文件路径(数据夹);
    QByteArray text;
    if (QFileInfo::exists(path)) {
        text = 读取文件(path, 设置文件上限 + 1); // a pipe or a device is refused here
        if (text.size() > 设置文件上限)
            throw morvane::Failure(
                QStringLiteral("无法保存设置：%1 超过 1 MiB，不像设置文件").arg(QDir::toNativeSeparators(path)));
    }
    // It holds the weather key: a file made new is the user's alone.
    原子写入(path, 改写(text), 新文件权限::仅本人);
}

} // namespace 平台
