#include "cli/bus_scan.h"

#include "cli/cli_run.h"
#include "cli/sensor_session.h"
#include "device/sensor_operations.h"
#include "link/rtu_master.h"
#include "protocol/line_timing.h"
#include "protocol/reply_frame.h"

#include <chrono>
#include <vector>

namespace {

// From the request's last byte to the reply's first: a sensor's own
// turnaround and a USB adapter's latency timer (16 ms by default) with room.
constexpr std::chrono::milliseconds kTurnaround{30};

}  // namespace

int scanTimeoutMs(int baud)
{
    // The timeout runs from the request's departure, so the request's own
    // time on the wire counts too: 8 + 17 bytes, 28.6 ms at 9600 baud.
    const RequestFrame request = measurementRead(1).frame;
    const int bytes = int(frameBytes(request).size()) + expectedReplyLength(request).value_or(0);
    return int(std::chrono::ceil<std::chrono::milliseconds>(characterTime(bytes, baud) + kTurnaround).count());
}

int scanBus(const CliOptions& options, RtuMaster& master, const QString& devicePath, const OutputFormatter& format,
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
        settings.timeoutMs = options.timeoutGiven ? options.timeoutMs : scanTimeoutMs(baud);
        settings.silenceMeansAbsent = true;
        master.setSettings(settings);
        if (newBaud && master.open(devicePath) != OpenFailure::None) {
            console.error(QStringLiteral("scan on %1: the port could not be opened again at %2 baud")
                              .arg(options.portName)
                              .arg(baud));
            return kExitPortFailed;
        }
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
            console.error(QStringLiteral("scan on %1, %2: %3").arg(options.portName, where, reading.failure));
            if (session.portFailed() || session.stopped())
                return kExitDeviceFailed;
        }
    }
    return found > 0 ? kExitDone : kExitDeviceFailed;
}
