#include "cli/bus_scan.h"

#include "bus/sensor_session.h"
#include "cli/cli_run.h"
#include "device/sensor_operations.h"
#include "english/session_words.h"
#include "link/gateway_address.h"
#include "link/rtu_master.h"
#include "protocol/line_timing.h"
#include "protocol/reply_frame.h"
#include "protocol/request_description.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// From the request's last byte to the reply's first: a sensor's own
// turnaround and a USB adapter's latency timer (16 ms by default) with room.
constexpr std::chrono::milliseconds kTurnaround{30};
// A Modbus TCP gateway answers every request, for an absent unit with an
// exception once its own wait is over: scan waits for that answer, up to this.
constexpr int kGatewayAnswerLimitMs = 1000;
// A transparent gateway answers nothing for an absent unit, at a baud of its
// own: the measurement read at the sensor's slowest baud (88 ms at 4800) and
// the network and the gateway's buffering, about as much again.
constexpr int kTransparentGatewayTimeoutMs = 200;
constexpr int kSuggestionStepMs = 50;

// A whole answer to an earlier address's read that came after its timeout:
// its reading, found after all, and a word on the timeout. False when the
// output failed.
bool reportLateAnswer(const LateAnswer& late, const RtuMaster& master, const QString& portName,
                      const OutputFormatter& format, Console& console, int& found)
{
    const RequestDescription request = describeRequest(late.request);
    if (request.operation != RequestOperation::MeasurementRead)
        return true;
    console.error(QStringLiteral("scan on %1: address %2 answered after the timeout; try --timeout %3")
                      .arg(portName)
                      .arg(request.address)
                      .arg(suggestedTimeoutMs(late.afterRequest.count(), master.timeoutMs())));
    ++found;
    const Reading reading{request.address, late.sentAt, measurementsIn(late.frame)};
    const bool withBaud = master.lineHasBaudRate();
    return console.data(format.found(reading, withBaud ? std::optional<int>(master.settings().baudRate) : std::nullopt));
}

}  // namespace

int scanTimeoutMs(int baud)
{
    // The timeout runs from the request's departure, so the request's own
    // time on the wire counts too: 8 + 17 bytes, 28.6 ms at 9600 baud.
    const RequestFrame request = measurementRead(1).frame;
    const int bytes = int(frameBytes(request).size()) + expectedReplyLength(request).value_or(0);
    return int(std::chrono::ceil<std::chrono::milliseconds>(characterTime(bytes, baud) + kTurnaround).count());
}

int scanTimeoutMs(const QString& lineName, int baud)
{
    const std::optional<GatewayAddress> gateway = gatewayAddress(lineName);
    if (!gateway)
        return scanTimeoutMs(baud);
    return gateway->mode == GatewayAddress::Mode::ModbusTcp ? kGatewayAnswerLimitMs : kTransparentGatewayTimeoutMs;
}

int suggestedTimeoutMs(qint64 afterMs, int timeoutMs)
{
    const qint64 roomy = std::max(afterMs + (afterMs + 1) / 2, qint64(timeoutMs) + 1);
    return int((roomy + kSuggestionStepMs - 1) / kSuggestionStepMs * kSuggestionStepMs);
}

int scanBus(const CliOptions& options, RtuMaster& master, const QString& lineName, const OutputFormatter& format,
            Console& console)
{
    // A gateway's line has no baud to try: its own is the one there is.
    const bool withBaud = master.lineHasBaudRate();
    const std::vector<int> bauds =
        withBaud && !options.scanBauds.empty() ? options.scanBauds : std::vector<int>{options.baudRate};
    const int addresses = options.scanTo - options.scanFrom + 1;
    int found = 0;
    if (!console.data(format.scanHeader(withBaud)))
        return kExitOutputFailed;
    for (std::size_t baudIndex = 0; baudIndex < bauds.size(); ++baudIndex) {
        const int baud = bauds[baudIndex];
        const QString ofBauds = bauds.size() == 1 ? QString()
                                                  : QStringLiteral(" (baud %1 of %2)").arg(baudIndex + 1).arg(bauds.size());
        RtuMaster::Settings settings = master.settings();
        const bool newBaud = settings.baudRate != baud;
        settings.baudRate = baud;
        settings.timeoutMs = options.timeoutGiven ? options.timeoutMs : scanTimeoutMs(lineName, baud);
        settings.silenceMeansAbsent = true;
        master.setSettings(settings);
        if (newBaud && master.open(lineName) != OpenFailure::None) {
            console.error(QStringLiteral("scan on %1: the port could not be opened again at %2 baud")
                              .arg(options.portName)
                              .arg(baud));
            return kExitPortFailed;
        }
        const auto lateAnswer = [&] {
            const std::optional<LateAnswer> late = master.takeLateAnswer();
            return !late || reportLateAnswer(*late, master, options.portName, format, console, found);
        };
        for (int address = options.scanFrom; address <= options.scanTo; ++address) {
            console.progress(QStringLiteral("scan: address %1, %2 of %3, at %4 baud%5; %6 found")
                                 .arg(address)
                                 .arg(address - options.scanFrom + 1)
                                 .arg(addresses)
                                 .arg(baud)
                                 .arg(ofBauds)
                                 .arg(found));
            SensorSession session(master, std::uint8_t(address));
            const Outcome<Reading> reading = session.readMeasurements();
            if (!lateAnswer())
                return kExitOutputFailed;
            if (reading.value) {
                ++found;
                if (!console.data(format.found(*reading.value, withBaud ? std::optional<int>(baud) : std::nullopt)))
                    return kExitOutputFailed;
                continue;
            }
            if (session.lastResult() == Transaction::Result::NoReply)
                continue;
            // Somebody is there, but gave no reading: worth a line.
            const QString where = withBaud ? QStringLiteral("address %1 at %2 baud").arg(address).arg(baud)
                                           : QStringLiteral("address %1").arg(address);
            console.error(QStringLiteral("scan on %1, %2: %3").arg(options.portName, where, sessionFailureText(reading.failure)));
            if (session.portFailed() || session.stopped())
                return kExitDeviceFailed;
        }
        // The last address's answer may still be on its way, and must not
        // reach the next baud as noise.
        master.awaitLateAnswer();
        if (!lateAnswer())
            return kExitOutputFailed;
    }
    return found > 0 ? kExitDone : kExitDeviceFailed;
}
