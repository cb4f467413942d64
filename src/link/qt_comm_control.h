#pragma once

#include "link/comm_control.h"
#include "link/gateway_lines.h"
#include "link/bus_line.h"

#include <functional>
#include <memory>

// CommControl on a line, on the UI thread: the line's notices become OnComm
// events. Each open chooses the line the port leads to: the serial line
// (QtSerialLine unless a test gives another), or, for a port that names a
// gateway, a gateway's line of that mode, made on first use (by the plugin
// unless told otherwise).
class QtCommControl final : public CommControl {
    Q_OBJECT
public:
    using PortLocator = std::function<QString(int portNumber)>;

    explicit QtCommControl(PortLocator locator = portDevicePathLocator(), QObject* parent = nullptr,
                           std::unique_ptr<BusLine> serialLine = {},
                           GatewayLineMaker gatewayLines = pluginGatewayLines());

    static PortLocator portDevicePathLocator();

    void setCommPort(qint16 number) override;
    qint16 CommPort() const override;
    bool setSettings(const QString& settings) override;
    QString Settings() const override;
    void setPortOpen(bool open) override;
    bool PortOpen() const override;
    OpenFailure lastOpenFailure() const override;
    std::optional<PortHolder> lastOpenHolder() const override;
    bool PortConnecting() const override;
    std::optional<GatewayProblem> lastGatewayProblem() const override;
    bool LineHasBaudRate() const override;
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
    void openSerialPort(const QString& target);
    void openGateway(const QString& target);
    // The line to a gateway of the mode, kept for the next open; null when
    // the program has no gateway lines.
    BusLine* gatewayLine(GatewayAddress::Mode mode);
    // Tells this control of what the line tells, while it is the line in use.
    void listenTo(BusLine& line);

    void onBytesArrived();
    void onLineFailed(bool deviceGone);
    void onPortError(bool deviceGone, quint64 openCount);
    void onConnectEnded(OpenFailure failure);
    void raise(int event);

    PortLocator m_locator;
    std::unique_ptr<BusLine> m_serialLine;
    GatewayLineMaker m_gatewayLines;
    std::unique_ptr<BusLine> m_gatewayLine;
    GatewayAddress::Mode m_gatewayMode = GatewayAddress::Mode::ModbusTcp;
    BusLine* m_line = nullptr;  // the line of the last open, the serial line before any
    bool m_gatewayChosen = false;  // the last open was of a port that names a gateway
    bool m_connecting = false;     // open, and the gateway's connection not yet made

    // Bytes read from the line and not yet discarded. Reading takes them
    // from the line: a Modbus TCP line tells an answer taken only when it is
    // read, and the ones never read as dropped.
    QByteArray m_input;
    qint16 m_portNumber = 1;
    QString m_settings = QStringLiteral("9600,N,8,1");
    LineSettings m_lineSettings;
    OpenFailure m_openFailure = OpenFailure::None;
    std::optional<PortHolder> m_openHolder;
    std::optional<GatewayProblem> m_gatewayProblem;
    int m_inputLen = 0;
    int m_rThreshold = 0;
    int m_commEvent = 0;
    quint64 m_openCount = 0;  // tells a late error of an earlier opening from one of the current
};
