#include "protocol/hex_text.h"

#include <QTest>

class TestHexText : public QObject {
    Q_OBJECT

private slots:
    void hexByteDigits_data();
    void hexByteDigits();
    void requestText_data();
    void requestText();
    void replyText_data();
    void replyText();
};

void TestHexText::hexByteDigits_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << 0 << "00";
    QTest::newRow("9") << 9 << "09";
    QTest::newRow("10") << 10 << "0A";
    QTest::newRow("171") << 171 << "AB";
    QTest::newRow("255") << 255 << "FF";
}

void TestHexText::hexByteDigits()
{
    QFETCH(int, byte);
    QFETCH(QString, expected);
    QCOMPARE(hexByte(static_cast<quint8>(byte)), expected);
}

void TestHexText::requestText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("01 03 00 00 00 06 C5 C8")
        << QByteArray::fromHex("010300000006C5C8") << "01 03 00 00 00 06 C5 C8 ";
    QTest::newRow("no bytes") << QByteArray() << "";
}

void TestHexText::requestText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString text = requestHexText(bytes);
    QCOMPARE(text, expected);
    QCOMPARE(text.size(), 3 * bytes.size());
}

void TestHexText::replyText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("01 0A FF") << QByteArray::fromHex("010AFF") << " 01 0A FF";
    QTest::newRow("no bytes") << QByteArray() << "";
}

void TestHexText::replyText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(replyHexText(bytes), expected);
}

QTEST_APPLESS_MAIN(TestHexText)
#include "tst_hex_text.moc"
