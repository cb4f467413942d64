#pragma once

#include "link/serial_devices.h"

#include <QList>
#include <QString>

#include <optional>

// Port numbers given to serial devices: the link COMn in the ports folder,
// which port naming then opens for port n.
class PortAssignments {
public:
    static constexpr int kFirstNumber = 1;
    static constexpr int kLastNumber = 16;

    explicit PortAssignments(QString folder);

    const QString& folder() const { return m_folder; }
    QString linkPath(int portNumber) const;

    // Points COMn at the device's stable name where it has one, else at its
    // path. An existing COMn is replaced in one step, so that an open of COMn
    // meets the old device or the new, never none. Creates the folder when it
    // is missing. Returns the failure with the system's reason; nothing is
    // changed then.
    std::optional<QString> assign(int portNumber, const SerialDevice& device) const;

    // Takes COMn away. Only a link is removed; a missing one is not a failure.
    std::optional<QString> remove(int portNumber) const;

    // What COMn names now, as written in the link; empty when there is none.
    QString target(int portNumber) const;

    // The numbers whose links lead to the device, lowest first.
    QList<int> numbersOf(const SerialDevice& device) const;

private:
    QString m_folder;
};
