#include "virtual_display.h"

#include "process_usage.h"

#include <xcb/xcb.h>

#include <cctype>
#include <cstdlib>
#include <poll.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kServerStartLimit = 15s;
constexpr auto kLookStep = 2ms;

}  // namespace

VirtualDisplay::VirtualDisplay(const WorkFolder& folder) : m_folder(folder) {}

bool VirtualDisplay::start(std::string& error)
{
    const std::string server = programOnPath("Xvfb");
    if (server.empty()) {
        error = "Xvfb is not installed";
        return false;
    }
    // -displayfd: the server takes the first free display and writes its
    // number there once it accepts clients. 96 dots per inch, as the window
    // was laid out for. -noreset: it would otherwise start over, refusing
    // clients for a moment, whenever its last client leaves.
    const std::string numberFile = m_folder.file("display");
    if (!m_server.start(server, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-dpi", "96", "-nolisten", "tcp", "-noreset"},
                        {}, numberFile, error))
        return false;
    const auto giveUp = std::chrono::steady_clock::now() + kServerStartLimit;
    for (;;) {
        const std::string text = fileText(numberFile);
        if (!text.empty() && text.back() == '\n' && std::isdigit(static_cast<unsigned char>(text.front()))) {
            m_name = ":" + text.substr(0, text.size() - 1);
            return true;
        }
        if (m_server.waitFor(0ms) || std::chrono::steady_clock::now() > giveUp) {
            error = "the virtual X server did not start";
            return false;
        }
        std::this_thread::sleep_for(kLookStep);
    }
}

WindowMapWatch::~WindowMapWatch()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool WindowMapWatch::connect(const std::string& displayName, std::string& error)
{
    m_connection = xcb_connect(displayName.c_str(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        error = "cannot connect to the virtual X server " + displayName;
        return false;
    }
    // Every map of a child of the root window, i.e. of every top-level window,
    // is reported to whoever asked for the root's substructure events.
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* failure =
        xcb_request_check(m_connection, xcb_change_window_attributes_checked(m_connection, screen->root,
                                                                             XCB_CW_EVENT_MASK, &mask));
    if (failure) {
        free(failure);
        error = "cannot watch the root window of " + displayName;
        return false;
    }
    return true;
}

std::optional<std::int64_t> WindowMapWatch::waitForMap(std::chrono::milliseconds limit)
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const std::int64_t now = monotonicNs();
            const bool map = (event->response_type & ~0x80) == XCB_MAP_NOTIFY;
            // Menus and tooltips bypass the window manager; a program's window does not.
            const bool topLevel = map && !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
            free(event);
            if (topLevel)
                return now;
        }
        if (xcb_connection_has_error(m_connection))
            return std::nullopt;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        if (left <= 0ms)
            return std::nullopt;
        pollfd ready{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&ready, 1, int(left.count()));
    }
}
