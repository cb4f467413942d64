// Replies as they might come off the line, cut short, padded or garbled:
// first through the three decoders, then through the window's port event
// after a request chosen by the input, where no field may change unless the
// bytes hold a well-formed reply to that request.
//
// Input layout:
//   byte 0      start register of a block reply (0, 6, or any small number)
//   byte 1      parameter index of a single read, -2 to 17
//   bytes 2-9   the last request frame, for the address reply
//   byte 10     which request the window sends first, and which parameter
//   the rest    the reply
#include "fuzz_check.h"

#include "app/frm_main.h"
#include "link/comm_control.h"
#include "link/settings_file.h"
#include "protocol/crc16.h"
#include "protocol/hex_text.h"
#include "protocol/reply_decoders.h"
#include "support/fake_comm_control.h"
#include "support/recording_message_boxes.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace {

constexpr std::size_t kHeaderSize = 11;
constexpr int kMeasurementFields = 6;

int startReadIdFrom(std::uint8_t byte)
{
    switch (byte % 4) {
    case 0: return 0;
    case 1: return 6;
    default: return int(std::int8_t(byte));  // -128 to 127, most of them past the map
    }
}

void checkDecoders(const std::uint8_t* header, const QByteArray& reply)
{
    static const QLocale kDecimalComma(QLocale::German, QLocale::Germany);
    const int startReadId = startReadIdFrom(header[0]);
    const int paramIndex = header[1] % 20 - 2;
    RequestFrame lastRequest{};
    std::copy_n(header + 2, lastRequest.size(), lastRequest.begin());

    for (const QLocale& locale : {QLocale::c(), kDecimalComma}) {
        const BlockDecoding block = decodeBlockReply(reply, startReadId, locale);
        const int registers = reply.size() > 2 ? quint8(reply[2]) / 2 : 0;
        FUZZ_CHECK(int(block.texts.size()) <= registers);
        FUZZ_CHECK(block.valueFieldsToBlacken == std::min(registers, kMeasurementFields));
        for (const FieldText& field : block.texts)
            FUZZ_CHECK(field.field != RegisterKind::Spare && field.index >= 0 && !field.text.isEmpty());

        const std::optional<FieldText> single = decodeSingleParameterReply(reply, paramIndex, locale);
        FUZZ_CHECK(single.has_value() == (paramIndex >= 0 && paramIndex < kParameterCount));
        if (single)
            FUZZ_CHECK(single->field == RegisterKind::Parameter && single->index == paramIndex);
    }

    const std::optional<int> address = decodeAddressReply(reply, lastRequest);
    FUZZ_CHECK(address.has_value() == (reply.size() > 3));
    if (address)
        FUZZ_CHECK(*address >= 0 && *address <= 255);
}

// Fields filled so that every request goes out, whichever is chosen.
void fillRequestFields(const MainWindowControls& c, int parameter)
{
    c.txtStationID->setText(QStringLiteral("1"));
    c.txtFunID->setText(QStringLiteral("3"));
    c.txtStartID->setText(QStringLiteral("0"));
    c.txtDataLength->setText(QStringLiteral("6"));
    c.txtsetValue[std::size_t(parameter)]->setText(QStringLiteral("1"));
    c.txtSetID[0]->setText(QStringLiteral("1"));
    c.txtSetID[1]->setText(QStringLiteral("2"));
}

void sendRequest(frmMain& window, std::uint8_t choice)
{
    const int parameter = (choice / 6) % kParameterCount;
    fillRequestFields(window.controls(), parameter);
    switch (choice % 6) {
    case 0: window.comDoOnce_Click(); break;
    case 1: window.cmdReadRef_Click(); break;
    case 2: window.cmdREADS_Click(parameter); break;
    case 3: window.cmdSet_Click(parameter); break;
    case 4: window.cmdReadAdd_Click(); break;
    default: window.cmdChangeID_Click(); break;
    }
}

