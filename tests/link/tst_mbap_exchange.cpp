// Modbus TCP under the RTU master: requests wrapped in their MBAP header with
// a transaction id of their own, and only the answer to the last request
// handed back, as the RTU frame it stands for, whatever pieces it came in.
#include "link/mbap_exchange.h"

#include <QTest>

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// A read of temperature.offset at address 1, and its answer (-3).
const QByteArray kRequest = hex("01 03 00 0D 00 01 15 C9");
const QByteArray kAnswerAdu = hex("00 01 00 00 00 05 01 03 02 FF FC");
const QByteArray kAnswerRtu = hex("01 03 02 FF FC F9 F5");

}  // namespace

class TestMbapExchange : public QObject {
    Q_OBJECT

private slots:
    void requestsCarryTheirOwnTransactionId();
    void answers_data();
    void answers();
};

void TestMbapExchange::requestsCarryTheirOwnTransactionId()
{
    MbapExchange exchange;
    QCOMPARE(exchange.request(kRequest), hex("00 01 00 00 00 06 01 03 00 0D 00 01"));
    // The address query goes to 250, the unit id like any other.
    QCOMPARE(exchange.request(hex("FA 25 00 00 00 01 9A 51")), hex("00 02 00 00 00 06 FA 25 00 00 00 01"));
    // Too short to hold a function code: nothing goes out, and the id is not used.
    QCOMPARE(exchange.request(hex("01 03 C5")), QByteArray());
    QCOMPARE(exchange.lastTransactionId(), quint16(2));
}

void TestMbapExchange::answers_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QByteArray>("frames");

    QTest::newRow("whole") << QList<QByteArray>{kAnswerAdu} << kAnswerRtu;
    QList<QByteArray> bytes;
    for (const char byte : kAnswerAdu)
        bytes.append(QByteArray(1, byte));
    QTest::newRow("a byte at a time") << bytes << kAnswerRtu;
    QTest::newRow("header, then the rest") << QList<QByteArray>{kAnswerAdu.left(7), kAnswerAdu.mid(7)} << kAnswerRtu;
    QTest::newRow("another transaction id: dropped")
        << QList<QByteArray>{hex("00 00 00 00 00 05 01 03 02 00 07")} << QByteArray();
    QTest::newRow("another unit: dropped") << QList<QByteArray>{hex("00 01 00 00 00 05 02 03 02 00 07")} << QByteArray();
    QTest::newRow("another protocol: dropped")
        << QList<QByteArray>{hex("00 01 00 01 00 05 01 03 02 00 07")} << QByteArray();
    QTest::newRow("a late answer, then this one, in one piece")
        << QList<QByteArray>{hex("00 00 00 00 00 05 01 03 02 00 07") + kAnswerAdu} << kAnswerRtu;
    QTest::newRow("an exception answers too")
        << QList<QByteArray>{hex("00 01 00 00 00 03 01 83 02")} << hex("01 83 02 C0 F1");
    // A length no ADU has: the stream cannot be followed, what came is dropped.
    QTest::newRow("a broken header") << QList<QByteArray>{hex("00 01 00 00 00 00 01") + kAnswerAdu} << QByteArray();
    QTest::newRow("a broken header, then a fresh piece")
        << QList<QByteArray>{hex("00 01 00 00 01 00 01"), kAnswerAdu} << kAnswerRtu;
}

void TestMbapExchange::answers()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QByteArray, frames);

    MbapExchange exchange;
    exchange.request(kRequest);
    QByteArray received;
    for (const QByteArray& piece : pieces)
        received += exchange.answers(piece);
    QCOMPARE(received.toHex(' '), frames.toHex(' '));
}

QTEST_APPLESS_MAIN(TestMbapExchange)
#include "tst_mbap_exchange.moc"
