#pragma once

#include "child_process.h"
#include "sensor_run.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct xcb_connection_t;

// A virtual X server (Xvfb) of its own, on the first free display number, so
// that start-up is measured with a real window system and no other program's
// windows. Stopped when this object goes.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const WorkFolder& folder);

    // Returns once the server accepts clients.
    bool start(std::string& error);
    // ":N"
    const std::string& name() const { return m_name; }

private:
    const WorkFolder& m_folder;
    ChildProcess m_server;
    std::string m_name;
};

// Watches the display for the first top-level window to be mapped, as the
// server sees it: the moment a program's window appears, whatever toolkit
// made it. Connect before the program starts, so no map goes unseen.
class WindowMapWatch {
public:
    WindowMapWatch() = default;
    ~WindowMapWatch();
    WindowMapWatch(const WindowMapWatch&) = delete;
    WindowMapWatch& operator=(const WindowMapWatch&) = delete;

    bool connect(const std::string& displayName, std::string& error);
    // The monotonic time (ns) at which the next top-level window was mapped,
    // or nothing when none was within `limit`.
    std::optional<std::int64_t> waitForMap(std::chrono::milliseconds limit);

private:
    xcb_connection_t* m_connection = nullptr;
};
