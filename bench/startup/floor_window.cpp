// The floor of the start-up benchmark: what a window of today's headlines
// cannot do without, written plainly. One HTTPS GET of the news page (the
// certificate checked against the settings' ca_file), and a window of the
// main window's size and title with 67 labels of Chinese text, ten of them
// the page's headlines, in the font the main window picks. The request runs
// on a thread while the window is built; the window is shown once the
// headlines are in.
//
//   bench_floor_window SETTINGS_INI      (news_host and ca_file are read there)

#include "window/startup_probe.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

// The main window's choice (窗口样式::标准字体), made the same way: the first
// CJK family installed under one of its names, after DejaVu Sans where that
// family draws no symbols; 9 pt.
QFont 标准字体()
{
    const QStringList installed = QFontDatabase::families();
    const auto has = [&](const QString &family) { return installed.contains(family, Qt::CaseInsensitive); };
    const struct
    {
        QStringList 名称;
        bool 符号空白;
    } candidates[] = {
        {{QStringLiteral("SimSun"), QStringLiteral("宋体")}, false},
        {{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("文泉驿微米黑"), QStringLiteral("文泉驛微米黑")}, true},
        {{QStringLiteral("Noto Sans CJK SC")}, false},
        {{QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑")}, false},
    };
    const QString latin = QStringLiteral("DejaVu Sans");
    QStringList families;
    for (const auto &candidate : candidates) {
        for (const QString &name : candidate.名称) {
            if (families.isEmpty() && has(name))
                families = candidate.符号空白 && has(latin) ? QStringList{latin, name} : QStringList{name};
        }
    }
    QFont font;
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPointSize(9);
    return font;
}

// The first ten "title" values of the page.
QStringList 标题(const QString &page)
{
    QStringList titles;
    const QString key = QStringLiteral("\"title\":\"");
    qsizetype at = 0;
    while (titles.size() < 10 && (at = page.indexOf(key, at)) >= 0) {
        at += key.size();
        const qsizetype end = page.indexOf(QLatin1Char('"'), at);
        if (end < 0)
            break;
        titles << page.mid(at, end - at);
        at = end;
    }
    return titles;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_floor_window SETTINGS_INI\n");
        return 64;
    }
    const QSettings ini(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);

    // The request runs on a thread of its own (loading TLS, the handshake, the
    // answer) while this one loads the fonts and builds the window.
    const QUrl url(QStringLiteral("https://%1/touch/reconstruct/article/list/BBM54PGAwangning/0-10.html")
                       .arg(ini.value(QStringLiteral("news_host")).toString()));
    const QString caFile = ini.value(QStringLiteral("ca_file")).toString();
    QByteArray page;
    QString failure;
    std::unique_ptr<QThread> fetch(QThread::create([&] {
        QNetworkRequest request(url);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls.addCaCertificates(QSslCertificate::fromPath(caFile));
        request.setSslConfiguration(tls);
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (reply->error() == QNetworkReply::NoError)
            page = reply->readAll();
        else
            failure = reply->errorString();
    }));
    fetch->start();

    QApplication::setFont(标准字体());
    QWidget window;
    window.setFixedSize(822, 498);
    window.setWindowTitle(QStringLiteral("Morvane"));
    安装启动探针(window);
    // Ten headlines on the left, 57 captions and values on the right.
    QList<QLabel *> headlines;
    for (int i = 0; i < 10; ++i) {
        auto *label = new QLabel(QStringLiteral("新闻标题加载中"), &window);
        label->setGeometry(12, 12 + i * 24, 400, 20);
        headlines << label;
    }
    for (int i = 0; i < 57; ++i) {
        auto *label = new QLabel(QStringLiteral("天气指数第%1项：适宜").arg(i + 1), &window);
        label->setGeometry(424 + (i % 3) * 130, 12 + (i / 3) * 24, 126, 20);
    }

    fetch->wait();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "bench_floor_window: %s\n", qPrintable(failure));
        return 1;
    }
    const QStringList titles = 标题(QString::fromUtf8(page));
    for (qsizetype i = 0; i < titles.size(); ++i)
        headlines[i]->setText(titles[i]);
    window.show();
    启动完成();
    return app.exec();
}
