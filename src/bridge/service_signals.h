#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

// SIGTERM and SIGINT (stop) and SIGHUP (reload) as Qt signals, read from a
// signalfd on the event loop. block() must run first thing in main, before
// any thread starts, so that every thread leaves these signals to the
// descriptor.
class ServiceSignals : public QObject {
    Q_OBJECT

public:
    static void block();

    explicit ServiceSignals(QObject* parent = nullptr);
    ~ServiceSignals() override;
    bool isValid() const { return m_descriptor >= 0; }

signals:
    void stopAsked(int signalNumber);
    void reloadAsked();

private:
    void read();

    int m_descriptor = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
