#include "sources/decode.h"
#include "testenv.h"

class DecodeTest : public QObject
{
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
};

void DecodeTest::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii: n bytes give n characters") << QByteArray("hello, world 123") << QStringLiteral("hello, world 123");
    QTest::newRow("chinese: three bytes give one unit") << QByteArray("\xE6\x96\xB0\xE9\x97\xBB") << QStringLiteral("新闻");
    QTest::newRow("above U+FFFF: a surrogate pair")
        << QByteArray("a\xF0\x9F\x98\x80z") << QStringLiteral("a\U0001F600z");
    QTest::newRow("byte-order mark stays as U+FEFF")
        << QByteArray("\xEF\xBB\xBF" "ab") << QStringLiteral("\uFEFFab");
    QTest::newRow("NUL stays and the text goes on") << QByteArray("a\0b\0", 4) << QString::fromUtf16(u"a\0b\0", 4);
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("invalid byte becomes U+FFFD") << QByteArray("a\xFFz") << QStringLiteral("a\uFFFDz");
    QTest::newRow("sequence cut short at the end")
        << QByteArray("ab\xE6\x96") << QStringLiteral("ab\uFFFD\uFFFD");
}

void DecodeTest::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString decoded = 格式转换::字节转字符串(bytes);
    QCOMPARE(decoded.size(), text.size());
    QCOMPARE(decoded, text);
}

MORVANE_TEST_GUILESS_MAIN(DecodeTest)
#include "tst_decode.moc"
