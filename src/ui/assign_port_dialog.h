#pragma once

#include "link/port_assignment.h"
#include "link/serial_devices.h"

#include <QDialog>
#include <QList>
#include <QTimer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

// "分配串口设备…": lists the serial devices the system reports, with the COM
// number each is assigned to, and gives a chosen device a number; or gives
// the number to a serial-to-Ethernet gateway (its mode, host and port). It
// only makes and removes links: no port is opened or closed here, and the
// window takes a new assignment when its port is picked or saved again.
class AssignPortDialog : public QDialog {
    Q_OBJECT
public:
    // Column of each fact in the device list.
    enum Column { Path, Assigned, Description, Manufacturer, SerialNumber, UsbId, StableName, ColumnCount };

    static constexpr int kRefreshMs = 1000;  // a device plugged in shows within about a second
    // The TCP ports gateways listen on unless set otherwise: Modbus TCP's
    // registered port, and a common one for raw serial over TCP.
    static constexpr int kModbusTcpPort = 502;
    static constexpr int kRtuOverTcpPort = 4001;

    // `openPortNumber` is the port open in the window now, 0 for none.
    AssignPortDialog(const SerialDeviceEnumerator& enumerator, PortAssignments assignments,
                     int openPortNumber, QWidget* parent = nullptr);

    // Reads the devices and the links again; the chosen device stays chosen
    // while it is present.
    void refresh();

private:
    struct Row {
        SerialDevice device;
        QList<int> numbers;
        friend bool operator==(const Row&, const Row&) = default;
    };

    void fillList();
    void deviceChosen();
    void numberChosen();
    void showNumberTarget();
    void gatewayEdited();
    void gatewayModeChosen();
    void updateAssignable();
    // The gateway the fields name; none, with the operator told why, when
    // they name none.
    std::optional<GatewayAddress> chosenGateway();
    void assignChosen();
    void removeChosen();
    const Row* chosenRow() const;
    int chosenNumber() const;
    void showResult(const QString& text, bool failed);
    QString takesEffectNote(int number) const;

    const SerialDeviceEnumerator& m_enumerator;
    const PortAssignments m_assignments;
    const int m_openPortNumber;
    QList<Row> m_rows;

    QRadioButton* m_toDevice = nullptr;
    QRadioButton* m_toGateway = nullptr;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_gatewayMode = nullptr;
    QLineEdit* m_gatewayHost = nullptr;
    QSpinBox* m_gatewayPort = nullptr;
    QComboBox* m_number = nullptr;
    QLabel* m_numberTarget = nullptr;
    QPushButton* m_assign = nullptr;
    QPushButton* m_remove = nullptr;
    QLabel* m_status = nullptr;
    QTimer m_refresh;
};
