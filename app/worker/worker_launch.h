#pragma once

namespace tess::worker {

// Whether this process was started to run the worker loop (the program's own executable started
// with a private argument naming the inherited channel). Checked first thing at start-up.
bool is_worker_launch(int argc, char** argv);

// Runs the worker loop on the inherited channel until it closes; returns the process exit status.
int run_worker(int argc, char** argv);

}  // namespace tess::worker
