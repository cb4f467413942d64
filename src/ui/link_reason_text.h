#pragma once

#include "link/port_assignment.h"
#include "link/port_naming.h"
#include "link/settings_file.h"

#include <QString>

// The window's words for what the link layer reports as values. (Why a port
// would not open is worded in open_failure_text.)

// Why a port number could not be given or taken back, e.g.
// "无法建立 /…/ports/COM5：Not a directory".
QString portLinkFailureText(const PortLinkFailure& failure);

// What a port opens, for its tooltip: "/dev/ttyS3", "…/COM4 → /dev/ttyUSB0",
// "…/COM4 → by-id name → /dev/ttyUSB0", or "…/COM8 → …（设备不在）".
QString portRouteText(const PortRoute& route);

// Why comm.set could not be saved: "无法保存串口设置到 PATH：REASON".
QString settingsWriteFailureText(const SettingsWriteFailure& failure);
