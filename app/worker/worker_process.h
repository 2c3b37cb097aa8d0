#pragma once
#include <sys/types.h>

#include <string>

namespace tess::worker {

struct WorkerProcess {
    pid_t pid = -1;
    int conn = -1;  // the window's end of the channel
};

// Starts `executable` (no shell; a fixed argument vector) as the worker, handing it one end of a new
// channel. The child ends when the calling thread's process ends; call this from a thread that lives
// as long as the process (the kernel ties the child to the thread that started it). Every other
// descriptor of ours is closed in the child. Throws tess::Error when the program cannot be started.
WorkerProcess spawn_worker(const std::string& executable);

}  // namespace tess::worker
