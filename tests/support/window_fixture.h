#pragma once

#include "app/frm_main.h"
#include "support/fake_comm_control.h"
#include "support/recording_message_boxes.h"
#include "support/reply_bytes.h"
#include "support/settings_fixture.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>

// A window over a port, started from a comm.set with the given content (no
// file for a null content).
template <class Port>
struct BasicWindowFixture {
    explicit BasicWindowFixture(const QByteArray& commSet = QByteArrayLiteral("4,9600\r\n"))
    {
        settingsPath = writeCommSet(folder, commSet);
        window = std::make_unique<frmMain>(port, boxes, settingsPath);
    }

    const MainWindowControls& c() const { return window->controls(); }

    QTemporaryDir folder;
    QString settingsPath;
    Port port;
    RecordingMessageBoxes boxes;
    std::unique_ptr<frmMain> window;
};

using WindowFixture = BasicWindowFixture<FakeCommControl>;
