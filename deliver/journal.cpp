#include "deliver/journal.h"

#include "platform/datafolder.h"
#include "platform/folder_lock.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <optional>

namespace 发送早报 {

namespace {

// Far more than years of entries; anything bigger is not ours.
constexpr qint64 文件上限 = 4 << 20;

const QString 键日期 = QStringLiteral("date");
const QString 键群 = QStringLiteral("channel");
const QString 键摘要 = QStringLiteral("hash");
const QString 键时间 = QStringLiteral("time");
const QString 键结果 = QStringLiteral("result");
const QString 键说明 = QStringLiteral("detail");
const QString 键运行 = QStringLiteral("run");
const QString 键期限 = QStringLiteral("until");
const QString 已发送 = QStringLiteral("ok");
const QString 失败 = QStringLiteral("failed");
const QString 发送中 = QStringLiteral("posting");

// The entries of the file; none when it is missing or not ours. Nothing
// when it cannot be read.
std::optional<QJsonArray> 读出(const QString &文件, QString &问题)
{
    if (!QFileInfo::exists(文件) && !QFileInfo(文件).isSymLink())
        return QJsonArray();
    try {
        const QJsonDocument doc = QJsonDocument::fromJson(平台::读取文件(文件, 文件上限));
        return doc.object().value(QStringLiteral("entries")).toArray();
    } catch (const morvane::Failure &f) {
        问题 = f.message();
        return std::nullopt;
    }
}

bool 写入(const QString &文件, QJsonArray 条目, const QDate &今天, QString &问题)
{
    // Old days go.
    const QDate oldest = 今天.addDays(-发送记录::保留天数);
    for (qsizetype i = 条目.size() - 1; i >= 0; --i) {
        const QDate day = QDate::fromString(条目.at(i).toObject().value(键日期).toString(), Qt::ISODate);
        if (!day.isValid() || day < oldest)
            条目.removeAt(i);
    }
    try {
        平台::原子写入(文件, QJsonDocument(QJsonObject{{QStringLiteral("entries"), 条目}}).toJson());
        return true;
    } catch (const morvane::Failure &f) {
        问题 = f.message();
        return false;
    }
}

} // namespace

发送记录::发送记录(QString 文件)
    : m_文件(文件.isEmpty() ? 默认文件() : std::move(文件)),
      m_运行(QStringLiteral("%1-%2")
                 .arg(QCoreApplication::applicationPid())
                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')))
{
}

QString 发送记录::默认文件()
{
    return 平台::数据文件(QStringLiteral("发送记录.json"));
}

QHash<QString, 发送记录::可否> 发送记录::预定(const QStringList &群名, const QDate &日, bool 再发,
                                              const QDateTime &现在, const QDateTime &期限, const QString &摘要)
{
    QHash<QString, 可否> answer;
    const auto all = [&](可否 v) {
        for (const QString &name : 群名)
            answer.insert(name, v);
        return answer;
    };
    m_问题.clear();
    const 平台::数据夹锁 lock(QFileInfo(m_文件).absolutePath());
    if (!lock.已锁定()) {
        m_问题 = QStringLiteral("发送记录被另一运行占用");
        return all(可否::无法记录);
    }
    std::optional<QJsonArray> entries = 读出(m_文件, m_问题);
    if (!entries)
        return all(可否::无法记录);
    const QString day = 日.toString(Qt::ISODate);
    for (const QString &name : 群名) {
        可否 verdict = 可否::可以;
        for (const QJsonValue &v : std::as_const(*entries)) {
            const QJsonObject e = v.toObject();
            if (e.value(键日期).toString() != day || e.value(键群).toString() != name)
                continue;
            const QString result = e.value(键结果).toString();
            if (result == 已发送 && !再发)
                verdict = 可否::已发过;
            else if (result == 发送中 && verdict == 可否::可以
                     && QDateTime::fromString(e.value(键期限).toString(), Qt::ISODate) > 现在)
                verdict = 可否::正在发送;
        }
        answer.insert(name, verdict);
        if (verdict == 可否::可以)
            entries->append(QJsonObject{{键日期, day},
                                        {键群, name},
                                        {键摘要, 摘要},
                                        {键时间, 现在.toString(Qt::ISODateWithMs)},
                                        {键结果, 发送中},
                                        {键运行, m_运行},
                                        {键期限, 期限.toString(Qt::ISODateWithMs)}});
    }
    if (!answer.values().contains(可否::可以))
        return answer; // nothing to mark
    if (!写入(m_文件, *entries, 日, m_问题))
        return all(可否::无法记录);
    return answer;
}

bool 发送记录::记下(const QString &群名, const QDate &日, bool 成功, const QString &说明, const QDateTime &现在)
{
    return 记下(QList<结果项>{{群名, 成功, 说明}}, 日, 现在);
}

bool 发送记录::记下(const QList<结果项> &结果, const QDate &日, const QDateTime &现在)
{
    m_问题.clear();
    if (结果.isEmpty())
        return true;
    const 平台::数据夹锁 lock(QFileInfo(m_文件).absolutePath());
    if (!lock.已锁定()) {
        m_问题 = QStringLiteral("发送记录被另一运行占用");
        return false;
    }
    std::optional<QJsonArray> entries = 读出(m_文件, m_问题);
    if (!entries)
        return false;
    const QString day = 日.toString(Qt::ISODate);
    for (const 结果项 &r : 结果) {
        QString hash;
        for (qsizetype i = entries->size() - 1; i >= 0; --i) {
            const QJsonObject e = entries->at(i).toObject();
            if (e.value(键运行).toString() == m_运行 && e.value(键群).toString() == r.群名
                && e.value(键日期).toString() == day && e.value(键结果).toString() == 发送中) {
                hash = e.value(键摘要).toString();
                entries->removeAt(i);
            }
        }
        QJsonObject entry{{键日期, day},
                          {键群, r.群名},
                          {键摘要, hash},
                          {键时间, 现在.toString(Qt::ISODateWithMs)},
                          {键结果, r.成功 ? 已发送 : 失败}};
        if (!r.说明.isEmpty())
            entry.insert(键说明, r.说明);
        entries->append(entry);
    }
    return 写入(m_文件, *entries, 日, m_问题);
}

QString 消息摘要(const QByteArray &消息)
{
    return QString::fromLatin1(QCryptographicHash::hash(消息, QCryptographicHash::Sha256).toHex());
}

} // namespace 发送早报
