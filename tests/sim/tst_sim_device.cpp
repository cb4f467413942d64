/*
 * Drives one VirtualSensor with requests written as hex and checks each reply byte for byte, with
 * an empty result standing for silence. The tables cover reads of registers 0 to 22 by function 3
 * or 4, writes to 0x0A06 through 0x0A15 and to the address register 0x0B00, the address query,
 * Modbus exceptions, and frames the sensor ignores. The other tests chain requests on one sensor:
 * a write followed by a read of the parameter block, an address change followed by a read at the
 * new address, the two forms of the address answer, and a refusal code that is set and then
 * cleared.
 */
#include "sim_test_bytes.h"
#include "virtual_sensor.h"

#include <QTest>

namespace {

// "" stands for silence.
QByteArray replyTo(sim::VirtualSensor& sensor, const QByteArray& requestHex)
{
    // The request is parsed from hex text into bytes, and the reply is turned back into upper-case
    // hex so that rows compare text.
    const std::optional<std::vector<std::uint8_t>> reply = sensor.handleRequest(bytesOf(requestHex.constData()));
    return reply ? hexOf(*reply) : QByteArray();
}

sim::VirtualSensor sensorWithKnownMeasurements()
{
    sim::VirtualSensor sensor;
    // These six values fill the first six registers: 2534 appears as 09 E6, 5000 as 13 88, and so
    // on up to 3599 as 0E 0F.
    sensor.registers().setMeasurements({2534, 5000, 100, 101, 250, 3599});
    return sensor;
}

}  // namespace

class TestSimDevice : public QObject {
    Q_OBJECT

private slots:
    void reply_data();
    void reply();
    void writeThenReadBack_data();
    void writeThenReadBack();
    void addressChange_data();
    void addressChange();
    void addressAnswerForms();
    void refusal_data();
    void refusal();
};

