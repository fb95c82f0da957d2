#pragma once

// 测试::来源服务器 — our local HTTPS sources server (tools/sourceserver) for a
// test, started as a separate process on free ports of 127.0.0.1. It serves
// the files of a folder by URL path (percent-encoded UTF-8 paths are decoded
// to file names; the query is recorded, not used) with a certificate for
// 127.0.0.1 signed by the build's test CA.
//
//     测试::来源服务器 server;                 // serves <build>/demo: data/demo and /dorn/*.mdb
//     QVERIFY2(server.已启动(), qPrintable(server.错误()));
//     server.写入设置();                       // news/weather/files host + ca_file in 设置.ini
//     测试::写入设置项("timeout_s", 1);
//     ... run the code under test ...
//     QCOMPARE(server.次数(u"/dorn/名言警句.mdb"_s), 1);
//     QVERIFY(server.最后查询(u"/jisuapi/weather"_s).contains("citycode=101"));
//     server.设置行为(path, 测试::来源服务器::行为::停顿);  // or 中途断开, 状态码 (with a code), ...
//     server.设置证书(测试::来源服务器::证书::不匹配);
//     server.设置垃圾应答(path, 10 << 20);     // 200 with 10 MiB of junk
//     server.设置涓流(path, 500);              // one byte every 500 ms
//     server.设置延迟(path, 50);               // the usual answer 50 ms later
//     server.设置gzip炸弹(path, 1 << 30);      // gzip that inflates to 1 GiB
//
// Paths are given decoded ("/dorn/名言警句.mdb"). Settings are written into
// the test's own data folder, so write them again after 清空数据文件夹().
// The server ends with the object, and also when the test program dies.

#include <QProcess>
#include <QString>
#include <QVariant>

namespace 测试 {

class 来源服务器
{
public:
    enum class 行为 { 正常, 停顿, 中途断开, 状态码, 无尽, gzip压缩, deflate压缩, 截断gzip, 损坏gzip };
    enum class 证书 { 匹配, 不匹配 };

    // Starts the server for 根目录 (default: the build's demo folder, data/demo
    // with the two databases under /dorn/)
    // and waits until it listens.
    explicit 来源服务器(const QString &根目录 = QString());
    ~来源服务器();
    来源服务器(const 来源服务器 &) = delete;
    来源服务器 &operator=(const 来源服务器 &) = delete;

    bool 已启动() const { return m_端口 != 0; }
    QString 错误() const { return m_错误; } // why it did not start

    quint16 端口() const { return m_端口; }
    QString 主机() const;                    // "127.0.0.1:<port>", as the *_host settings take it
    QString 地址(const QString &路径) const; // "https://127.0.0.1:<port>" + 路径

    // news_host, weather_host and files_host point here, ca_file at the test
    // CA; other keys of 设置.ini stay as they are.
    void 写入设置() const;

    // Requests for a path so far, and the query of the last one (as sent,
    // percent-encoded, without '?'; empty when it had none).
    int 次数(const QString &路径) const;
    QString 最后查询(const QString &路径) const;

    // How the server answers a path from now on: 停顿 never answers, 中途断开
    // sends half the body and closes, 状态码 answers with 状态码 (the file
    // as body when there is one), 无尽 sends the file again and again in
    // chunks without end, gzip压缩 / deflate压缩 send it encoded so,
    // 截断gzip sends the first half of its gzip encoding with a
    // Content-Length that says so, 损坏gzip its gzip encoding with a few
    // bytes in the middle damaged, 正常 serves the file or 404.
    void 设置行为(const QString &路径, 行为 模式, int 状态码 = 0);
    // From now on the path's file is sent one byte every 间隔毫秒.
    void 设置涓流(const QString &路径, int 间隔毫秒);
    // From now on the path gets its usual answer 毫秒 after the request.
    void 设置延迟(const QString &路径, int 毫秒);
    // From now on the path is answered with 200 and a gzip stream (chunked)
    // that inflates to 字节数 zero bytes; only what the client reads is made.
    void 设置gzip炸弹(const QString &路径, qint64 字节数);
    // From now on the path is answered with 200 and 字节数 bytes of junk
    // (random-looking, the same bytes for the same size; at most 256 MiB).
    void 设置垃圾应答(const QString &路径, qint64 字节数);
    // From now on the path's file is sent with this Content-Type (e.g.
    // "text/xml; charset=GBK") instead of its suffix's: .html, .json and .txt
    // are UTF-8, .xml is text/xml, .rss, .atom and .rdf their own types, all
    // three without a charset.
    void 设置内容类型(const QString &路径, const QByteArray &类型);
    // 不匹配: new connections get a certificate for another host name.
    void 设置证书(证书 模式);
    // Forgets counts, queries, behaviours and types; the matching certificate again.
    void 重置();
    void 停止();

    // The test CA (PEM) that signed the server's certificates.
    static QString CA文件();

private:
    QByteArray 控制(const QByteArray &请求) const;

    QProcess m_进程;
    quint16 m_端口 = 0;
    quint16 m_控制端口 = 0;
    QString m_错误;
};

// Sets one key of the test's 设置.ini (e.g. "timeout_s", "report_viewer").
void 写入设置项(const QString &键, const QVariant &值);

} // namespace 测试
