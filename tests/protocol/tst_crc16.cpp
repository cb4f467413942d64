#include "protocol/crc16.h"

#include <QByteArray>
#include <QTest>

#include <span>

namespace {

std::uint16_t crcOf(const QByteArray& bytes)
{
    return crc16Modbus(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()),
        static_cast<std::size_t>(bytes.size())));
}

}  // namespace

class TestCrc16 : public QObject {
    Q_OBJECT

private slots:
    void crc_data();
    void crc();
};

void TestCrc16::crc_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");

    QTest::newRow("check value over \"123456789\"") << QByteArray("123456789") << 0x4B37;
    QTest::newRow("no bytes leaves the initial value") << QByteArray() << 0xFFFF;
    // The wire order is low byte first, so C5 C8 on the wire is 0xC8C5.
    QTest::newRow("01 03 00 00 00 06") << QByteArray::fromHex("010300000006") << 0xC8C5;
    QTest::newRow("FA 25 02 00 00 01") << QByteArray::fromHex("FA2502000001") << 0xFE99;
    QTest::newRow("01 06 0A 09 0F A0") << QByteArray::fromHex("01060A090FA0") << 0x985F;
}

void TestCrc16::crc()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    QCOMPARE(crcOf(bytes), static_cast<std::uint16_t>(expected));
}

QTEST_APPLESS_MAIN(TestCrc16)
#include "tst_crc16.moc"
