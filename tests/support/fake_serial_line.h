#pragma once

#include "link/serial_line.h"

#include <QList>

#include <utility>

// A serial line with a scripted device behind it: each request written draws
// the next answer, which arrives in the pieces given, one piece a wait. A
// wait with nothing left to arrive ends at its deadline at once, so tests
// never sleep.
class FakeSerialLine final : public SerialLine {
public:
    // The answers to the requests, in turn; an empty list is silence.
    QList<QList<QByteArray>> answers;
    CommControl::OpenFailure openFailure = CommControl::OpenFailure::None;
    bool failsAfterWrite = false;  // the device vanishes once a request is out

    QList<QByteArray> written;
    QString openedPath;
    int openedBaud = 0;
    int clears = 0;

    CommControl::OpenFailure open(const QString& devicePath, int baudRate) override
    {
        openedPath = devicePath;
        openedBaud = baudRate;
        return openFailure;
    }
    bool write(const QByteArray& bytes) override
    {
        written.append(bytes);
        if (!answers.isEmpty())
            m_arriving += answers.takeFirst();
        return true;
    }
    QByteArray readAvailable() override { return std::exchange(m_arrived, {}); }
    void clearInput() override
    {
        ++clears;
        m_arrived.clear();
        m_arriving.clear();
    }
    Wait waitForBytes(Clock::time_point) override
    {
        if (failsAfterWrite)
            return Wait::LineFailed;
        if (m_arriving.isEmpty())
            return Wait::DeadlinePassed;
        m_arrived += m_arriving.takeFirst();
        return Wait::BytesArrived;
    }
    QString errorText() const override { return QStringLiteral("Input/output error"); }

private:
    QList<QByteArray> m_arriving;
    QByteArray m_arrived;
};
