#include "worker_process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/records/errors.h"
#include "launch_argument.h"

namespace tess::worker {

namespace {

constexpr int EXIT_NOT_STARTED = 127;

[[noreturn]] void fail_start(const std::string& why) {
    throw Error("The background process could not be started: " + why);
}

std::string reason(int err) {
    std::string s = std::strerror(err);
    if (!s.empty() && s.back() != '.') s += '.';
    return s;
}

// The highest descriptor number worth marking one by one when the kernel cannot mark a range.
int descriptor_limit() {
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 65536;
    return static_cast<int>(std::min<rlim_t>(r.rlim_cur, 65536));
}

// Runs in the child between fork and exec: only async-signal-safe calls, nothing allocated.
[[noreturn]] void become_worker(const char* path, char* const argv[], int channel, int report, pid_t window,
                                int limit) {
    int err = 0;
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) err = errno;
    // The window may have died before the line above took effect; then nobody would end us.
    if (!err && ::getppid() != window) ::_exit(EXIT_NOT_STARTED);
    if (!err) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Nothing of the window's but the channel may survive into the worker.
        if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
            for (int fd = 3; fd < limit; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        if (::fcntl(channel, F_SETFD, 0) != 0) err = errno;
    }
    if (!err) {
        ::execv(path, argv);
        err = errno;
    }
    // The report pipe closes on a successful exec; a number on it tells the window why we failed.
    ssize_t ignored = ::write(report, &err, sizeof err);
    (void)ignored;
    ::_exit(EXIT_NOT_STARTED);
}

}  // namespace

WorkerProcess spawn_worker(const std::string& executable) {
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) fail_start(reason(errno));
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        int err = errno;
        ::close(channel[0]);
        ::close(channel[1]);
        fail_start(reason(err));
    }

    // Everything the child needs is prepared here: after fork it may not allocate.
    std::string fd_text = std::to_string(channel[1]);
    std::vector<char*> argv = {const_cast<char*>(executable.c_str()), const_cast<char*>(WORKER_FD_ARGUMENT),
                               fd_text.data(), nullptr};
    pid_t window = ::getpid();
    int limit = descriptor_limit();

    pid_t pid = ::fork();
    if (pid == 0) become_worker(executable.c_str(), argv.data(), channel[1], report[1], window, limit);
    int fork_error = errno;
    // The window drops its copy of the child's end at once, so that a dead child reads as a
    // closed channel.
    ::close(channel[1]);
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        ::close(channel[0]);
        fail_start(reason(fork_error));
    }

    int child_error = 0;
    ssize_t got;
    do got = ::read(report[0], &child_error, sizeof child_error);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got > 0) {
        ::close(channel[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        fail_start(got == sizeof child_error ? reason(child_error) : "the new process ended at once.");
    }
    return {pid, channel[0]};
}

}  // namespace tess::worker
