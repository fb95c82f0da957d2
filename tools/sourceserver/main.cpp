// morvane_sourceserver: a small HTTPS file server on 127.0.0.1 that stands in
// for the news channel, the weather service and the file host, for tests and
// for the demo.
//
//   morvane_sourceserver --root <folder> [--port N] [--control-port N]
//                        [--certs <folder>] [--write-settings <设置.ini>]
//                        [--exit-with-stdin]
//
// A path is served as the file of that name under the root; percent-encoded
// UTF-8 in the path is decoded first. A path that names a folder is answered
// by city code instead: the file <folder>/<citycode>.json for the query's
// citycode (letters, digits, '-' and '_' only), so /jisuapi/weather?...&
// citycode=101280606&... gets jisuapi/weather/101280606.json. No such file, no
// citycode or another code: 404 with an empty body. Otherwise the query is
// not used to pick the file.
// Port 0 (the default) picks a free port. When both ports listen it prints
//   ready https=<port> control=<port>
// on one line of stdout. --write-settings puts news_host, weather_host,
// files_host (all 127.0.0.1:<https port>) and ca_file into that settings file.
//
// Control port (plain HTTP GET on 127.0.0.1, answers text/plain):
//   /behaviour?path=P&mode=normal|stall|close     stall: never answer P;
//                                                  close: break off mid-body
//   /behaviour?path=P&mode=status&code=N           answer P with status N (and
//                                                  the file as body, if any)
//   /behaviour?path=P&mode=junk&size=N             answer P with status 200 and
//                                                  N bytes of junk (the same
//                                                  bytes for the same N)
//   /behaviour?path=P&mode=trickle&interval=N      the file, one byte every N ms
//   /behaviour?path=P&mode=endless                 the file again and again,
//                                                  chunked, without end
//   /behaviour?path=P&mode=gzip|deflate            the file gzip- or
//                                                  deflate-encoded (zlib format)
//   /behaviour?path=P&mode=gzipcut                 the first half of the
//                                                  gzip-encoded file, its
//                                                  Content-Length saying so
//   /behaviour?path=P&mode=gzipcorrupt             the gzip-encoded file with a
//                                                  few bytes in its middle
//                                                  inverted
//   /behaviour?path=P&mode=gzipbomb&size=N         a gzip stream (chunked) that
//                                                  inflates to N zero bytes
//   /behaviour?path=P&mode=delay&ms=N              the usual answer for P after
//                                                  N ms (0 to 600000)
//   /type?path=P&type=T                            answer P (when found) with
//                                                  Content-Type T instead of
//                                                  its suffix's (.xml text/xml,
//                                                  .rss, .atom, .rdf their own)
//   /certificate?mode=matching|other               other: present a certificate
//                                                  for another name
//   /count?path=P      how many requests for P     (decimal)
//   /query?path=P      the last query sent with P  (as sent, without '?')
//   /reset             forget counts, queries, behaviours and types;
//                      matching cert
// P is the decoded path, percent-encoded as a query value.

#include "source_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSslCertificate>
#include <QSslKey>
#include <QSocketNotifier>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "morvane_sourceserver: %s\n", qPrintable(message));
    std::exit(1);
}

QSslConfiguration serverTls(const QString &folder, const QString &name)
{
    const QString certPath = folder + QLatin1Char('/') + name + QStringLiteral(".pem");
    const QString keyPath = folder + QLatin1Char('/') + name + QStringLiteral(".key");
    const auto certs = QSslCertificate::fromPath(certPath, QSsl::Pem);
    if (certs.isEmpty())
        fail(QStringLiteral("no certificate in ") + certPath);
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + keyPath);
    const QByteArray pem = keyFile.readAll();
    QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        fail(QStringLiteral("no usable private key in ") + keyPath);

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(certs);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    return tls;
}

quint16 portOption(const QCommandLineParser &parser, const QString &name)
{
    bool ok = false;
    const uint port = parser.value(name).toUInt(&ok);
    if (!ok || port > 65535)
        fail(QStringLiteral("--") + name + QStringLiteral(" must be a port number"));
    return quint16(port);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local HTTPS sources server for tests and the demo"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("root"), QStringLiteral("Folder to serve."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("HTTPS port, 0 for a free one."), QStringLiteral("n"),
                      QStringLiteral("0")});
    parser.addOption({QStringLiteral("control-port"), QStringLiteral("Control port, 0 for a free one."),
                      QStringLiteral("n"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("certs"), QStringLiteral("Folder with server.pem/key and other.pem/key."),
                      QStringLiteral("folder"), QStringLiteral(MORVANE_TESTCA_DIR)});
    parser.addOption({QStringLiteral("write-settings"),
                      QStringLiteral("Point news, weather and files hosts and ca_file of this settings file here."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("exit-with-stdin"), QStringLiteral("Quit when stdin closes.")});
    parser.process(app);

    if (!parser.isSet(QStringLiteral("root")))
        fail(QStringLiteral("--root is required"));
    const QString certs = parser.value(QStringLiteral("certs"));
    SourceServer server(parser.value(QStringLiteral("root")), serverTls(certs, QStringLiteral("server")),
                        serverTls(certs, QStringLiteral("other")));
    const QString error =
        server.listen(portOption(parser, QStringLiteral("port")), portOption(parser, QStringLiteral("control-port")));
    if (!error.isEmpty())
        fail(error);

    if (parser.isSet(QStringLiteral("write-settings"))) {
        const QString host = QStringLiteral("127.0.0.1:%1").arg(server.httpsPort());
        QSettings ini(parser.value(QStringLiteral("write-settings")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("news_host"), host);
        ini.setValue(QStringLiteral("weather_host"), host);
        ini.setValue(QStringLiteral("files_host"), host);
        ini.setValue(QStringLiteral("ca_file"), QDir(certs).absoluteFilePath(QStringLiteral("ca.pem")));
        ini.sync();
        if (ini.status() != QSettings::NoError)
            fail(QStringLiteral("cannot write the settings file"));
    }

#ifdef Q_OS_UNIX
    // A test that dies leaves no server behind: its end of the pipe closes.
    if (parser.isSet(QStringLiteral("exit-with-stdin"))) {
        auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
            char buf[256];
            if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) {
                notifier->setEnabled(false);
                QCoreApplication::quit();
            }
        });
    }
#endif

    std::printf("ready https=%u control=%u\n", unsigned(server.httpsPort()), unsigned(server.controlPort()));
    std::fflush(stdout);
    return app.exec();
}
