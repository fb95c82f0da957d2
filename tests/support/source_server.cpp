#include "source_server.h"

#include "platform/settings.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpSocket>
#include <QUrl>

namespace 测试 {

namespace {
constexpr int 等待毫秒 = 10000;

QByteArray 路径参数(const QString &路径)
{
    return "path=" + QUrl::toPercentEncoding(路径);
}
} // namespace

来源服务器::来源服务器(const QString &根目录)
{
    const QString root = 根目录.isEmpty() ? 构建文件(QStringLiteral("demo")) : 根目录;
    m_进程.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_进程.start(QStringLiteral(MORVANE_SOURCESERVER),
                 {QStringLiteral("--root"), root, QStringLiteral("--certs"), QStringLiteral(MORVANE_TESTCA_DIR),
                  QStringLiteral("--exit-with-stdin")});
    if (!m_进程.waitForStarted(等待毫秒)) {
        m_错误 = QStringLiteral("sources server did not start: ") + m_进程.errorString();
        return;
    }
    while (!m_进程.canReadLine()) {
        if (!m_进程.waitForReadyRead(等待毫秒)) {
            m_错误 = QStringLiteral("sources server did not report its ports");
            停止();
            return;
        }
    }
    const QString line = QString::fromUtf8(m_进程.readLine()).trimmed();
    static const QRegularExpression ready(QStringLiteral("^ready https=(\\d+) control=(\\d+)$"));
    const auto match = ready.match(line);
    if (!match.hasMatch()) {
        m_错误 = QStringLiteral("unexpected first line from the sources server: ") + line;
        停止();
        return;
    }
    m_端口 = quint16(match.captured(1).toUInt());
    m_控制端口 = quint16(match.captured(2).toUInt());
}

来源服务器::~来源服务器()
{
    停止();
}

void 来源服务器::停止()
{
    if (m_进程.state() != QProcess::NotRunning) {
        m_进程.closeWriteChannel(); // the server quits when its stdin closes
        if (!m_进程.waitForFinished(3000)) {
            m_进程.kill();
            m_进程.waitForFinished(3000);
        }
    }
    m_端口 = 0;
    m_控制端口 = 0;
}

QString 来源服务器::主机() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_端口);
}

QString 来源服务器::地址(const QString &路径) const
{
    return QStringLiteral("https://") + 主机() + 路径;
}

QString 来源服务器::CA文件()
{
    return QStringLiteral(MORVANE_TESTCA_DIR "/ca.pem");
}

void 来源服务器::写入设置() const
{
    写入设置项(QStringLiteral("news_host"), 主机());
    写入设置项(QStringLiteral("weather_host"), 主机());
    写入设置项(QStringLiteral("files_host"), 主机());
    写入设置项(QStringLiteral("ca_file"), CA文件());
}

void 写入设置项(const QString &键, const QVariant &值)
{
    const QString file = 平台::设置::文件路径();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue(键, 值);
    ini.sync();
    if (ini.status() != QSettings::NoError)
        qFatal("cannot write the test settings");
}

QByteArray 来源服务器::控制(const QByteArray &请求) const
{
    if (m_控制端口 == 0)
        qFatal("sources server is not running");
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_控制端口);
    if (!socket.waitForConnected(等待毫秒))
        qFatal("cannot reach the sources server's control port");
    socket.write("GET " + 请求 + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(等待毫秒))
        answer += socket.readAll();
    answer += socket.readAll();
    const qsizetype bodyAt = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/1.1 200 ") || bodyAt < 0)
        qFatal("sources server control request %s failed: %s", 请求.constData(), answer.constData());
    return answer.mid(bodyAt + 4);
}

int 来源服务器::次数(const QString &路径) const
{
    return 控制("/count?" + 路径参数(路径)).toInt();
}

QString 来源服务器::最后查询(const QString &路径) const
{
    return QString::fromUtf8(控制("/query?" + 路径参数(路径)));
}

void 来源服务器::设置行为(const QString &路径, 行为 模式, int 状态码)
{
    QByteArray mode;
    switch (模式) {
    case 行为::正常:
        mode = "mode=normal";
        break;
    case 行为::停顿:
        mode = "mode=stall";
        break;
    case 行为::中途断开:
        mode = "mode=close";
        break;
    case 行为::状态码:
        mode = "mode=status&code=" + QByteArray::number(状态码);
        break;
    case 行为::无尽:
        mode = "mode=endless";
        break;
    case 行为::gzip压缩:
        mode = "mode=gzip";
        break;
    case 行为::deflate压缩:
        mode = "mode=deflate";
        break;
    case 行为::截断gzip:
        mode = "mode=gzipcut";
        break;
    case 行为::损坏gzip:
        mode = "mode=gzipcorrupt";
        break;
    }
    控制("/behaviour?" + 路径参数(路径) + '&' + mode);
}

void 来源服务器::设置涓流(const QString &路径, int 间隔毫秒)
{
    控制("/behaviour?" + 路径参数(路径) + "&mode=trickle&interval=" + QByteArray::number(间隔毫秒));
}

void 来源服务器::设置延迟(const QString &路径, int 毫秒)
{
    控制("/behaviour?" + 路径参数(路径) + "&mode=delay&ms=" + QByteArray::number(毫秒));
}

void 来源服务器::设置gzip炸弹(const QString &路径, qint64 字节数)
{
    控制("/behaviour?" + 路径参数(路径) + "&mode=gzipbomb&size=" + QByteArray::number(字节数));
}

void 来源服务器::设置垃圾应答(const QString &路径, qint64 字节数)
{
    控制("/behaviour?" + 路径参数(路径) + "&mode=junk&size=" + QByteArray::number(字节数));
}

void 来源服务器::设置内容类型(const QString &路径, const QByteArray &类型)
{
    控制("/type?" + 路径参数(路径) + "&type=" + QUrl::toPercentEncoding(QString::fromUtf8(类型)));
}

void 来源服务器::设置证书(证书 模式)
{
    控制(模式 == 证书::匹配 ? "/certificate?mode=matching" : "/certificate?mode=other");
}

void 来源服务器::重置()
{
    控制("/reset");
}

} // namespace 测试
