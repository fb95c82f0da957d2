#include "sources/decode.h"
#include "testenv.h"

class DecodeTest : public QObject
{
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
    void bigBodyInPieces_data();
    void bigBodyInPieces();
};

void DecodeTest::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii: n bytes give n characters")
        << QByteArray("hello, world 123") << QStringLiteral("hello, world 123");
    QTest::newRow("chinese: three bytes give one unit")
        << QByteArray("\xE6\x96\xB0\xE9\x97\xBB") << QStringLiteral("新闻");
    QTest::newRow("above U+FFFF: a surrogate pair")
        << QByteArray("a\xF0\x9F\x98\x80z") << QStringLiteral("a\U0001F600z");
    QTest::newRow("byte-order mark stays as U+FEFF") << QByteArray("\xEF\xBB\xBF"
                                                                   "ab")
                                                     << QStringLiteral("\uFEFFab");
    QTest::newRow("NUL stays and the text goes on") << QByteArray("a\0b\0", 4) << QString::fromUtf16(u"a\0b\0", 4);
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("invalid byte becomes U+FFFD") << QByteArray("a\xFFz") << QStringLiteral("a\uFFFDz");
    QTest::newRow("sequence cut short at the end") << QByteArray("ab\xE6\x96") << QStringLiteral("ab\uFFFD\uFFFD");
}

void DecodeTest::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString decoded = 格式转换::字节转字符串(bytes);
    QCOMPARE(decoded.size(), text.size());
    QCOMPARE(decoded, text);
}

// A body that is no longer needed is decoded from its end in pieces; the
// text must be the one the whole body gives, wherever the pieces are cut.
void DecodeTest::bigBodyInPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Several pieces' worth of each: a piece is at most 256 KiB.
    constexpr int size = 3 << 20;
    const auto repeated = [](const QByteArray &unit) {
        QByteArray bytes;
        while (bytes.size() < size)
            bytes += unit;
        return bytes;
    };
    QTest::newRow("page text: ASCII and Chinese")
        << repeated(QStringLiteral("{\"title\":\"新闻标题\",\"url\":\"https://n.example/a.html\"},\n").toUtf8());
    QTest::newRow("byte-order mark at the start") << QByteArray("\xEF\xBB\xBF") + repeated("ab\xE6\x96\xB0");
    QTest::newRow("broken sequences before every ASCII byte") << repeated(QByteArray("\xE6\x96"
                                                                                     "a"
                                                                                     "\xF0\x9F\x98"
                                                                                     "b"
                                                                                     "\xC3"
                                                                                     "c"
                                                                                     "\x80\xBF"
                                                                                     "d"));
    QTest::newRow("above U+FFFF, and a sequence cut short at the end")
        << repeated("x\xF0\x9F\x98\x80") + QByteArray("\xF0\x9F");
    QTest::newRow("no ASCII at all: one piece") << repeated("\xE6\x96\xB0\xE9\x97\xBB");
    QByteArray noise(size, Qt::Uninitialized);
    quint32 x = 12345;
    for (char &c : noise) {
        x = x * 1103515245 + 12345;
        c = char(x >> 23); // about half of the bytes ASCII
    }
    QTest::newRow("random bytes") << noise;
}

void DecodeTest::bigBodyInPieces()
{
    QFETCH(QByteArray, bytes);
    const QString whole = 格式转换::字节转字符串(bytes);
    QByteArray given = bytes;
    given.detach();
    const QString pieces = 格式转换::字节转字符串(std::move(given));
    QCOMPARE(pieces.size(), whole.size());
    QVERIFY(pieces == whole);
}

MORVANE_TEST_GUILESS_MAIN(DecodeTest)
#include "tst_decode.moc"
