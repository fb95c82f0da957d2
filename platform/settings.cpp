#include "settings.h"

#include "datafolder.h"
#include "native.h"
#include "textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <optional>

namespace 平台 {

QString 设置::文件路径(const QString &数据夹)
{
    return 数据文件(QStringLiteral("设置.ini"), 数据夹);
}

namespace {

// A whole number of days, 0 or more; anything else gives the default.
int 保留天数(const QString &文字)
{
    bool ok = false;
    const int days = 文字.toInt(&ok);
    return ok && days >= 0 ? days : 默认保留天数;
}

} // namespace

设置 设置::从值(const std::function<QString(const QString &键)> &值)
{
    设置 s;
    auto text = [&](const char *key, const QString &fallback = {}) {
        const QString value = 值(QLatin1String(key)).trimmed();
        return value.isEmpty() ? fallback : value;
    };
    s.news_host = text("news_host");
    s.weather_host = text("weather_host");
    s.files_host = text("files_host");
    s.weather_appkey = text("weather_appkey", QString::fromLatin1(默认天气密钥));
    s.ca_file = text("ca_file");
    s.report_viewer = text("report_viewer", 本机::默认查看器());
    bool ok = false;
    const int timeout = text("timeout_s").toInt(&ok);
    s.timeout_s = ok && timeout > 0 ? timeout : 默认超时秒数;
    s.cache_days = 保留天数(text("cache_days"));
    return s;
}

设置 设置::读取(const QString &数据夹)
{
    // QSettings would wait for ever on a pipe and read a device to its end.
    const QString path = 文件路径(数据夹);
    if (是特殊文件(path)) {
        设置 s = 从值([](const QString &) { return QString(); });
        s.问题 = QStringLiteral("设置.ini 不是普通文件，使用默认设置");
        return s;
    }
    const QSettings ini(path, QSettings::IniFormat);
    return 从值([&ini](const QString &key) { return ini.value(key).toString(); });
}

} // namespace 平台

namespace 平台 {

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

struct INI行
{
    QByteArray 内容;
    QByteArray 行尾; // as the file has it: "\n", "\r\n", "\r", or none on the last line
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
        lines.append({文本.sliced(start, end - start).toByteArray(), 文本.sliced(end, i + 1 - end).toByteArray()});
        start = i + 1;
    }
    if (start < 文本.size())
        lines.append({文本.sliced(start).toByteArray(), {}});
    return lines;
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
            values.insert(key, ini.value(key).toString().trimmed());
    }
    return values;
}

QByteArray 改写设置文本(const QByteArray &原文, const QList<std::pair<QString, QString>> &键值)
{
    static constexpr QByteArrayView bom = "\xEF\xBB\xBF";
    const bool hasBom = 原文.startsWith(bom);
    QList<INI行> lines = 分行(QByteArrayView(原文).sliced(hasBom ? bom.size() : 0));

    const auto index = [&](QByteArrayView key) -> qsizetype {
        const QString name = QString::fromUtf8(key.trimmed());
        for (qsizetype k = 0; k < 键值.size(); ++k)
            if (name.compare(键值[k].first, 键大小写) == 0)
                return k;
        return -1;
    };
    QList<bool> written(键值.size(), false);
    bool inGeneral = true;   // the lines before any section are [General]'s
    qsizetype insertAt = -1; // after the last key of [General], or its header
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray &line = lines[n].内容;
        const QByteArrayView text = QByteArrayView(line).trimmed();
        if (text.startsWith('[')) {
            const qsizetype close = text.indexOf(']');
            const QByteArrayView name = text.sliced(1, (close < 0 ? text.size() : close) - 1).trimmed();
            inGeneral = QString::fromUtf8(name).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
            if (inGeneral)
                insertAt = n;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inGeneral || text.isEmpty() || text.startsWith(';') || equals < 0)
            continue;
        insertAt = n;
        const qsizetype k = index(QByteArrayView(line).first(equals));
        if (k < 0)
            continue;
        // The key and the blanks around '=' stay, and so does a comment after the value.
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
        if (insertAt < 0) {
            added.prepend({"[General]", lineEnd});
            if (!lines.isEmpty() && !QByteArrayView(lines.last().内容).trimmed().isEmpty())
                added.prepend({QByteArray(), lineEnd});
            insertAt = lines.size() - 1;
        }
        if (insertAt >= 0 && lines[insertAt].行尾.isEmpty())
            lines[insertAt].行尾 = lineEnd;
        for (qsizetype k = 0; k < added.size(); ++k)
            lines.insert(insertAt + 1 + k, added[k]);
    }

    QByteArray out = hasBom ? bom.toByteArray() : QByteArray();
    for (const INI行 &line : std::as_const(lines))
        out += line.内容 + line.行尾;
    return out;
}

void 保存设置(const QList<std::pair<QString, QString>> &键值, const QString &数据夹)
{
    const QString path = 设置::文件路径(数据夹);
    QByteArray text;
    if (QFileInfo::exists(path)) {
        text = 读取文件(path, 设置文件上限 + 1); // a pipe or a device is refused here
        if (text.size() > 设置文件上限)
            throw morvane::Failure(
                QStringLiteral("无法保存设置：%1 超过 1 MiB，不像设置文件").arg(QDir::toNativeSeparators(path)));
    }
    原子写入(path, 改写设置文本(text, 键值));
}

} // namespace 平台
