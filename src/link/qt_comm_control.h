#pragma once

#include "link/comm_control.h"
#include "link/serial_line.h"

#include <functional>
#include <memory>

// CommControl on a serial line (QtSerialLine unless a test gives another), on
// the UI thread: the line's notices become OnComm events.
class QtCommControl final : public CommControl {
    Q_OBJECT
public:
    using PortLocator = std::function<QString(int portNumber)>;

    explicit QtCommControl(PortLocator locator = portDevicePathLocator(), QObject* parent = nullptr,
                           std::unique_ptr<SerialLine> line = {});

    static PortLocator portDevicePathLocator();

    void setCommPort(qint16 number) override;
    qint16 CommPort() const override;
    bool setSettings(const QString& settings) override;
    QString Settings() const override;
    void setPortOpen(bool open) override;
    bool PortOpen() const override;
    OpenFailure lastOpenFailure() const override;
    std::optional<PortHolder> lastOpenHolder() const override;
    void setInputMode(int mode) override;
    void setInputLen(int length) override;
    void setInBufferCount(int count) override;
    int InBufferCount() const override;
    void setOutBufferCount(int count) override;
    void setSThreshold(int threshold) override;
    void setRThreshold(int threshold) override;
    int RThreshold() const override;
    void setOutput(const QByteArray& bytes) override;
    QByteArray Input() override;
    int CommEvent() const override;

private:
    void onBytesArrived();
    void onLineFailed(bool deviceGone);
    void onPortError(bool deviceGone, quint64 openCount);
    void raise(int event);

    PortLocator m_locator;
    std::unique_ptr<SerialLine> m_line;
    qint16 m_portNumber = 1;
    QString m_settings = QStringLiteral("9600,N,8,1");
    LineSettings m_lineSettings;
    OpenFailure m_openFailure = OpenFailure::None;
    std::optional<PortHolder> m_openHolder;
    int m_inputLen = 0;
    int m_rThreshold = 0;
    int m_commEvent = 0;
    quint64 m_openCount = 0;  // tells a late error of an earlier opening from one of the current
};
