#include "serve_loop.h"

#include "link/stop_signals.h"

#include "drift_model.h"
#include "hex_dump.h"
#include "pseudo_terminal.h"
#include "reply_plan.h"
#include "timestamp_log.h"

#include "protocol/line_timing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace sim {

namespace {

using namespace std::chrono_literals;

// After a hang-up or an I/O error on the master, look at the line again this much later.
constexpr auto kHangUpBackOff = 10ms;

}  // namespace

ServeLoop::ServeLoop(const SimOptions& options, int lineFd, const StopSignals& stop, TimestampLog* timestamps)
    : m_options(options)
    , m_lineFd(lineFd)
    , m_stop(stop)
    , m_timestamps(timestamps)
    , m_bus(options)
    , m_framer(frameSilence(options.baud))
    , m_start(std::chrono::steady_clock::now())
    , m_random(std::random_device{}())
{
}

void ServeLoop::run()
{
    while (!m_stop.stopRequested() && !(answeredEnough() && m_pending.empty())) {
        SteadyTime now = std::chrono::steady_clock::now();
        // A negative descriptor makes poll skip the line while backing off.
        pollfd fds[2]{{m_stop.fd(), POLLIN, 0}, {now >= m_lineBackOffUntil ? m_lineFd : -1, POLLIN, 0}};
        if (::poll(fds, 2, pollTimeoutMs(now)) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("tv4182e-sim: poll");
            return;
        }
        now = std::chrono::steady_clock::now();
        if (fds[1].revents & POLLIN)
            readLine(now);
        else if (fds[1].revents & (POLLHUP | POLLERR))
            m_lineBackOffUntil = now + kHangUpBackOff;
        if (std::optional<Frame> frame = m_framer.poll(now))
            answer(*frame, now);
        writeDue(now);
    }
}

void ServeLoop::readLine(SteadyTime now)
{
    std::uint8_t buffer[512];
    while (true) {
        const ssize_t count = ::read(m_lineFd, buffer, sizeof buffer);
        if (count > 0) {
            for (const Frame& frame : m_framer.push(std::span(buffer, static_cast<std::size_t>(count)), now))
                answer(frame, now);
            continue;
        }
        // EIO means no client holds the line open: carry on and look again later.
        if (count < 0 && errno == EIO)
            m_lineBackOffUntil = now + kHangUpBackOff;
        return;
    }
}

void ServeLoop::answer(const Frame& request, SteadyTime now)
{
    // The tool's eight-byte requests are cut as soon as they are whole, so
    // `now` is when the last byte came in.
    if (m_timestamps)
        m_timestamps->requestArrived(now);
    if (m_options.verbose)
        log("rx", request);
    if (m_options.silent || answeredEnough())
        return;
    if (m_options.dropEvery && !request.empty() && request.front() == m_options.address
        && ++m_heardByFirst % *m_options.dropEvery == 0)
        return;
    if (!m_options.fixedValues)
        m_bus.setMeasurements(driftingMeasurements(now - m_start));

    // Each sensor hears the request only at its own baud.
    const std::optional<std::vector<std::uint8_t>> reply = m_bus.handleRequest(request, terminalBaud(m_lineFd));
    if (!reply) {
        if (m_options.verbose)
            std::fputs("-- no reply\n", stderr);
        return;
    }
    ++m_answered;

    std::vector<std::uint8_t> noise(static_cast<std::size_t>(m_options.noiseBytes));
    std::generate(noise.begin(), noise.end(), [this] { return static_cast<std::uint8_t>(m_random() & 0xFF); });
    const ReplyShaping shaping{m_options.baud, m_options.paced, m_options.delay, m_options.truncateTo, m_options.split};

    std::vector<std::uint8_t> sent;
    std::vector<TimedChunk> chunks = planReply(*reply, noise, shaping);
    for (TimedChunk& chunk : chunks) {
        sent.insert(sent.end(), chunk.bytes.begin(), chunk.bytes.end());
        // Never ahead of what is already queued, so bytes keep their order.
        SteadyTime due = now + chunk.offset;
        if (!m_pending.empty())
            due = std::max(due, m_pending.back().due);
        m_pending.push_back({due, std::move(chunk.bytes), false});
    }
    if (!chunks.empty())
        m_pending.back().endsReply = true;
    if (m_options.verbose)
        log("tx", sent);
}

void ServeLoop::writeDue(SteadyTime now)
{
    while (!m_pending.empty() && m_pending.front().due <= now) {
        const std::vector<std::uint8_t>& bytes = m_pending.front().bytes;
        // Read before the write: the client may take the bytes before this
        // process runs again.
        if (m_timestamps && m_pending.front().endsReply)
            m_timestamps->replyWritten(std::chrono::steady_clock::now());
        // When nobody drains the line the bytes are lost, as on a real wire.
        if (::write(m_lineFd, bytes.data(), bytes.size()) < 0 && m_options.verbose)
            std::fprintf(stderr, "-- write failed: %s\n", std::strerror(errno));
        m_pending.pop_front();
    }
}

int ServeLoop::pollTimeoutMs(SteadyTime now) const
{
    std::optional<SteadyTime> wake = m_framer.deadline();
    const auto earliest = [&wake](SteadyTime time) { wake = wake ? std::min(*wake, time) : time; };
    if (!m_pending.empty())
        earliest(m_pending.front().due);
    if (now < m_lineBackOffUntil)
        earliest(m_lineBackOffUntil);
    if (!wake)
        return -1;
    // Rounded up: waking early would only loop again.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wake - now);
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

bool ServeLoop::answeredEnough() const
{
    return m_options.exitAfter && m_answered >= *m_options.exitAfter;
}

void ServeLoop::log(const char* direction, std::span<const std::uint8_t> bytes) const
{
    std::fprintf(stderr, "%s %s\n", direction, hexDump(bytes).c_str());
}

}  // namespace sim
