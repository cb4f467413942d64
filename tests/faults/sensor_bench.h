#pragma once

#include "app/frm_main.h"
#include "link/qt_comm_control.h"
#include "support/recording_message_boxes.h"
#include "support/ui_actions.h"
#include "support/virtual_sensor_process.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace faults {

// Six fixed registers, so that every reply of a well-behaved sensor is the same
// 17 bytes: 25.34 ℃, 45.12 %, ... as in kWholeReply.
inline const QStringList kSensorValues{"--values", "2534,4512,100,101,250,3599"};
inline const QString kWholeReply = QStringLiteral(" 01 03 0C 09 E6 11 A0 00 64 00 65 00 FA 0E 0F 63 EB");
inline const QStringList kHeldTexts{"25.34", "45.12", "1000", "101", "2.50", "359.9"};
inline const QString kFirstValue = kHeldTexts[0];
constexpr int kCom4Entry = 3;  // "COM4" is the fourth entry of the port list
constexpr int kReplyWaitMs = 5000;

// The real window and port against a virtual sensor on COM4 that a test may
// stop, restart or swap for another, as an operator unplugs or replaces a device.
struct SensorBench {
    // Starts the sensor, writes comm.set (unless commSet is null) and creates
    // the window, which opens the saved port. Returns whether all of it worked.
    bool start(const QStringList& sensorArguments = kSensorValues,
               const QByteArray& commSet = QByteArrayLiteral("4,9600\r\n"))
    {
        sensor = std::make_unique<VirtualSensorProcess>(sensorArguments);
        if (!sensor->start() || !folder.isValid())
            return false;
        if (settingsPath.isEmpty())
            settingsPath = folder.filePath(QStringLiteral("comm.set"));
        if (!commSet.isNull()) {
            QFile file(settingsPath);
            if (!file.open(QIODevice::WriteOnly) || file.write(commSet) != commSet.size())
                return false;
        }
        window = std::make_unique<frmMain>(port, boxes, settingsPath);
        return true;
    }

    // Unplugs the sensor and plugs in another, published under the same port name.
    bool replaceSensor(const QStringList& sensorArguments)
    {
        sensor.reset();
        sensor = std::make_unique<VirtualSensorProcess>(sensorArguments);
        return sensor->start();
    }

    // The operator picks a port from the list, which closes and reopens the port.
    void pickPort(int entry)
    {
        pickEntry(c().Combo1, entry);
    }

    const MainWindowControls& c() const { return window->controls(); }

    // Declared first so that it stops last, after the port has closed.
    std::unique_ptr<VirtualSensorProcess> sensor;
    QTemporaryDir folder;
    QString settingsPath;  // comm.set in folder unless set before start
    QtCommControl port;
    RecordingMessageBoxes boxes;
    std::unique_ptr<frmMain> window;
};

}  // namespace faults
