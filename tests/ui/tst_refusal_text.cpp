// The window's words for every reason the device layer refuses a request:
// the texts operators have always read, exactly.
#include "ui/refusal_text.h"

#include <QTest>

// Checks, row by row, that refusalText gives the exact text for each RefusalReason. The metatype
// declaration lets the reason sit in a QTest column. A lambda adds each row so that every row
// stays on one line, and the texts slot compares refusalText's result with the text in the row. No
// QApplication is built.
Q_DECLARE_METATYPE(RefusalReason)

class RefusalTextTest : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
};

void RefusalTextTest::texts_data()
{
    QTest::addColumn<RefusalReason>("reason");
    QTest::addColumn<QString>("text");
    using enum RefusalReason;
    // QString::fromUtf8 decodes the literal as UTF-8, so the comparison does not depend on how a
    // plain const char* would otherwise be converted.
    const auto row = [](const char* name, RefusalReason reason, const char* text) {
        QTest::newRow(name) << reason << QString::fromUtf8(text);
    };
    row("address", AddressNotANumber, "你输入的设备地址格式有误!");
    row("function", FunctionNotANumber, "你输入的功能码格式有误!");
    row("count", CountNotANumber, "你输入的数据长度格式有误!");
    row("start", StartNotANumber, "你输入的起始地址格式有误!");
    row("count range", CountOutOfRange, "你输入的数据长度格式有误,正确的值应该为1-7!");
    row("period letters", PeriodNotANumber, "你输入的定时时长格式有误，应该为数字，值范围为100-60000!");
    row("period range", PeriodOutOfRange, "你输入的定时时长格式有误，应该为数字，值范围为50-60000!");
    row("value", ValueNotWritable, "你输入的值有误!");
    row("current address", CurrentAddressInvalid, "你输入的原设备地址格式有误!");
    row("new address", NewAddressNotANumber, "你输入的目标设备地址格式有误!");
    row("address below 1", AddressBelowRange, "请指定正确的设备地址，正确值范围为1-35");
    row("new address above 35", NewAddressAboveRange, "请指定正确的设备地址，正确值范围为1-35!");
}

void RefusalTextTest::texts()
{
    QFETCH(RefusalReason, reason);
    QFETCH(QString, text);
    QCOMPARE(refusalText(reason), text);
}

QTEST_APPLESS_MAIN(RefusalTextTest)
#include "tst_refusal_text.moc"
