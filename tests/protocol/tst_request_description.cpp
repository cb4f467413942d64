// What a request frame asks, read back from the frame: every builder's frame
// gives back what it was built from, and frames no builder makes are read as
// the sensor reads them.
#include "protocol/request_description.h"
#include "protocol/request_frame.h"

#include <QTest>

#include <vector>

// Registers the type with Qt's meta-type system so that QTest::addColumn and QFETCH can carry it
// as a data column.
Q_DECLARE_METATYPE(RequestDescription)

namespace {

// Copies the frame into the vector form that describeRequest takes, so hand-written frames in
// describe_data go through the same call as built ones.
std::vector<std::uint8_t> bytesOf(const QByteArray& raw)
{
    return {raw.begin(), raw.end()};
}

RequestDescription described(const RequestFrame& frame)
{
    return describeRequest(frame);
}

}  // namespace

class TestRequestDescription : public QObject {
    Q_OBJECT

private slots:
    void describe_data();
    void describe();
    void everyParameterWriteReadsBack();
};

void TestRequestDescription::describe_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<RequestDescription>("description");

    using enum RequestOperation;
    // Builds the expected description of a read; an index of -1 marks a read that names no
    // parameter.
    const auto read = [](RequestOperation operation, int address, int function, int start, int count, int index = -1) {
        return RequestDescription{.operation = operation, .address = std::uint8_t(address),
                                  .function = std::uint8_t(function), .start = start, .count = count,
                                  .parameterIndex = index};
    };
    // Builds the expected description of a write: the function is set to 6, the register goes into
    // start, count keeps its default, and an index of -1 means no parameter.
    const auto write = [](RequestOperation operation, int address, int reg, int value, int index = -1) {
        return RequestDescription{.operation = operation, .address = std::uint8_t(address), .function = 6,
                                  .start = reg, .parameterIndex = index, .value = std::uint16_t(value)};
    };
    // Each row is named after the built frame's bytes as upper-case spaced hex, so a failing row
    // shows the exact frame.
    const auto row = [](const RequestFrame& frame, const RequestDescription& description) {
        QTest::newRow(frameBytes(frame).toHex(' ').toUpper().constData()) << frameBytes(frame) << description;
    };
    row(measurementReadFrame(1, 3, 0, 6), read(MeasurementRead, 1, 3, 0, 6));
    row(measurementReadFrame(7, 4, 2, 7), read(MeasurementRead, 7, 4, 2, 7));
    // The block read covers registers 6 to 22, that is start 6 and count 17.
    row(parameterBlockReadFrame(1, 3), read(ParameterBlockRead, 1, 3, 6, 17));
    row(parameterReadFrame(2, 3, 0), read(ParameterRead, 2, 3, 6, 1, 0));
    // A parameter read starts at 6 plus the index (index 15 at 21) and keeps the function it was
    // built with, here 4.
    row(parameterReadFrame(1, 4, 15), read(ParameterRead, 1, 4, 21, 1, 15));
    // A parameter write goes to 0x0A06 plus the index: index 1 goes to 0x0A07 and index 3 to
    // 0x0A09.
    row(parameterWriteFrame(1, 1, 12000), write(ParameterWrite, 1, 0x0A07, 12000, 1));
    row(parameterWriteFrame(1, 3, 4000), write(ParameterWrite, 1, 0x0A09, 4000, 3));
    // The address query is described with address 250 (0xFA), function 0x25 and every other field
    // left at its default.
    row(addressReadFrame(), RequestDescription{.operation = AddressQuery, .address = 250, .function = 0x25});
    // An address change is a function 6 write, sent to the old address 100, that puts the new
    // address 5 into register 0x0B00.
    row(addressChangeFrame(100, 5), write(AddressChange, 100, 0x0B00, 5));
    // The request group reads wherever it is told to.
    row(measurementReadFrame(1, 3, 7, 3), read(RegisterRead, 1, 3, 7, 3));
    // Register 22 is one past register 21, which parameter index 15 maps to, so this frame reads
    // as a plain register read even though the measurement builder made it.
    row(measurementReadFrame(1, 3, 22, 1), read(RegisterRead, 1, 3, 22, 1));

    // A function 6 write to register 13 lies outside both the parameter and the address registers,
    // so it is described as a plain register write of the value 5.
    QTest::newRow("01 06 00 0D 00 05: a write to register 13")
        << QByteArray::fromHex("01 06 00 0D 00 05 00 00") << write(RegisterWrite, 1, 13, 5);
    // Four bytes are too short for a read, but the address and function are still taken from the
    // first two.
    QTest::newRow("01 03 00 00: too short") << QByteArray::fromHex("01 03 00 00")
                                            << RequestDescription{.operation = Malformed, .address = 1, .function = 3};
    // Address 250 with function 0x25 is recognised from those two bytes alone, even in a four-byte
    // frame.
    QTest::newRow("FA 25 00 00: the query, whatever its length")
        << QByteArray::fromHex("FA 25 00 00") << RequestDescription{.operation = AddressQuery, .address = 250, .function = 0x25};
    // A single byte gives a default-constructed description.
    QTest::newRow("01: one byte") << QByteArray::fromHex("01") << RequestDescription{};
}

void TestRequestDescription::describe()
{
    QFETCH(QByteArray, frame);
    QFETCH(RequestDescription, description);
    const RequestDescription found = describeRequest(bytesOf(frame));
    // Comparing the operation as an int first makes a wrong operation fail with readable numbers
    // before the whole description is compared.
    QCOMPARE(int(found.operation), int(description.operation));
    QCOMPARE(found, description);
}

void TestRequestDescription::everyParameterWriteReadsBack()
{
    // For each parameter index, the write and read builders must round-trip; the write carries
    // 1000 plus the index as its value, so a mixed-up index or value shows as a mismatch.
    for (int index = 0; index < kParameterCount; ++index) {
        const RequestDescription write = described(parameterWriteFrame(9, index, std::uint16_t(1000 + index)));
        QCOMPARE(int(write.operation), int(RequestOperation::ParameterWrite));
        QCOMPARE(write.parameterIndex, index);
        QCOMPARE(int(write.value), 1000 + index);
        const RequestDescription read = described(parameterReadFrame(9, 3, index));
        QCOMPARE(int(read.operation), int(RequestOperation::ParameterRead));
        QCOMPARE(read.parameterIndex, index);
    }
}

QTEST_APPLESS_MAIN(TestRequestDescription)
#include "tst_request_description.moc"
