#pragma once
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {

// Runs `body` in a child process, as an ordinary user when asked (nobody, when the suite runs as
// root, since root may write anywhere); the child's exit status is what `body` returns, -1 when it
// did not exit by itself.
template <class Body>
int in_child(Body body, bool ordinary_user) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (ordinary_user && ::getuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            std::_Exit(98);
        std::_Exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

template <class Body>
int as_ordinary_user(Body body) {
    return in_child(body, true);
}

// The user id an ordinary user of the child processes above has.
inline uid_t ordinary_uid() { return ::getuid() == 0 ? 65534 : ::getuid(); }

}  // namespace testing_support
