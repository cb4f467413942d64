/*
 * Checks the request builders against fixed frames, checks that sealFrame recomputes the two
 * trailing CRC bytes whatever they held before, and checks the expected reply lengths.
 */
#include "protocol/request_frame.h"

#include <QTest>

// Every builder is compared byte for byte, CRC included, with a frame the
// sensor is known to answer.
class TestRequestFrame : public QObject {
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void sealReplacesOldCrc();
    void replyLengths();
};

void TestRequestFrame::frames_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");

    const auto row = [](const char* hex, const RequestFrame& frame) {
        // The row name is the expected hex, so a failing row names the frame it should have built.
        QTest::newRow(hex) << frameBytes(frame) << QByteArray::fromHex(hex);
    };
    row("01 03 00 00 00 06 C5 C8", measurementReadFrame(1, 3, 0, 6));
    row("02 03 00 00 00 06 C5 FB", measurementReadFrame(2, 3, 0, 6));
    row("01 03 00 06 00 11 65 C7", parameterBlockReadFrame(1, 3));
    row("01 03 00 06 00 01 64 0B", parameterReadFrame(1, 3, 0));
    row("01 06 0A 09 0F A0 5F 98", parameterWriteFrame(1, 3, 4000));
    row("FA 25 02 00 00 01 99 FE", addressReadFrame());
    row("01 06 0B 00 00 02 0A 2F", addressChangeFrame(1, 2));
    row("64 06 0B 00 00 05 42 18", addressChangeFrame(100, 5));
    row("01 06 0B 00 00 23 CA 37", addressChangeFrame(1, 35));
}

void TestRequestFrame::frames()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    // Both sides are compared as upper-case spaced hex, so a mismatch prints readable bytes.
    QCOMPARE(built.toHex(' ').toUpper(), expected.toHex(' ').toUpper());
}

void TestRequestFrame::sealReplacesOldCrc()
{
    // Bytes 6 and 7 start as 0xAA 0xBB; after sealing they must hold C5 C8, the CRC that the first
    // frames row expects for the same six bytes.
    RequestFrame frame{1, 3, 0, 0, 0, 6, 0xAA, 0xBB};
    sealFrame(frame);
    QCOMPARE(frame[6], std::uint8_t{0xC5});
    QCOMPARE(frame[7], std::uint8_t{0xC8});
}

void TestRequestFrame::replyLengths()
{
    // The expected lengths equal 5 bytes plus 2 per register: 6 registers give 17, 7 give 19, the
    // 17-register parameter block gives 39 and a single register gives 7.
    QCOMPARE(blockReplyLength(6), 17);
    QCOMPARE(blockReplyLength(7), 19);
    QCOMPARE(kParameterBlockReplyLength, 39);
    QCOMPARE(kSingleReadReplyLength, 7);
}

QTEST_APPLESS_MAIN(TestRequestFrame)
#include "tst_request_frame.moc"
