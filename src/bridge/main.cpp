// tv4182e-bridge: the sensors of every bus into MQTT and a Prometheus endpoint.
#include "bridge/bridge_run.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    return runBridge(argc, argv);
}
