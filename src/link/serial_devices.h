#pragma once

#include <QHash>
#include <QList>
#include <QString>

// One serial device as the system reports it.
struct SerialDevice {
    QString path;          // /dev/ttyUSB0
    QString description;
    QString manufacturer;
    QString serialNumber;
    QString usbId;         // vendor:product in hex, "0403:6001"; empty when not USB
    QString stableName;    // the /dev/serial/by-id/… link that leads to it, if any

    // Where a port assignment should point: the stable name keeps the same
    // adapter on its number across re-plugging, whatever ttyUSBn it gets.
    QString linkTarget() const { return stableName.isEmpty() ? path : stableName; }

    friend bool operator==(const SerialDevice&, const SerialDevice&) = default;
};

// The serial devices present now.
class SerialDeviceEnumerator {
public:
    virtual ~SerialDeviceEnumerator() = default;
    virtual QList<SerialDevice> devices() const = 0;
};

// The devices QSerialPortInfo lists, with their stable names from the by-id folder.
class QtSerialDeviceEnumerator final : public SerialDeviceEnumerator {
public:
    explicit QtSerialDeviceEnumerator(QString byIdFolder = QStringLiteral("/dev/serial/by-id"));
    QList<SerialDevice> devices() const override;

private:
    QString m_byIdFolder;
};

// For each device the links in the folder lead to, by its resolved path:
// the link's own path. When several lead to one device, the first by name.
QHash<QString, QString> stableDeviceNames(const QString& byIdFolder);

// "0403:6001".
QString usbIdText(quint16 vendorId, quint16 productId);
