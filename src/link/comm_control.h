#pragma once

#include "link/gateway_problem.h"
#include "link/open_failure.h"
#include "link/port_holder.h"
#include "link/wire_event.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The serial communications control the window drives, one instance named
// MSComm1. Its members keep the classic control's names so that the handlers
// read like the steps they perform. All calls come from the UI thread, and
// OnComm is delivered there between other handlers.
class CommControl : public QObject {
    Q_OBJECT
public:
    // CommEvent values.
    static constexpr int kEventReceive = 2;       // at least RThreshold bytes are buffered
    static constexpr int kEventPortError = 1000;  // the device failed or vanished while open

    // Why the last attempt to open failed.
    using OpenFailure = ::OpenFailure;

    using QObject::QObject;
    ~CommControl() override = default;

    // Port number 1 to 255; a value outside is refused, as is any change while open.
    virtual void setCommPort(qint16 number) = 0;
    virtual qint16 CommPort() const = 0;

    // "9600,N,8,1": speed, parity, data bits, stop bits, in effect when the
    // port opens. A text the control cannot honour is refused and the
    // previous settings stay. Returns whether it was taken.
    virtual bool setSettings(const QString& settings) = 0;
    virtual QString Settings() const = 0;

    // Opening an absent or busy port fails; the port then reads as closed
    // and OpenFailure says why.
    //
    // A port that names a serial-to-Ethernet gateway opens without waiting:
    // it reads open at once and makes its connection in the background, and
    // what is written meanwhile leaves once the connection stands. OpenEnded
    // tells when that is over: the port then reads open, or closed with the
    // reason in lastOpenFailure and lastGatewayProblem.
    virtual void setPortOpen(bool open) = 0;
    virtual bool PortOpen() const = 0;
    virtual OpenFailure lastOpenFailure() const = 0;
    // Who holds the port, when the last open found it busy and the system tells.
    virtual std::optional<PortHolder> lastOpenHolder() const { return std::nullopt; }
    // An open port whose gateway connection is still being made.
    virtual bool PortConnecting() const { return false; }
    // Why the last open of a gateway's port failed, with the gateway's
    // address (or the malformed name the port gave); none for a serial port.
    virtual std::optional<GatewayProblem> lastGatewayProblem() const { return std::nullopt; }
    // False while the port chosen names a gateway: the baud in Settings is
    // then the gateway's business, not ours.
    virtual bool LineHasBaudRate() const { return true; }

    virtual void setInputMode(int mode) = 0;  // 1: Input returns bytes
    virtual void setInputLen(int length) = 0;  // 0: Input returns everything buffered

    // Setting 0 discards received bytes not yet read.
    virtual void setInBufferCount(int count) = 0;
    virtual int InBufferCount() const = 0;
    // Setting 0 discards bytes not yet sent.
    virtual void setOutBufferCount(int count) = 0;
    virtual void setSThreshold(int threshold) = 0;

    // Once the input buffer holds at least this many bytes, OnComm fires with
    // CommEvent 2; 0 means no receive events.
    virtual void setRThreshold(int threshold) = 0;
    virtual int RThreshold() const = 0;

    // Writes the bytes in order, unchanged. Ignored while closed.
    virtual void setOutput(const QByteArray& bytes) = 0;
    // Every buffered byte; the buffer keeps them until InBufferCount is set to 0.
    virtual QByteArray Input() = 0;

    // The kind of the event being delivered.
    virtual int CommEvent() const = 0;

signals:
    void OnComm();
    // A gateway's port finished opening in the background, either way.
    void OpenEnded();
    // What crossed the wire where it differs from the bytes written and
    // read: Modbus TCP's ADUs, and those the line dropped, with why.
    void WireCrossed(const WireEvent& event);
};
