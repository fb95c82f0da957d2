#include "provision.h"

#include "platform/failure.h"
#include "refdb/mdb_guard.h"
#include "sources/host.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <map>
#include <memory>
#include <mutex>

using morvane::Failure;

namespace 数据库准备 {

const 库 城市代码库{QStringLiteral("城市代码.mdb"), QStringLiteral("城市代码表"), {QStringLiteral("城市")}};
const 库 名言库{QStringLiteral("名言警句.mdb"),
                QStringLiteral("名言表"),
                {QStringLiteral("序号"), QStringLiteral("名言")}};

namespace {

// The hidden name a download is checked under is this prefix and six more
// characters.
QString 临时文件前缀(const QString &文件路径)
{
    const QFileInfo target(文件路径);
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.');
}

// A download has its hidden name only from its write to its rename, well
// below this.
constexpr qint64 残留秒数 = 10 * 60;

// A run killed while it wrote a download left that file behind. One
// older than any check can be is nobody's any more.
void 清除残留(const QString &文件路径)
{
    const QFileInfo prefix(临时文件前缀(文件路径));
    const QDir folder = prefix.absoluteDir();
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList found =
        folder.entryInfoList({prefix.fileName() + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : found) {
        if (file.lastModified().secsTo(now) > 残留秒数)
            QFile::remove(file.filePath());
    }
}

// Six letters or digits for the hidden name.
QString 随机后缀()
{
    static const char 字符[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(字符[QRandomGenerator::global()->bounded(int(sizeof 字符 - 1))]);
    return suffix;
}

// Checks the bytes as the database, writes them beside the target and only
// then gives the file its name. The check is by content: reading the file
// under its name later finds the verdict and runs no second check. The file
// is made new as every other file of ours, so the umask sets its
// permissions (QTemporaryFile makes it readable by its owner alone).
void 检查后放置(const QString &文件路径, const 库 &数据库, const QByteArray &字节, const QString &来源数据夹)
{
    const QFileInfo target(文件路径);
    数据库检查::确认内容可读(字节, target.fileName(), 数据库.表, 数据库.列, 来源数据夹);
    const Failure cannot(QStringLiteral("无法保存 %1").arg(target.fileName()));
    QFile temp;
    bool ours = false; // a file of this name that this call made
    const auto cleanUp = qScopeGuard([&] {
        if (ours)
            temp.remove();
    });
    for (int tries = 0; !ours && tries < 16; ++tries) {
        temp.setFileName(临时文件前缀(文件路径) + 随机后缀());
        ours = temp.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (!ours || temp.write(字节) != 字节.size() || !temp.flush())
        throw cannot;
    temp.close();
    if (!temp.rename(文件路径)) // never over a file that came meanwhile
        throw cannot;
    ours = false;
}

// The sources of an action run at once and may want the same file: one
// fetches and checks it while the others wait, then find it there.
std::mutex &放置锁(const QString &文件路径)
{
    static std::mutex guard; // of the map
    static std::map<QString, std::unique_ptr<std::mutex>> locks;
    const std::lock_guard lock(guard);
    std::unique_ptr<std::mutex> &one = locks[文件路径];
    if (!one)
        one = std::make_unique<std::mutex>();
    return *one;
}

QByteArray 内置副本(const 库 &数据库)
{
    QFile file(QStringLiteral(":/data/") + 数据库.文件名);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("程序缺少内置的 %1").arg(数据库.文件名));
    return file.readAll();
}

} // namespace

QUrl 下载地址(const 库 &数据库, const QString &files_host)
{
    if (files_host.isEmpty())
        return {};
    // The same rule as for the news and weather hosts: host[:port] only.
    return 页面获取::主机地址(files_host, QStringLiteral("/dorn/") + 数据库.文件名);
}

QString 准备数据库(const QString &文件路径, const 库 &数据库, const 下载来源 &来源)
{
    try {
        QDir().mkpath(QFileInfo(文件路径).absolutePath());
        清除残留(文件路径);
        if (QFileInfo::exists(文件路径))
            return {};
        const std::lock_guard lock(放置锁(文件路径));
        if (QFileInfo::exists(文件路径))
            return {};
        if (来源.files_host.isEmpty()) {
            检查后放置(文件路径, 数据库, 内置副本(数据库), 来源.数据夹);
            return {};
        }
        const QUrl url = 下载地址(数据库, 来源.files_host);
        if (url.isEmpty())
            return QStringLiteral("数据库下载地址无效，请检查 files_host");
        if (!来源.获取)
            return QStringLiteral("数据库下载失败：没有网络");
        const 页面获取::应答 answer = 来源.获取({url, QStringLiteral("数据库下载"), 来源.上限});
        if (answer.状态码 != 200)
            return QStringLiteral("数据库下载失败：服务器回答 %1").arg(answer.状态码);
        检查后放置(文件路径, 数据库, answer.正文, 来源.数据夹);
        return {};
    } catch (const Failure &failure) {
        return failure.message();
    }
}

} // namespace 数据库准备
