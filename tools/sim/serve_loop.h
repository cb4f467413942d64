#pragma once

#include "rtu_framer.h"
#include "sensor_bus.h"
#include "sim_options.h"

#include <deque>
#include <random>
#include <span>

class StopSignals;

namespace sim {

class TimestampLog;

// Serves requests on the master side of the line until a stop signal, or
// until --exit-after replies have gone out.
class ServeLoop {
public:
    // `timestamps`, when given, records each request and reply.
    ServeLoop(const SimOptions& options, int lineFd, const StopSignals& stop, TimestampLog* timestamps = nullptr);

    void run();

private:
    struct PendingWrite {
        SteadyTime due;
        std::vector<std::uint8_t> bytes;
        bool endsReply = false;
    };

    void readLine(SteadyTime now);
    void answer(const Frame& request, SteadyTime now);
    void writeDue(SteadyTime now);
    int pollTimeoutMs(SteadyTime now) const;
    bool answeredEnough() const;
    void log(const char* direction, std::span<const std::uint8_t> bytes) const;

    const SimOptions& m_options;
    int m_lineFd;
    const StopSignals& m_stop;
    TimestampLog* m_timestamps;
    SensorBus m_bus;
    RtuFramer m_framer;
    std::deque<PendingWrite> m_pending;
    SteadyTime m_start;
    SteadyTime m_lineBackOffUntil;
    int m_answered = 0;
    int m_heardByFirst = 0;  // requests to --address, for --drop-every
    std::minstd_rand m_random;
};

}  // namespace sim
