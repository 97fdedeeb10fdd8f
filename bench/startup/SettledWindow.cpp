// Time to a program's settled window, seen from outside as the X server shows it, the same way for
// any program: starts the command, copies the root window's pixels over and over, and prints the
// milliseconds from the start to the last change of the picture, once it has not changed for
// `quiet` seconds (or "timeout" after `limit` seconds). Then ends the command's process group. The
// screen must show nothing else (a fresh Xvfb without a window manager); the resolution is the
// time one copy takes (a few milliseconds at 1280x1024).
//
//   settled_window QUIET LIMIT COMMAND [ARGUMENTS...]
#include <xcb/xcb.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A hash of the root window's pixels; 0 when they cannot be had.
size_t screenHash(xcb_connection_t* connection, const xcb_screen_t* screen) {
    xcb_get_image_cookie_t cookie =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                      screen->width_in_pixels, screen->height_in_pixels, ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection, cookie, nullptr);
    if (!reply)
        return 0;
    const std::string_view pixels(reinterpret_cast<const char*>(xcb_get_image_data(reply)),
                                  static_cast<size_t>(xcb_get_image_data_length(reply)));
    const size_t hash = std::hash<std::string_view>()(pixels);
    std::free(reply);
    return hash;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s QUIET LIMIT COMMAND [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const double quiet = std::atof(argv[1]);
    const double limit = std::atof(argv[2]);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X server\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const size_t blank = screenHash(connection, screen);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    setpgid(child, child);
    size_t last = blank;
    double lastChange = -1;
    bool settled = false;
    while (secondsSince(start) < limit) {
        const size_t now = screenHash(connection, screen);
        const double at = secondsSince(start);
        if (now != last && now == blank && lastChange >= 0) {
            settled = true; // the window went away again (a probe that ends itself)
            break;
        }
        if (now != last) {
            last = now;
            lastChange = at;
        } else if (lastChange >= 0 && last != blank && at - lastChange >= quiet) {
            settled = true;
            break;
        }
    }
    kill(-child, SIGTERM);
    usleep(200000);
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    if (settled)
        std::printf("%.1f\n", lastChange * 1000);
    else
        std::printf("timeout\n");
    return settled ? 0 : 1;
}
