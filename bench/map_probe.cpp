// Starts a program and prints the seconds from its launch to the first window mapped on the X
// display, seen as a MapNotify on the root window (SubstructureNotify), then ends the program.
// Polling tools such as xdotool look only every half second; the event arrives at once.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

extern char** environ;

namespace {

constexpr int TimeoutMilliseconds = 20000;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "map_probe: %s\n", what);
    std::exit(2);
}

// Waits for the next MapNotify; false when the time is up or the server went away.
bool waitForMap(xcb_connection_t* connection) {
    const int fd = xcb_get_file_descriptor(connection);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMilliseconds);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & ~0x80) == XCB_MAP_NOTIFY;
            std::free(event);
            if (mapped)
                return true;
        }
        if (xcb_connection_has_error(connection))
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        fail("usage: map_probe PROGRAM [ARGUMENT...]");
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        fail("cannot connect to the X display");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error = xcb_request_check(
        connection,
        xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    if (error)
        fail("cannot listen on the root window");

    const auto launched = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[1], nullptr, nullptr, argv + 1, environ) != 0)
        fail("cannot start the program");
    const bool mapped = waitForMap(connection);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - launched;

    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    if (!mapped)
        fail("no window was mapped");
    std::printf("%.6f\n", elapsed.count());
    return 0;
}
