#pragma once

#include "listen_address.h"
#include "rtu_framer.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sim {

// The virtual sensor behind a serial-to-Ethernet gateway. The serve loop
// keeps its serial line, here one end of a socket pair; this front end
// listens on TCP, takes one client at a time (others wait to be accepted, as
// on many small gateways) and carries its requests to the line and the
// line's replies back, in its own thread:
// - RTU over TCP: the bytes pass unchanged both ways;
// - Modbus TCP: each request ADU becomes the RTU frame it stands for; the
//   reply, cut from the line by the frame silence, goes back with the
//   request's transaction id and unit id. Only a reply to the request in
//   hand goes back: from the unit asked (from any to the address query) with
//   its function code. A reply that does not check, one that answers
//   something else (a late reply to the request before), or none within a
//   second gets no answer; a new request ends the wait for the one before.
// So whatever answers on the line answers through the gateway too, and
// nothing is told under another request's name.
//
// The virtual sensor's paced bytes come from a timer, and on a busy machine
// they can stall for longer than a frame's silence, which a real sensor's
// UART never does. So a piece of a reply that does not check is kept, and
// the next piece joined to it, unless the reply is split on purpose
// (`keepStalledRepliesWhole` false, for --split).
class GatewayFrontEnd {
public:
    GatewayFrontEnd(int baud, bool keepStalledRepliesWhole);
    ~GatewayFrontEnd();
    GatewayFrontEnd(const GatewayFrontEnd&) = delete;
    GatewayFrontEnd& operator=(const GatewayFrontEnd&) = delete;

    // Makes the line and listens; on failure says why.
    bool listen(const ListenAddress& address, std::string& error);
    // The serve loop's end of the line.
    int lineFd() const { return m_line[0]; }
    // Where clients connect, with the port taken when 0 was asked for.
    const std::string& address() const { return m_address; }

    // Serves in its own thread until stop(); stop() passes on what the line
    // still holds before it returns.
    void start();
    void stop();

private:
    using Bytes = std::vector<std::uint8_t>;
    struct AwaitedReply {
        std::uint16_t transactionId = 0;
        std::uint8_t unitId = 0;
        std::uint8_t function = 0;
        SteadyTime giveUp;
    };

    void run();
    void acceptClient();
    void readClient(SteadyTime now);
    void readLine(SteadyTime now);
    void lineFrame(const Frame& frame);
    // Whether a frame from the line, CRC checked, answers the request in hand.
    bool answersAwaited(const Frame& frame) const;
    void sendNextRequest(SteadyTime now);
    void sendToClient(const Bytes& bytes);
    void closeClient();
    int pollTimeoutMs(SteadyTime now) const;

    ListenAddress::Mode m_mode = ListenAddress::Mode::ModbusTcp;
    int m_listenFd = -1;
    int m_clientFd = -1;
    int m_line[2]{-1, -1};  // [0] the serve loop's, [1] this front end's
    int m_quit[2]{-1, -1};
    std::string m_address;
    RtuFramer m_replyFramer;
    Bytes m_fromClient;
    std::deque<Bytes> m_requests;  // Modbus TCP: whole request ADUs not yet sent
    std::optional<AwaitedReply> m_awaited;
    bool m_keepStalledRepliesWhole;
    Frame m_heldPiece;  // the start of a reply whose bytes stalled
    std::thread m_thread;
};

}  // namespace sim
