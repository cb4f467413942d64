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
    void cappedText_data();
    void cappedText();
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

// Rows named by the bytes quoted, with the first and last eight of a longer run.
void TestHexText::cappedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("edgeBytes");
    QTest::addColumn<QString>("expected");

    QByteArray sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen += char(i);
    QByteArray babble(6 * 1024 * 1024, char(0xAA));
    babble.front() = char(0x01);
    babble.back() = char(0x02);

    QTest::newRow("no bytes") << QByteArray() << 8 << "0 bytes";
    QTest::newRow("07") << QByteArray::fromHex("07") << 8 << "1 byte: 07";
    QTest::newRow("07 03 02 00 00 30 44") << QByteArray::fromHex("07030200003044") << 8
                                          << "7 bytes: 07 03 02 00 00 30 44";
    QTest::newRow("00 to 0F: twice the edge, whole")
        << sixteen << 8 << "16 bytes: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";
    QTest::newRow("00 to 0F FF: one past, cut")
        << sixteen + char(0xFF) << 8 << "17 bytes: 00 01 02 03 04 05 06 07 … 09 0A 0B 0C 0D 0E 0F FF";
    QTest::newRow("01 AA … AA 02: 6 MiB") << babble << 8
                                          << "6291456 bytes: 01 AA AA AA AA AA AA AA … AA AA AA AA AA AA AA 02";
    QTest::newRow("01 02 03 04 05, edge 2") << QByteArray::fromHex("0102030405") << 2 << "5 bytes: 01 02 … 04 05";
}

void TestHexText::cappedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, edgeBytes);
    QFETCH(QString, expected);
    QCOMPARE(cappedHexText(bytes, edgeBytes), expected);
}

QTEST_APPLESS_MAIN(TestHexText)
#include "tst_hex_text.moc"
