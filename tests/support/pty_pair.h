#pragma once

#include "link/qt_comm_control.h"

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal pair: the adapter opens the slave by its path, the test
// plays the device on the master. The test keeps its own slave descriptor to
// look at the line settings the adapter made.
class PtyPair {
public:
    PtyPair()
    {
        if (openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
            return;
        m_slavePath = QString::fromLocal8Bit(ttyname(m_slave));
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair()
    {
        closeMaster();
        if (m_slave >= 0)
            ::close(m_slave);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isValid() const { return m_master >= 0 && !m_slavePath.isEmpty(); }
    const QString& slavePath() const { return m_slavePath; }
    QtCommControl::PortLocator locator() const
    {
        return [path = m_slavePath](int) { return path; };
    }

    bool sendToPort(const QByteArray& bytes) const
    {
        return ::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    }

    // Everything the adapter has written so far.
    QByteArray receivedFromPort()
    {
        char chunk[256];
        ssize_t count = 0;
        while ((count = ::read(m_master, chunk, sizeof chunk)) > 0)
            m_received.append(chunk, count);
        return m_received;
    }

    termios lineSettings() const
    {
        termios settings{};
        tcgetattr(m_slave, &settings);
        return settings;
    }

    void closeMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QByteArray m_received;
};
