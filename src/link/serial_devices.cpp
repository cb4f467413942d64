#include "link/serial_devices.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

QtSerialDeviceEnumerator::QtSerialDeviceEnumerator(QString byIdFolder)
    : m_byIdFolder(std::move(byIdFolder))
{
}

QList<SerialDevice> QtSerialDeviceEnumerator::devices() const
{
    const QHash<QString, QString> stableNames = stableDeviceNames(m_byIdFolder);
    QList<SerialDevice> devices;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports) {
        SerialDevice device;
        device.path = port.systemLocation();
        device.description = port.description();
        device.manufacturer = port.manufacturer();
        device.serialNumber = port.serialNumber();
        if (port.hasVendorIdentifier() && port.hasProductIdentifier())
            device.usbId = usbIdText(port.vendorIdentifier(), port.productIdentifier());
        device.stableName = stableNames.value(QFileInfo(device.path).canonicalFilePath());
        devices.append(device);
    }
    return devices;
}

QHash<QString, QString> stableDeviceNames(const QString& byIdFolder)
{
    QHash<QString, QString> names;
    const QDir folder(byIdFolder);
    const QFileInfoList links = folder.entryInfoList(QDir::System | QDir::Files, QDir::Name);
    for (const QFileInfo& link : links) {
        const QString device = link.canonicalFilePath();  // empty for a dangling link
        if (link.isSymLink() && !device.isEmpty() && !names.contains(device))
            names.insert(device, link.absoluteFilePath());
    }
    return names;
}

QString usbIdText(quint16 vendorId, quint16 productId)
{
    return QStringLiteral("%1:%2").arg(vendorId, 4, 16, QLatin1Char('0')).arg(productId, 4, 16, QLatin1Char('0'));
}
