#pragma once

#include "link/serial_devices.h"

#include <QList>
#include <QString>

#include <optional>

// Why a port number could not be given or taken back; the window words it.
struct PortLinkFailure {
    enum class Reason {
        CannotMake,          // the link, or the folder for it, could not be made: systemError
        FolderLeadsNowhere,  // the ports folder is a link to a folder that does not exist
        NotALink,            // COMn is a file or folder of its own, and is left as it is
        CannotRemove,        // the link could not be removed: systemError
    };
    Reason reason = Reason::CannotMake;
    QString link{};          // the COMn path
    int systemError = 0;     // the errno of the step that failed, where one did
    QString folder{};        // FolderLeadsNowhere: the ports folder
    QString folderTarget{};  // FolderLeadsNowhere: the folder it names
    bool operator==(const PortLinkFailure&) const = default;
};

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
    std::optional<PortLinkFailure> assign(int portNumber, const SerialDevice& device) const;

    // Takes COMn away. Only a link is removed; a missing one is not a failure.
    std::optional<PortLinkFailure> remove(int portNumber) const;

    // What COMn names now, as written in the link; empty when there is none.
    QString target(int portNumber) const;

    // The numbers whose links lead to the device, lowest first.
    QList<int> numbersOf(const SerialDevice& device) const;

private:
    QString m_folder;
};