// One window for the whole run: building it for every input would spend
// the time on fonts and widgets. Each input sends its own request first,
// which sets everything the reply handler reads, so earlier inputs do not
// change what a later one does.
struct Bench {
    Bench()
    {
        writeCommSettings(settingsFilePath(folder.path()), CommSettings{1, 9600});
        window = std::make_unique<frmMain>(port, boxes, settingsFilePath(folder.path()));
    }
    QTemporaryDir folder;
    FakeCommControl port;
    RecordingMessageBoxes boxes;
    std::unique_ptr<frmMain> window;
};

// The fuzzer's own, deliberately plain reading of a reply: a run of bytes
// that starts with the request's address (any, for the address query) and function, is as long as a reply
// to it is, and ends in the CRC of the rest. The window asks more of a reply
// than this, never less.
bool mayHoldReply(const QByteArray& bytes, const QByteArray& request)
{
    const auto address = quint8(request[0]);
    const auto function = quint8(request[1]);
    int length = 2 * (256 * quint8(request[4]) + quint8(request[5])) + 5;
    // The address query's answer may come from any address.
    const bool anyAddress = address == 250 && function == 0x25;
    if (function == 6)
        length = 8;  // the echo
    else if (anyAddress)
        length = 6;  // any address, 25, any byte, the address, CRC
    for (qsizetype position = 0; position + length <= bytes.size(); ++position) {
        const auto* frame = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + position;
        if ((frame[0] != address && !anyAddress) || frame[1] != function)
            continue;
        const std::uint16_t crc = crc16Modbus(std::span(frame, std::size_t(length - 2)));
        if (frame[length - 2] == (crc & 0xFF) && frame[length - 1] == (crc >> 8))
            return true;
    }
    return false;
}

// Every single-line box's text, and the text colour of the measurement boxes.
QStringList fieldState(const frmMain& window)
{
    QStringList state;
    for (const QLineEdit* box : window.findChildren<QLineEdit*>())
        state << box->objectName() + QLatin1Char('=') + box->text();
    for (const QLineEdit* box : window.controls().txtValue)
        state << box->palette().color(QPalette::Text).name();
    return state;
}

void checkWindow(std::uint8_t choice, const QByteArray& reply)
{
    static Bench bench;
    FakeCommControl& port = bench.port;
    frmMain& window = *bench.window;
    FUZZ_CHECK(port.PortOpen());
    sendRequest(window, choice);
    FUZZ_CHECK(bench.boxes.shown.isEmpty());
    FUZZ_CHECK(!port.written.isEmpty());
    const QByteArray request = port.written.takeLast();
    port.written.clear();
    // Left black by an earlier reply, the colour would not show a change.
    for (QLineEdit* box : window.controls().txtValue) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Text, Qt::red);
        box->setPalette(palette);
    }
    const QStringList fieldsBefore = fieldState(window);

    // A reply shorter than the threshold raises no event by itself; the
    // event is raised anyway, so that short replies reach the handler too.
    const qint32 eventsBefore = window.eventCount();
    port.receive(reply);
    if (window.eventCount() == eventsBefore)
        port.raise(CommControl::kEventReceive);
    FUZZ_CHECK(window.eventCount() == eventsBefore + 1);
    FUZZ_CHECK(window.controls().txtState->toPlainText() == replyHexText(reply));
    // Every byte is taken, but the start of a write's echo: it stays buffered
    // for the rest of the echo to complete it.
    FUZZ_CHECK(port.InBufferCount() == 0 || (quint8(request[1]) == 6 && port.InBufferCount() == reply.size()));
    if (!mayHoldReply(reply, request))
        FUZZ_CHECK(fieldState(window) == fieldsBefore);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // One application for the whole run, on no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_reply_handler";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const QByteArray reply(reinterpret_cast<const char*>(data + kHeaderSize), qsizetype(size - kHeaderSize));
    checkDecoders(data, reply);
    checkWindow(data[10], reply);
    return 0;
}
