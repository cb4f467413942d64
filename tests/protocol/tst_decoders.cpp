// The three decoders on their own: bytes in, field texts out.
#include "protocol/reply_decoders.h"
#include "support/reply_bytes.h"

#include <QTest>

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QStringList texts(const BlockDecoding& decoding)
{
    QStringList result;
    for (const FieldText& field : decoding.texts)
        result << QStringLiteral("%1%2=%3")
                      .arg(field.field == RegisterKind::Measurement ? "v" : "p")
                      .arg(field.index)
                      .arg(field.text);
    return result;
}

}  // namespace

class DecodersTest : public QObject {
    Q_OBJECT
private slots:
    void blockReplies_data();
    void blockReplies();
    void parameterBlockSkipsRegister22();
    void singleParameter_data();
    void singleParameter();
    void address_data();
    void address();
};

void DecodersTest::blockReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("startReadId");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("blackened");

    QTest::newRow("six measurements") << blockReply({2534, 5000, 12345, 101, 5, 3599}) << 0 << "C"
                                      << QStringList{"v0=25.34", "v1=50.00", "v2=123450", "v3=101", "v4=0.05", "v5=359.9"} << 6;
    QTest::newRow("decimal comma") << blockReply({2534, 5000, 12345, 101, 5, 3599}) << 0 << "de_DE"
                                   << QStringList{"v0=25,34", "v1=50,00", "v2=123450", "v3=101", "v4=0,05", "v5=359,9"} << 6;
    QTest::newRow("never negative: 65535 -> 655.35") << blockReply({65535}) << 0 << "C" << QStringList{"v0=655.35"} << 1;
    QTest::newRow("seventh register reaches parameter 0") << blockReply({0, 0, 0, 0, 0, 0, 10000}) << 0 << "C"
                                                           << QStringList{"v0=0.00", "v1=0.00", "v2=0", "v3=0", "v4=0.00", "v5=0.0", "p0=1.0000"} << 6;
    QTest::newRow("byte count 13: six registers") << hex("01 03 0D 00 01 00 02 00 03 00 04 00 05 00 06 AA") << 0 << "C"
                                                  << QStringList{"v0=0.01", "v1=0.02", "v2=30", "v3=4", "v4=0.05", "v5=0.6"} << 6;
    QTest::newRow("byte count 1: nothing") << hex("01 03 01 00 05 00 00") << 0 << "C" << QStringList{} << 0;
    QTest::newRow("byte count 0: nothing") << hex("01 03 00 11 22") << 0 << "C" << QStringList{} << 0;
    QTest::newRow("shorter than three bytes") << hex("01 03") << 0 << "C" << QStringList{} << 0;
    // Count 8 names four registers; only one and a half arrived. The rest
    // repeat the last bytes read; the third combines a new high byte with
    // the previous low byte.
    QTest::newRow("count names more than arrived") << hex("01 03 08 09 C4 01") << 0 << "C"
                                                   << QStringList{"v0=25.00", "v1=4.52", "v2=4520", "v3=452"} << 4;
}

void DecodersTest::blockReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, startReadId);
    QFETCH(QString, locale);
    QFETCH(QStringList, expected);
    QFETCH(int, blackened);
    const BlockDecoding decoding = decodeBlockReply(reply, startReadId, QLocale(locale));
    QCOMPARE(texts(decoding), expected);
    QCOMPARE(decoding.valueFieldsToBlacken, blackened);
}

void DecodersTest::parameterBlockSkipsRegister22()
{
    const QByteArray reply = blockReply({10000, 12345, 65534, 4000, 20000, 0, 3000, 65535, 32768, 10000, 32769,
                                         1, 400, 2000, 0, 3600, 777});
    const QStringList expected{"p0=1.0000", "p1=1.2345", "p2=-1",    "p3=4000", "p4=20000", "p5=0",
                               "p6=3000",   "p7=0",      "p8=32768", "p9=1.0000", "p10=-32766", "p11=1",
                               "p12=400",   "p13=2000",  "p14=0",    "p15=3600"};
    const BlockDecoding decoding = decodeBlockReply(reply, 6, QLocale::c());
    QCOMPARE(texts(decoding), expected);
    QCOMPARE(decoding.valueFieldsToBlacken, 6);
}

void DecodersTest::singleParameter_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");  // empty: nothing decoded
    QTest::newRow("index 7: 65534 -> -1") << blockReply({65534}) << 7 << "-1";
    QTest::newRow("index 7: 32768 stays") << blockReply({32768}) << 7 << "32768";
    QTest::newRow("index 7: 65535 -> 0") << blockReply({65535}) << 7 << "0";
    QTest::newRow("index 9: 27 10 -> 1.0000") << hex("01 03 02 27 10 00 00") << 9 << "1.0000";
    QTest::newRow("index 0: 4 decimals") << blockReply({65535}) << 0 << "6.5535";
    QTest::newRow("index 3: integer") << blockReply({65535}) << 3 << "65535";
    QTest::newRow("byte count ignored") << hex("01 03 00 00 2A") << 4 << "42";
    QTest::newRow("low byte missing reads 0") << hex("01 03 02 01") << 4 << "256";
    QTest::newRow("index past the parameters") << blockReply({1}) << 16 << "";
}

void DecodersTest::singleParameter()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, index);
    QFETCH(QString, text);
    const std::optional<FieldText> field = decodeSingleParameterReply(reply, index, QLocale::c());
    QCOMPARE(field.has_value(), !text.isEmpty());
    if (field) {
        QCOMPARE(field->index, index);
        QCOMPARE(field->text, text);
    }
}

void DecodersTest::address_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("address");  // -1: nothing
    const QByteArray addressRead = hex("FA 25 02 00 00 01 99 FE");
    const QByteArray change = hex("01 06 0B 00 00 02 0A 2F");
    QTest::newRow("address read: byte 3") << hex("FA 25 01 07 00 00") << addressRead << 7;
    QTest::newRow("address read: 255") << hex("FA 25 01 FF") << addressRead << 255;
    QTest::newRow("change echoed: new address") << change << change << 2;
    QTest::newRow("change, other reply: byte 3") << hex("01 06 0B 09 00 02 00 00") << change << 9;
    QTest::newRow("address read echoing itself: byte 3") << addressRead << addressRead << 0;
    QTest::newRow("three bytes: nothing") << hex("FA 25 01") << addressRead << -1;
}

void DecodersTest::address()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, request);
    QFETCH(int, address);
    RequestFrame frame{};
    std::copy(request.begin(), request.end(), frame.begin());
    const std::optional<int> decoded = decodeAddressReply(reply, frame);
    QCOMPARE(decoded.value_or(-1), address);
}

QTEST_MAIN(DecodersTest)
#include "tst_decoders.moc"
