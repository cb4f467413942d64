#pragma once

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// The virtual sensor as a child process, publishing COMn in a temporary ports
// folder. The program under test finds it there through TV4182E_PORT_DIR.
class VirtualSensorProcess {
public:
    explicit VirtualSensorProcess(QStringList arguments = {}, int port = 4)
    {
        qputenv("TV4182E_PORT_DIR", m_ports.path().toLocal8Bit());
        m_process.setProgram(QStringLiteral(TV4182E_SIM_PATH));
        m_arguments = QStringList{"--dir", m_ports.path(), "--port", QString::number(port)} + arguments;
    }
    ~VirtualSensorProcess() { stop(); }
    VirtualSensorProcess(const VirtualSensorProcess&) = delete;
    VirtualSensorProcess& operator=(const VirtualSensorProcess&) = delete;

    // Starts the sensor and waits until its link exists. With "--verbose" the
    // sensor's log is kept for log() rather than passed on.
    bool start()
    {
        m_process.setArguments(m_arguments);
        m_process.setProcessChannelMode(m_arguments.contains(QStringLiteral("--verbose"))
                                            ? QProcess::SeparateChannels
                                            : QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        m_ready = m_process.readLine().trimmed();
        return m_ready.startsWith("ready ");
    }

    // What the sensor said it serves: its COMn link, or the address it listens at.
    QString served() const { return QString::fromUtf8(m_ready.mid(6)); }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // How many requests the sensor has logged so far ("rx ..." lines).
    int requestsLogged()
    {
        m_log += m_process.readAllStandardError();
        return int(m_log.count("rx "));
    }
    QString portsFolder() const { return m_ports.path(); }

private:
    QTemporaryDir m_ports;
    QStringList m_arguments;
    QProcess m_process;
    QByteArray m_log;
    QByteArray m_ready;
};
