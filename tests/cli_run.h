#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace testing_support {

// The lines of `text`, without their line feeds; no empty last line for a final line feed.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

// Bounds on a run of the command line: its address space in bytes (0: none), set in the child
// before it starts, with the number of threads fixed as given (0: the default), since each thread's
// stack takes address space too.
struct Limits {
    size_t address_space = 0;
    int threads = 0;
};

// Runs the built tessarow-cli with `args` directly (no shell), standard input empty. Standard
// output goes to `stdout_path` when one is given (then `out` stays empty).
inline Run cli(const std::vector<std::string>& args, const std::string& stdout_path = {}, const Limits& limits = {}) {
    TempDir dir;
    const auto out_path = stdout_path.empty() ? dir.path() / "out" : std::filesystem::path(stdout_path);
    const auto err_path = dir.path() / "err";
    std::vector<std::string> argv_storage = {TESSAROW_CLI};
    argv_storage.insert(argv_storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | (stdout_path.empty() ? O_TRUNC : 0), 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (limits.threads > 0) setenv("TESSAROW_THREADS", std::to_string(limits.threads).c_str(), 1);
        if (limits.address_space > 0) {
            const rlimit bound{limits.address_space, limits.address_space};
            if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    Run r;
    int wstatus = 0;
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    if (stdout_path.empty()) r.out = read_file(out_path);
    r.err = read_file(err_path);
    return r;
}

}  // namespace testing_support
