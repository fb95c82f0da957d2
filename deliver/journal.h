#pragma once

// The posting journal, 发送记录.json in the data folder: for each posting
// to a channel its day, the channel, a hash of the message, the time and
// the result. A channel that got a day's report gets no second one that
// day unless asked again; a channel being posted to by another run is left
// to it. Every read-change-write of the file holds the data folder's lock
// and writes the file whole in one step.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace 发送早报 {

class 发送记录
{
public:
    // How long an entry is kept.
    static constexpr int 保留天数 = 40;

    enum class 可否 {
        可以,     // reserved for this run
        已发过,   // the channel got this day's report
        正在发送, // another run is posting to it
        无法记录, // the journal could not be read or written: nothing is posted
    };

    // The journal of the data folder (or of another file, for tests).
    explicit 发送记录(QString 文件 = {});

    // Under the lock: for each channel, whether this run may post to it on
    // 日 and, if so, an entry "posting" of this run until 期限 (after which
    // a run that died is no longer waited for). 再发: a day's report
    // already posted does not count.
    QHash<QString, 可否> 预定(const QStringList &群名, const QDate &日, bool 再发, const QDateTime &现在,
                              const QDateTime &期限, const QString &摘要);

    // Under the lock: the result of this run's posting to a channel, in
    // place of its entry "posting". 说明 is the result in a few words
    // (already free of secrets); 成功 makes it count as the day's posting.
    bool 记下(const QString &群名, const QDate &日, bool 成功, const QString &说明, const QDateTime &现在);
    // The same for several channels in one write (a disk's flush is
    // what a write costs most).
    struct 结果项
    {
        QString 群名;
        bool 成功 = false;
        QString 说明;
    };
    bool 记下(const QList<结果项> &结果, const QDate &日, const QDateTime &现在);

    // Why the journal could not be used last; empty when it could.
    const QString &问题() const { return m_问题; }

    static QString 默认文件();

private:
    QString m_文件;
    QString m_运行; // this run's mark in its entries
    QString m_问题;
};

// The hash a journal entry keeps of a message (SHA-256, hex).
QString 消息摘要(const QByteArray &消息);

} // namespace 发送早报
