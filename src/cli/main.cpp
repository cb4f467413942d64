// tv4182e-cli: the sensor from a terminal, a script or a data logger.
#include "cli/cli_run.h"
#include "cli/console.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    holdClosedStandardDescriptors();
    // For the program's own folder (where "COMn" links live) and its arguments.
    QCoreApplication app(argc, argv);
    return runCli(QCoreApplication::arguments(), stdout, stderr);
}