void TestSimDevice::reply_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("expected");

    // Reads.
    QTest::newRow("01 03 00 00 00 06 C5 C8: the six measurements")
        << QByteArray("01 03 00 00 00 06 C5 C8")
        << withCrc("01 03 0C 09 E6 13 88 00 64 00 65 00 FA 0E 0F");
    // Function 4 reads the same registers as function 3; only the function byte of the reply
    // differs.
    QTest::newRow("01 04 00 00 00 01: function 4 reads the same bank")
        << withCrc("01 04 00 00 00 01") << withCrc("01 04 02 09 E6");
    // A seven-register read runs past the six measurements into register 6, which a fresh sensor
    // holds at 27 10 (10000).
    QTest::newRow("01 03 00 00 00 07: seventh register is the first parameter")
        << withCrc("01 03 00 00 00 07") << withCrc("01 03 0E 09 E6 13 88 00 64 00 65 00 FA 0E 0F 27 10");
    // Registers 6 to 22 are 17 registers, so the byte count is 0x22, which is 34.
    QTest::newRow("01 03 00 06 00 11 65 C7: factory parameters and register 22")
        << QByteArray("01 03 00 06 00 11 65 C7")
        << withCrc("01 03 22 27 10 27 10 00 00 0F A0 4E 20 00 00 0B B8 00 00"
                   " 00 00 27 10 00 00 00 00 01 90 07 D0 00 00 0E 10 00 00");
    QTest::newRow("01 03 00 06 00 01 64 0B: one parameter")
        << QByteArray("01 03 00 06 00 01 64 0B") << withCrc("01 03 02 27 10");
    // Register 22 (0x16) is the highest readable register.
    QTest::newRow("01 03 00 16 00 01: last register")
        << withCrc("01 03 00 16 00 01") << withCrc("01 03 02 00 00");

    // Writes answer with the request itself.
    QTest::newRow("01 06 0A 09 0F A0 5F 98: first shown parameter")
        << QByteArray("01 06 0A 09 0F A0 5F 98") << QByteArray("01 06 0A 09 0F A0 5F 98");
    // 0x0A06 and 0x0A15 bound the writable range, and a write is answered with an exact copy of
    // the request.
    QTest::newRow("01 06 0A 06 00 01: lowest write register")
        << withCrc("01 06 0A 06 00 01") << withCrc("01 06 0A 06 00 01");
    QTest::newRow("01 06 0A 15 FF FF: highest write register")
        << withCrc("01 06 0A 15 FF FF") << withCrc("01 06 0A 15 FF FF");
    // The echo of an address change still comes from the old address 1.
    QTest::newRow("01 06 0B 00 00 02 0A 2F: address change from the old address")
        << QByteArray("01 06 0B 00 00 02 0A 2F") << QByteArray("01 06 0B 00 00 02 0A 2F");

    // The address query at 250, whatever the device's address.
    QTest::newRow("FA 25 02 00 00 01 99 FE: address query")
        << QByteArray("FA 25 02 00 00 01 99 FE") << withCrc("FA 25 01 01");

    // Exceptions: illegal function 1, illegal address 2, illegal value 3.
    QTest::newRow("01 10 ...: unknown function") << withCrc("01 10 00 06 00 01") << withCrc("01 90 01");
    // Function 0x25 is taken only at 250; at the sensor's own address it is an illegal function,
    // answered with the function byte OR 0x80, which gives A5.
    QTest::newRow("01 25 ...: address query at the own address")
        << withCrc("01 25 02 00 00 01") << withCrc("01 A5 01");
    // Start 23 (0x17) is one past the highest register.
    QTest::newRow("01 03 00 17 00 01: start past the bank") << withCrc("01 03 00 17 00 01") << withCrc("01 83 02");
    // Start 16 plus 8 registers would reach register 23, so the request is refused even though the
    // start itself is valid.
    QTest::newRow("01 04 00 10 00 08: end past the bank") << withCrc("01 04 00 10 00 08") << withCrc("01 84 02");
    // 0x0A06 is the write number of register 6 and cannot be read.
    QTest::newRow("01 03 0A 06 00 01: write number is not readable")
        << withCrc("01 03 0A 06 00 01") << withCrc("01 83 02");
    // Counts of 0 and 24 are refused with code 3, an illegal value, not code 2.
    QTest::newRow("01 03 00 00 00 00: count 0") << withCrc("01 03 00 00 00 00") << withCrc("01 83 03");
    QTest::newRow("01 03 00 00 00 18: count 24") << withCrc("01 03 00 00 00 18") << withCrc("01 83 03");
    // One extra byte before the CRC makes the request nine bytes long, and it is answered with
    // code 3 rather than ignored.
    QTest::newRow("01 03 00 00 00 06 00: request one byte too long")
        << withCrc("01 03 00 00 00 06 00") << withCrc("01 83 03");
    // 0x0A05 and 0x0A16 lie just outside the writable range 0x0A06 to 0x0A15.
    QTest::newRow("01 06 0A 05 00 01: below the write registers")
        << withCrc("01 06 0A 05 00 01") << withCrc("01 86 02");
    QTest::newRow("01 06 0A 16 00 01: above the write registers")
        << withCrc("01 06 0A 16 00 01") << withCrc("01 86 02");
    // Register 6 can only be written through 0x0A06; its read number is refused.
    QTest::newRow("01 06 00 06 00 01: read number is not writable")
        << withCrc("01 06 00 06 00 01") << withCrc("01 86 02");
    // New addresses run from 1 to 247, so 0 and 248 are refused with code 3.
    QTest::newRow("01 06 0B 00 00 00: address 0") << withCrc("01 06 0B 00 00 00") << withCrc("01 86 03");
    QTest::newRow("01 06 0B 00 00 F8: address 248") << withCrc("01 06 0B 00 00 F8") << withCrc("01 86 03");
    // 257 is 0x0101; its low byte alone would be address 1, so the whole 16-bit value must be
    // checked.
    QTest::newRow("01 06 0B 00 01 01: address 257") << withCrc("01 06 0B 00 01 01") << withCrc("01 86 03");

    // Silence.
    QTest::newRow("01 03 00 00 00 06 C5 C9: bad CRC") << QByteArray("01 03 00 00 00 06 C5 C9") << QByteArray();
    // A sensor at address 1 ignores frames sent to address 2.
    QTest::newRow("02 03 00 00 00 06 C5 FB: another address")
        << QByteArray("02 03 00 00 00 06 C5 FB") << QByteArray();
    // Address 0 gets no reply, not even to a write.
    QTest::newRow("00 06 0A 09 00 01: address 0") << withCrc("00 06 0A 09 00 01") << QByteArray();
    // At 250 only function 0x25 is answered, and any other function is ignored.
    QTest::newRow("FA 03 00 00 00 01: other function at 250") << withCrc("FA 03 00 00 00 01") << QByteArray();
    // withCrc("01") gives three bytes whose CRC checks, yet a frame this short is ignored.
    QTest::newRow("01 7E 80: 3 bytes with good CRC") << withCrc("01") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestSimDevice::reply()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, expected);
    // Each row starts from a fresh sensor with the known measurements, so rows cannot affect each
    // other.
    sim::VirtualSensor sensor = sensorWithKnownMeasurements();
    QCOMPARE(replyTo(sensor, request), expected);
}

