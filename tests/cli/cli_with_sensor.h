#pragma once

#include "support/virtual_sensor_process.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// A pattern that must match the whole text, lines and all.
inline QRegularExpression whole(const QString& pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

// A time as the tool prints it: 2026-12-13T10:00:00.000Z.
inline const QString kTime = QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z");

// One run of tv4182e-cli: its exit, and what it wrote where.
struct CliRun {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // Errors are one line each.
    QList<QByteArray> errorLines() const
    {
        QList<QByteArray> lines = err.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
};

// The run ended by itself with `code`; else its stderr says why.
#define VERIFY_RUN(run, code)                                                                        \
    do {                                                                                             \
        QVERIFY((run).finished);                                                                     \
        QCOMPARE((run).exitStatus, QProcess::NormalExit);                                            \
        QVERIFY2((run).exitCode == (code), qPrintable(QStringLiteral("exit %1, stderr: %2")          \
                                                          .arg((run).exitCode)                       \
                                                          .arg(QString::fromUtf8((run).err))));      \
    } while (false)

inline void startCli(QProcess& process, const QStringList& arguments)
{
    process.setProgram(QStringLiteral(TV4182E_CLI_PATH));
    process.setArguments(arguments);
    process.start();
}

// `prepare` may redirect or close the program's standard streams first.
inline CliRun runCli(const QStringList& arguments, const std::function<void(QProcess&)>& prepare = {})
{
    QProcess process;
    if (prepare)
        prepare(process);
    startCli(process, arguments);
    CliRun run;
    run.finished = process.waitForFinished(60000);
    if (!run.finished)
        process.kill();
    process.waitForFinished(5000);
    run.exitStatus = process.exitStatus();
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The virtual sensor on COM4, keeping a log of the requests it saw.
class LoggingSensor {
public:
    explicit LoggingSensor(const QStringList& arguments = {})
        : m_sensor(arguments + QStringList{QStringLiteral("--timestamps"), m_log.filePath(QStringLiteral("log"))})
    {
        m_started = m_log.isValid() && m_sensor.start();
    }

    bool started() const { return m_started; }
    QString portsFolder() const { return m_sensor.portsFolder(); }

    // Its process leaves, and its pty closes, as an unplugged adapter.
    void stop() { m_sensor.stop(); }
    // Back on the same COM number, on a new pty: the adapter plugged in again.
    bool restart() { return m_sensor.start(); }

    // Stops the sensor, which writes its log as it leaves, and counts the requests in it.
    int requestsSeen()
    {
        stop();
        QFile log(m_log.filePath(QStringLiteral("log")));
        if (!log.open(QIODevice::ReadOnly))
            return -1;
        return int(log.readAll().count("rx "));
    }

private:
    QTemporaryDir m_log;
    VirtualSensorProcess m_sensor;
    bool m_started = false;
};
