#pragma once

#include "process_usage.h"

#include <QEvent>
#include <QObject>
#include <QTimer>

#include <functional>

// Installed as an event filter on a window: notes its first paint event, and
// calls onFirstPaint once that paint has been handled.
class FirstPaintWatch final : public QObject {
public:
    using QObject::QObject;

    std::int64_t paintedAtNs = 0;
    std::function<void()> onFirstPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && paintedAtNs == 0) {
            paintedAtNs = monotonicNs();
            if (onFirstPaint)
                QTimer::singleShot(0, this, onFirstPaint);
        }
        return QObject::eventFilter(watched, event);
    }
};
