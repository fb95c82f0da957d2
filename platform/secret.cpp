#include "platform/secret.h"

#include <QMutex>
#include <QUrl>

#include <algorithm>

namespace 平台 {

namespace {

struct 已记下
{
    QMutex 锁; // settings are read on the window's worker as well
    QStringList 值;
};

已记下 &记录()
{
    static 已记下 noted;
    return noted;
}

} // namespace

void 记下机密(const QStringList &机密)
{
    已记下 &noted = 记录();
    const QMutexLocker lock(&noted.锁);
    for (const QString &value : 机密)
        if (!value.isEmpty() && !noted.值.contains(value))
            noted.值.append(value);
}

QString 隐去机密(const QString &文字, const QStringList &机密)
{
    QStringList secrets = 机密;
    {
        已记下 &noted = 记录();
        const QMutexLocker lock(&noted.锁);
        secrets += noted.值;
    }
    for (qsizetype i = 0, n = secrets.size(); i < n; ++i) {
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secrets[i]));
        if (encoded != secrets[i])
            secrets.append(encoded);
    }
    std::stable_sort(secrets.begin(), secrets.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString text = 文字;
    for (const QString &secret : std::as_const(secrets))
        if (!secret.isEmpty())
            text.replace(secret, QString::fromUtf16(机密替身));
    return text;
}

} // namespace 平台
