#pragma once

namespace tess::worker {

// The private argument that starts the program as the worker: followed by the number of the
// inherited descriptor of the worker's end of the channel.
inline constexpr const char* WORKER_FD_ARGUMENT = "--tessarow-worker-fd";

}  // namespace tess::worker
