#pragma once

#include "link/gateway_address.h"
#include "link/bus_line.h"

#include <QtPlugin>

#include <functional>
#include <memory>

// Makes a line to a gateway of the mode asked for, driven the way its user
// sets its notices; null when the program has no gateway lines.
using GatewayLineMaker = std::function<std::unique_ptr<BusLine>(GatewayAddress::Mode mode)>;

// The gateway lines need Qt's network library, about 1.5 MB of a process's
// memory once loaded. The window keeps them in a plugin of their own, loaded
// the first time it opens a port that names a gateway, so that a window
// on serial ports never maps that library. The command-line tool links the
// lines instead.
class GatewayLinePlugin {
public:
    virtual ~GatewayLinePlugin() = default;
    virtual std::unique_ptr<BusLine> makeLine(GatewayAddress::Mode mode) = 0;
};
#define TV4182E_GATEWAY_LINE_PLUGIN_IID "example.tv4182e.GatewayLinePlugin/1"
Q_DECLARE_INTERFACE(GatewayLinePlugin, TV4182E_GATEWAY_LINE_PLUGIN_IID)

// Where the plugin is: in the library folder beside the program's folder,
// the same way in the build tree and where the package installs it.
QString gatewayLinePluginPath();

// A maker that loads the plugin at its first call and keeps it loaded. A
// plugin that cannot be loaded (a broken install) makes no line, and the
// loader's reason goes to the program's standard error once.
GatewayLineMaker pluginGatewayLines();
