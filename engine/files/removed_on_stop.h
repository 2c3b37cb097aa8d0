#pragma once
#include <string>

namespace tess {

// While one lives, a stop of the process by SIGINT, SIGTERM or SIGHUP removes the file at `path`
// before the process ends as that signal ends it (or runs the handler it had before). For files
// that must not outlive an unfinished write but have a name on the disk: where the system offers
// unnamed files, a file being written has no name to leave behind at all, and nothing can remove
// a file when the process is killed outright (SIGKILL).
//
// The handlers are installed with the first one made, for every signal the process does not
// ignore; they do only what a signal handler may (unlink), so they run safely on any thread. Up
// to 64 paths (each shorter than 4,096 bytes) are held at once; beyond that a path is not removed.
class RemovedOnStop {
public:
    explicit RemovedOnStop(const std::string& path);
    ~RemovedOnStop();
    RemovedOnStop(const RemovedOnStop&) = delete;
    RemovedOnStop& operator=(const RemovedOnStop&) = delete;

private:
    int slot_ = -1;
};

}  // namespace tess