void TestSimDevice::writeThenReadBack_data()
{
    QTest::addColumn<QByteArray>("write");
    QTest::addColumn<QByteArray>("parameterBlock");

    // The write to 0x0A06 appears as the first value of the block read from register 6, since a
    // write number is 0x0A00 plus the register.
    QTest::newRow("01 06 0A 06 12 34: register 6")
        << withCrc("01 06 0A 06 12 34")
        << withCrc("01 03 22 12 34 27 10 00 00 0F A0 4E 20 00 00 0B B8 00 00"
                   " 00 00 27 10 00 00 00 00 01 90 07 D0 00 00 0E 10 00 00");
    // 0x0A0D lands in register 13, the eighth value of the block, and FF FE is kept exactly as
    // written.
    QTest::newRow("01 06 0A 0D FF FE: register 13, a negative offset")
        << withCrc("01 06 0A 0D FF FE")
        << withCrc("01 03 22 27 10 27 10 00 00 0F A0 4E 20 00 00 0B B8 FF FE"
                   " 00 00 27 10 00 00 00 00 01 90 07 D0 00 00 0E 10 00 00");
    // 0x0A15 is register 21, the second-to-last value of the block, and it overwrites 0E 10.
    QTest::newRow("01 06 0A 15 00 00: register 21")
        << withCrc("01 06 0A 15 00 00")
        << withCrc("01 03 22 27 10 27 10 00 00 0F A0 4E 20 00 00 0B B8 00 00"
                   " 00 00 27 10 00 00 00 00 01 90 07 D0 00 00 00 00 00 00");
    // 0x0A16 is refused, and the block then reads exactly as on a fresh sensor.
    QTest::newRow("01 06 0A 16 00 05: refused write changes nothing")
        << withCrc("01 06 0A 16 00 05")
        << withCrc("01 03 22 27 10 27 10 00 00 0F A0 4E 20 00 00 0B B8 00 00"
                   " 00 00 27 10 00 00 00 00 01 90 07 D0 00 00 0E 10 00 00");
}

void TestSimDevice::writeThenReadBack()
{
    QFETCH(QByteArray, write);
    QFETCH(QByteArray, parameterBlock);
    sim::VirtualSensor sensor;
    // This only checks that some reply came back; the refused row answers with an exception, which
    // is not empty either.
    QVERIFY(!replyTo(sensor, write).isEmpty());
    QCOMPARE(replyTo(sensor, "01 03 00 06 00 11 65 C7"), parameterBlock);
}

void TestSimDevice::addressChange_data()
{
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QByteArray>("readAtNewAddress");
    QTest::addColumn<QByteArray>("addressReply");

    QTest::newRow("1 to 2") << QByteArray("01 06 0B 00 00 02 0A 2F")
                            << withCrc("02 03 00 06 00 01") << withCrc("FA 25 01 02");
    QTest::newRow("1 to 247") << withCrc("01 06 0B 00 00 F7")
                              << withCrc("F7 03 00 06 00 01") << withCrc("FA 25 01 F7");
}

void TestSimDevice::addressChange()
{
    QFETCH(QByteArray, change);
    QFETCH(QByteArray, readAtNewAddress);
    QFETCH(QByteArray, addressReply);
    sim::VirtualSensor sensor;

    // The change is echoed byte for byte from the old address, after which address 1 is ignored.
    QCOMPARE(replyTo(sensor, change), change);
    QCOMPARE(replyTo(sensor, "01 03 00 06 00 01 64 0B"), QByteArray());
    // The first two characters of the hex text are the new address byte, used to build the
    // expected reply.
    const QByteArray newAddress = readAtNewAddress.left(2);
    // Register 6 still reads 27 10 (10000) after the address change.
    QCOMPARE(replyTo(sensor, readAtNewAddress), withCrc((newAddress + " 03 02 27 10").constData()));
    QCOMPARE(replyTo(sensor, "FA 25 02 00 00 01 99 FE"), addressReply);
}

// Both forms of the answer to the address query: six bytes, the address in byte 3.
void TestSimDevice::addressAnswerForms()
{
    sim::VirtualSensor sensor(7);
    // The default answer puts FA 25 01 before the address; the other form starts with the sensor's
    // own address and 02, and both are six bytes with CRC.
    QCOMPARE(replyTo(sensor, "FA 25 02 00 00 01 99 FE"), withCrc("FA 25 01 07"));
    sensor.setAddressAnswerFromOwnAddress(true);
    QCOMPARE(replyTo(sensor, "FA 25 02 00 00 01 99 FE"), withCrc("07 25 02 07"));
}

// A sensor told to refuse answers every request of its own with the
// exception, and stays silent where it would anyway; the refused write changes nothing.
void TestSimDevice::refusal_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("01 03 00 00 00 06 C5 C8: read") << QByteArray("01 03 00 00 00 06 C5 C8") << withCrc("01 83 06");
    QTest::newRow("01 06 0A 0D FF FE: write") << withCrc("01 06 0A 0D FF FE") << withCrc("01 86 06");
    QTest::newRow("FA 25 02 00 00 01 99 FE: address query")
        << QByteArray("FA 25 02 00 00 01 99 FE") << withCrc("FA A5 06");
    QTest::newRow("02 03 00 00 00 06 C5 FB: another address") << QByteArray("02 03 00 00 00 06 C5 FB") << QByteArray();
}

void TestSimDevice::refusal()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, expected);
    sim::VirtualSensor sensor;
    // Code 6 comes back as the exception code after the function byte OR 0x80, and for the address
    // query the exception is sent from 250.
    sensor.setRefusal(6);
    QCOMPARE(replyTo(sensor, request), expected);
    sensor.setRefusal(std::nullopt);
    // Register 13 reads 00 00 once refusal is cleared, which shows that the refused write of FF FE
    // in the write row was not applied.
    QCOMPARE(replyTo(sensor, "01 03 00 0D 00 01 15 C9"), withCrc("01 03 02 00 00"));
}

QTEST_APPLESS_MAIN(TestSimDevice)
#include "tst_sim_device.moc"
