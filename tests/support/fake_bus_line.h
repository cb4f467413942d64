#pragma once

#include "link/bus_line.h"

#include <QList>

#include <thread>
#include <utility>

// A serial line with a scripted device behind it: each request written draws
// the next answer, which arrives in the pieces given, one piece a wait. An
// empty piece is a pause: that wait ends at its deadline, so what follows it
// comes late. A wait with nothing left to arrive ends at its deadline at
// once, so tests never sleep. Clearing the input drops what has arrived,
// never what is still on its way. For a user told by notices, a test
// delivers bytes or fires a failure itself.
class FakeBusLine final : public BusLine {
public:
    // The answers to the requests, in turn; an empty list is silence.
    QList<QList<QByteArray>> answers;
    OpenFailure openFailure = OpenFailure::None;
    bool failsAfterWrite = false;  // the device vanishes once a request is out
    // Once this many requests are out, a wait with nothing left to arrive is
    // cut short by a stop (0: never).
    int stopsOnceWritten = 0;
    // Arrives on every wait with nothing else to arrive: a line that never falls quiet.
    QByteArray babble;
    // False: a line whose baud is the far end's business, as a gateway's.
    bool baudOfItsOwn = true;
    // A wait with nothing left to arrive lasts until its deadline, as a
    // silent device's does: for tests of how long rounds take.
    bool silenceTakesItsTime = false;

    QList<QByteArray> written;
    QString openedPath;
    int openedBaud = 0;
    LineSettings settings;  // as last opened with or applied
    Notices notices;        // as the user set them, for a test to fire
    int clears = 0;
    int opens = 0;

    // Bytes arrive for a user told by notices.
    void deliver(const QByteArray& bytes)
    {
        m_arrived += bytes;
        if (notices.bytesArrived)
            notices.bytesArrived();
    }

    OpenFailure open(const QString& lineName, const LineSettings& lineSettings) override
    {
        ++opens;
        openedPath = lineName;
        openedBaud = lineSettings.baudRate;
        settings = lineSettings;
        m_open = openFailure == OpenFailure::None;
        return openFailure;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    void applySettings(const LineSettings& lineSettings) override { settings = lineSettings; }
    bool write(const QByteArray& bytes) override
    {
        written.append(bytes);
        if (!answers.isEmpty())
            m_arriving += answers.takeFirst();
        return true;
    }
    QByteArray readAvailable() override { return std::exchange(m_arrived, {}); }
    QByteArray peekAvailable() override { return m_arrived; }
    void clearOutput() override {}
    void setNotices(Notices given) override { notices = std::move(given); }
    void clearInput() override
    {
        ++clears;
        m_arrived.clear();
    }
    Wait waitForBytes(Clock::time_point deadline) override
    {
        if (failsAfterWrite && !written.isEmpty())
            return Wait::LineFailed;
        if (m_arriving.isEmpty()) {
            if (stopsOnceWritten > 0 && written.size() >= stopsOnceWritten)
                return Wait::Stopped;
            if (babble.isEmpty()) {
                if (silenceTakesItsTime)
                    std::this_thread::sleep_until(deadline);
                return Wait::DeadlinePassed;
            }
            m_arrived += babble;
            return Wait::BytesArrived;
        }
        const QByteArray piece = m_arriving.takeFirst();
        if (piece.isEmpty())
            return Wait::DeadlinePassed;
        m_arrived += piece;
        return Wait::BytesArrived;
    }
    QString errorText() const override { return QStringLiteral("Input/output error"); }
    bool hasBaudRate() const override { return baudOfItsOwn; }

private:
    QList<QByteArray> m_arriving;
    QByteArray m_arrived;
    bool m_open = false;
};
