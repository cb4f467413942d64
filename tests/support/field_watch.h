#pragma once

#include "app/frm_main.h"
#include "link/comm_control.h"

#include <QLineEdit>
#include <QMap>
#include <QObject>
#include <QStringList>

// Looks at the window's value boxes after every event of its port, once the
// window has handled it: each box may show only what the device holds, what
// it showed when the watch began, or the test's own marker "?". Anything else
// is a value the device never sent, and is kept as a complaint.
class FieldWatch {
public:
    // `held`: box name -> the text of the device's value there.
    FieldWatch(const frmMain& window, CommControl& port, const QMap<QString, QString>& held)
    {
        for (auto box = held.cbegin(); box != held.cend(); ++box) {
            const auto* field = window.findChild<const QLineEdit*>(box.key());
            if (!field) {
                m_complaints << QStringLiteral("no box %1").arg(box.key());
                continue;
            }
            m_boxes.append({field, QStringList{box.value(), field->text(), QStringLiteral("?")}});
        }
        // Connected after the window's own handler, so it runs after it.
        QObject::connect(&port, &CommControl::OnComm, &m_context, [this] { look(); });
    }

    // Empty while every box has shown only what it may.
    QStringList complaints() const { return m_complaints; }
    int eventsSeen() const { return m_events; }

private:
    struct Box {
        const QLineEdit* field;
        QStringList allowed;
    };

    void look()
    {
        ++m_events;
        for (const Box& box : m_boxes) {
            if (!box.allowed.contains(box.field->text()))
                m_complaints << QStringLiteral("event %1: %2 shows \"%3\", not one of %4")
                                    .arg(m_events)
                                    .arg(box.field->objectName(), box.field->text(), box.allowed.join(QLatin1Char('|')));
        }
    }

    QObject m_context;
    QList<Box> m_boxes;
    QStringList m_complaints;
    int m_events = 0;
};

// The device's values, box by box, for a sensor run with fixed measurements
// and its parameters and address as they leave the factory.
inline QMap<QString, QString> heldBySensor(const QStringList& measurementTexts, const QString& address = "1")
{
    const QStringList parameters{"1.0000", "1.0000", "0", "4000", "20000", "0", "3000", "0",
                                 "0",      "1.0000", "0", "0",    "400",   "2000", "0", "3600"};
    QMap<QString, QString> held;
    for (int k = 0; k < measurementTexts.size(); ++k)
        held.insert(QStringLiteral("txtValue(%1)").arg(k), measurementTexts[k]);
    for (int i = 0; i < parameters.size(); ++i)
        held.insert(QStringLiteral("txtsetValue(%1)").arg(i), parameters[i]);
    held.insert(QStringLiteral("txtSetID(0)"), address);
    held.insert(QStringLiteral("txtStationID"), address);
    return held;
}
