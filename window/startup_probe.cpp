#include "window/startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace {

bool g_painted = qEnvironmentVariableIsEmpty("MORVANE_SHOWN_STAMP"); // nothing to wait for
bool g_started = false;

void 若完成则结束()
{
    // Queued: quitting ends every running event loop, also one that a
    // request of the start may be waiting in.
    if (g_painted && g_started && qEnvironmentVariable("MORVANE_QUIT_WHEN_IDLE") == QLatin1String("1"))
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

class 首次绘制 : public QObject
{
public:
    首次绘制(QString file, QObject *parent) : QObject(parent), m_file(std::move(file)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !g_painted) {
            g_painted = true;
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            QFile out(m_file);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(QByteArray::number(qint64(std::chrono::nanoseconds(now).count())));
            若完成则结束();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_file;
};

} // namespace

void 安装启动探针(QWidget &窗口)
{
    const QString stamp = qEnvironmentVariable("MORVANE_SHOWN_STAMP");
    if (!stamp.isEmpty())
        窗口.installEventFilter(new 首次绘制(stamp, &窗口));
}

void 启动完成()
{
    g_started = true;
    若完成则结束();
}
