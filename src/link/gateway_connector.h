#pragma once

#include "link/gateway_problem.h"
#include "link/host_lookup.h"

#include <poll.h>

#include <chrono>
#include <memory>
#include <vector>

// Makes a gateway's connection without blocking: looks its host up, then
// connects to each address the host has, starting the next while the earlier
// ones still wait (every quarter second, as browsers do, so that one dead
// address does not cost the others their chance); the first to connect
// wins. The lookup and all the attempts share one time limit.
//
// It never waits itself: a blocking user waits on watched() until
// nextStep() and then advances it, and an event loop watches the same
// descriptors.
class GatewayConnector {
public:
    using Clock = std::chrono::steady_clock;
    enum class State { Working, Connected, Failed };

    GatewayConnector(const GatewayAddress& gateway, const HostLookupStart& lookup, std::chrono::milliseconds limit);
    ~GatewayConnector();
    GatewayConnector(const GatewayConnector&) = delete;
    GatewayConnector& operator=(const GatewayConnector&) = delete;

    // Takes the lookup's answer and the attempts' outcomes that are there,
    // starts the attempt whose turn has come, and gives up at the limit.
    void advance();
    State state() const { return m_state; }

    // While working: the descriptors whose events move it on, and when it
    // must be advanced at the latest.
    std::vector<pollfd> watched() const;
    Clock::time_point nextStep() const;

    // Connected: the connected socket, now the caller's.
    int takeSocket();
    // Failed: why.
    const GatewayProblem& problem() const { return m_problem; }
    // Ends the work as stopped.
    void stop();

private:
    void takeLookupAnswer();
    void checkAttempts();
    void startAttempts(Clock::time_point now);
    void fail(GatewayProblem::Reason reason, int code = 0);
    void closeAttempts();

    GatewayAddress m_gateway;
    Clock::time_point m_giveUp;
    std::unique_ptr<HostLookup> m_lookup;
    std::vector<QHostAddress> m_addresses;
    std::size_t m_nextAddress = 0;
    Clock::time_point m_nextAttempt;
    std::vector<int> m_attempts;  // sockets still connecting
    int m_lastError = 0;          // the last attempt's that failed
    int m_connected = -1;
    State m_state = State::Working;
    GatewayProblem m_problem;
};
