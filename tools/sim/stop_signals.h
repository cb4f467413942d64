#pragma once

namespace sim {

// SIGINT and SIGTERM, turned into a readable descriptor (a pipe the handler
// writes to), so the poll loop wakes up and ends in order. One instance a process.
class StopSignals {
public:
    StopSignals() = default;
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool install();
    int fd() const;
    bool stopRequested() const;
};

}  // namespace sim
