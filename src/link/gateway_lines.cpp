#include "link/gateway_lines.h"

#include <QCoreApplication>
#include <QPluginLoader>

#include <cstdio>

QString gatewayLinePluginPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" TV4182E_PLUGIN_DIR_FROM_PROGRAM "/")
           + QStringLiteral(TV4182E_GATEWAY_LINE_PLUGIN_FILE);
}

GatewayLineMaker pluginGatewayLines()
{
    return [](GatewayAddress::Mode mode) -> std::unique_ptr<BusLine> {
        // One loader for the program's life: the lines made from it must
        // never outlive its code.
        static QPluginLoader* const loader = [] {
            auto* made = new QPluginLoader(gatewayLinePluginPath());
            if (!made->load())
                std::fprintf(stderr, "tv4182e: %s\n", qPrintable(made->errorString()));
            return made;
        }();
        auto* plugin = qobject_cast<GatewayLinePlugin*>(loader->instance());
        return plugin ? plugin->makeLine(mode) : nullptr;
    };
}
