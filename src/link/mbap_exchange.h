#pragma once

#include "link/wire_event.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// The client's half of Modbus TCP for a master that speaks RTU: each request
// frame leaves as an ADU with the next transaction id, and only an ADU that
// carries that transaction id and unit id answers it; it comes back as the
// RTU frame it stands for, CRC appended, for the reply scanner to check as a
// reply from the serial line. Anything else (a late answer to an earlier
// request, another unit's, another protocol's) is dropped, and said to be.
// Pure: the connection is someone else's.
class MbapExchange {
public:
    // The ADU for an RTU request frame, or empty for a frame too short to be one.
    QByteArray request(const QByteArray& rtuFrame);

    // Takes bytes as they arrive, in any pieces; returns the RTU frames of the
    // whole ADUs that answer the last request. `tell`, when given, hears of
    // every whole ADU (taken or dropped) and of bytes given up on.
    QByteArray answers(const QByteArray& received, const WireObserver& tell = {});

    // A new connection: nothing half-received counts any more.
    void restart() { m_received.clear(); }

    std::uint16_t lastTransactionId() const { return m_transactionId; }
    // The unit the last request went to; none before the first.
    std::optional<std::uint8_t> lastUnitId() const { return m_unitId; }

private:
    QByteArray m_received;
    std::uint16_t m_transactionId = 0;
    std::optional<std::uint8_t> m_unitId;
};
