#include "worker_launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "background.h"
#include "launch_argument.h"

namespace tess::worker {

namespace {

constexpr int EXIT_BAD_LAUNCH = 2;
constexpr int EXIT_UNREADABLE_REQUEST = 3;

// The descriptor named on the command line, or -1 unless it is a plain decimal number naming an
// open socket: the argument comes from outside, so it is checked before anything is read from it.
int channel_descriptor(std::string_view arg) {
    if (arg.empty() || arg.size() > 9) return -1;
    int fd = 0;
    for (char c : arg) {
        if (c < '0' || c > '9') return -1;
        fd = fd * 10 + (c - '0');
    }
    struct stat st {};
    if (fd <= STDERR_FILENO || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return -1;
    return fd;
}

}  // namespace

bool is_worker_launch(int argc, char** argv) {
    return argc >= 2 && argv[1] && std::strcmp(argv[1], WORKER_FD_ARGUMENT) == 0;
}

int run_worker(int argc, char** argv) {
    int fd = argc == 3 ? channel_descriptor(argv[2]) : -1;
    if (fd < 0) {
        std::fprintf(stderr, "%s must be followed by the descriptor of the worker's channel, and nothing else.\n",
                     WORKER_FD_ARGUMENT);
        return EXIT_BAD_LAUNCH;
    }
    // Anything the worker might start must not inherit the channel, and a vanished window must
    // show up as a failed send, not as a signal.
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    std::signal(SIGPIPE, SIG_IGN);
    WorkerEnd end = background(fd);
    ::close(fd);
    if (end == WorkerEnd::unreadable) {
        std::fprintf(stderr, "The worker received a request it could not read and stopped.\n");
        return EXIT_UNREADABLE_REQUEST;
    }
    return 0;
}

}  // namespace tess::worker
