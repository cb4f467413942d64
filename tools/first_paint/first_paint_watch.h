#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

// Watches a window for its first paint: `onPaint` runs as the paint event
// arrives, `afterPaint` once that paint has been handled (the whole window
// is on screen then). Either may be empty.
class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> onPaint, std::function<void()> afterPaint)
        : QObject(window), m_window(window), m_onPaint(std::move(onPaint)), m_afterPaint(std::move(afterPaint))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            if (m_onPaint)
                m_onPaint();
            if (m_afterPaint)
                QTimer::singleShot(0, this, m_afterPaint);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    std::function<void()> m_onPaint;
    std::function<void()> m_afterPaint;
    bool m_painted = false;
};
