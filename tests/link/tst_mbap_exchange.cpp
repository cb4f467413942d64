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

// What the exchange told of one ADU (or of bytes given up on): "taken", or
// "dropped" and why, with the header's field that tells.
QString toldText(const WireEvent& event)
{
    if (event.kind == WireEvent::Kind::Taken)
        return QStringLiteral("taken");
    switch (event.drop.reason) {
    case WireDrop::Reason::NothingAsked: return QStringLiteral("dropped: nothing asked");
    case WireDrop::Reason::OtherProtocol: return QStringLiteral("dropped: protocol %1").arg(event.header.protocolId);
    case WireDrop::Reason::OtherTransaction:
        return QStringLiteral("dropped: transaction %1, not %2")
            .arg(event.header.transactionId)
            .arg(event.drop.awaitedTransactionId);
    case WireDrop::Reason::OtherUnit:
        return QStringLiteral("dropped: unit %1, not %2").arg(event.header.unitId).arg(event.drop.awaitedUnitId);
    case WireDrop::Reason::ImpossibleLength:
        return QStringLiteral("dropped: length %1, %2 bytes").arg(event.header.length).arg(event.bytes.size());
    case WireDrop::Reason::Cleared:
    case WireDrop::Reason::None: break;
    }
    return QStringLiteral("?");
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
    void nothingAskedYet();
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
    QTest::addColumn<QStringList>("told");

    const QStringList taken{"taken"};
    QTest::newRow("whole") << QList<QByteArray>{kAnswerAdu} << kAnswerRtu << taken;
    QList<QByteArray> bytes;
    for (const char byte : kAnswerAdu)
        bytes.append(QByteArray(1, byte));
    QTest::newRow("a byte at a time") << bytes << kAnswerRtu << taken;
    QTest::newRow("header, then the rest")
        << QList<QByteArray>{kAnswerAdu.left(7), kAnswerAdu.mid(7)} << kAnswerRtu << taken;
    QTest::newRow("another transaction id: dropped")
        << QList<QByteArray>{hex("00 00 00 00 00 05 01 03 02 00 07")} << QByteArray()
        << QStringList{"dropped: transaction 0, not 1"};
    QTest::newRow("another unit: dropped") << QList<QByteArray>{hex("00 01 00 00 00 05 02 03 02 00 07")}
                                           << QByteArray() << QStringList{"dropped: unit 2, not 1"};
    // Gateways that answer for unit 0 or 255 whatever was asked.
    QTest::newRow("unit 255: dropped") << QList<QByteArray>{hex("00 01 00 00 00 05 FF 03 02 00 07")} << QByteArray()
                                       << QStringList{"dropped: unit 255, not 1"};
    QTest::newRow("another protocol: dropped") << QList<QByteArray>{hex("00 01 00 01 00 05 01 03 02 00 07")}
                                               << QByteArray() << QStringList{"dropped: protocol 1"};
    QTest::newRow("a late answer, then this one, in one piece")
        << QList<QByteArray>{hex("00 00 00 00 00 05 01 03 02 00 07") + kAnswerAdu} << kAnswerRtu
        << QStringList{"dropped: transaction 0, not 1", "taken"};
    QTest::newRow("an exception answers too")
        << QList<QByteArray>{hex("00 01 00 00 00 03 01 83 02")} << hex("01 83 02 C0 F1") << taken;
    // A length no ADU has: the stream cannot be followed, what came is dropped.
    QTest::newRow("a broken header") << QList<QByteArray>{hex("00 01 00 00 00 00 01") + kAnswerAdu} << QByteArray()
                                     << QStringList{"dropped: length 0, 18 bytes"};
    QTest::newRow("a broken header, then a fresh piece")
        << QList<QByteArray>{hex("00 01 00 00 01 00 01"), kAnswerAdu} << kAnswerRtu
        << QStringList{"dropped: length 256, 7 bytes", "taken"};
}

void TestMbapExchange::answers()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QByteArray, frames);
    QFETCH(QStringList, told);

    MbapExchange exchange;
    exchange.request(kRequest);
    QByteArray received;
    QStringList events;
    for (const QByteArray& piece : pieces)
        received += exchange.answers(piece, [&events](const WireEvent& event) { events << toldText(event); });
    QCOMPARE(received.toHex(' '), frames.toHex(' '));
    QCOMPARE(events, told);
}

void TestMbapExchange::nothingAskedYet()
{
    MbapExchange exchange;
    QStringList events;
    QCOMPARE(exchange.answers(kAnswerAdu, [&events](const WireEvent& event) { events << toldText(event); }),
             QByteArray());
    QCOMPARE(events, QStringList{"dropped: nothing asked"});
}

QTEST_APPLESS_MAIN(TestMbapExchange)
#include "tst_mbap_exchange.moc"
