#include "bridge/bridge_run.h"

#include "bridge/bridge_config.h"
#include "bridge/bridge_log.h"
#include "bridge/bridge_service.h"
#include "bridge/descriptor_limit.h"
#include "bridge/mqtt_connection.h"
#include "bridge/service_signals.h"
#include "tv4182e_version.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

constexpr int kExitDone = 0;
constexpr int kExitCannotServe = 1;
constexpr int kExitBadUsage = 2;

void print(std::FILE* to, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to);
}

}  // namespace

int runBridge(int argc, char** argv)
{
    // Before any thread exists, so that every thread leaves these signals
    // to the service's descriptor.
    ServiceSignals::block();
    // A broker or a scraper gone mid-write is an error to handle, not a reason to die.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tv4182e-bridge"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Polls the TV4182E sensors of every bus and publishes their readings to MQTT, with Home "
                       "Assistant discovery, and to a Prometheus endpoint."));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("The configuration file (default %1).").arg(QLatin1String(kDefaultConfigPath)),
                                    QStringLiteral("FILE"), QString::fromLatin1(kDefaultConfigPath));
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("Check the file, print a line for each bus, and exit."));
    parser.addOption(config);
    parser.addOption(check);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    if (!parser.parse(QCoreApplication::arguments())) {
        print(stderr, QStringLiteral("tv4182e-bridge: %1 (see --help)\n").arg(parser.errorText()));
        return kExitBadUsage;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return kExitDone;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("tv4182e-bridge %1\n").arg(QLatin1String(kProgramVersion)));
        return kExitDone;
    }
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("tv4182e-bridge: unexpected argument %1 (see --help)\n")
                          .arg(quoted(parser.positionalArguments().first())));
        return kExitBadUsage;
    }

    const QString path = parser.value(config);
    const ConfigResult loaded =
        loadBridgeConfig(path, parser.isSet(check) ? ConfigTrials::WhatTheServiceNeeds : ConfigTrials::FileOnly);
    if (const auto* errors = std::get_if<ConfigErrors>(&loaded)) {
        for (const QString& line : errors->lines())
            print(stderr, line + QLatin1Char('\n'));
        return kExitBadUsage;
    }
    const BridgeConfig& bridgeConfig = std::get<BridgeConfig>(loaded);
    if (parser.isSet(check)) {
        for (const QString& warning : bridgeConfig.warnings)
            print(stderr, warning + QLatin1Char('\n'));
        for (const BusSettings& bus : bridgeConfig.buses)
            print(stdout, busSummary(bus) + QLatin1Char('\n'));
        return kExitDone;
    }

    // Each bus's thread needs descriptors of its own, which run out long
    // before memory does: the limit is raised now, or the file refused.
    if (const auto shortage = descriptorShortage(bridgeConfig.buses.size())) {
        print(stderr, QStringLiteral("%1: %2\n").arg(printable(path), *shortage));
        return kExitBadUsage;
    }
    for (const QString& warning : bridgeConfig.warnings)
        logEvent(warning);

    ServiceSignals serviceSignals;
    int status = kExitDone;
    {
        BridgeService service(path, bridgeConfig);
        QObject::connect(&serviceSignals, &ServiceSignals::stopAsked, &service, &BridgeService::stop);
        QObject::connect(&serviceSignals, &ServiceSignals::reloadAsked, &service, &BridgeService::reload);
        QObject::connect(&service, &BridgeService::stopped, &app, [] { QCoreApplication::exit(kExitDone); });
        status = service.start() ? QCoreApplication::exec() : kExitCannotServe;
    }
    releaseMqttLibrary();
    return status;
}
