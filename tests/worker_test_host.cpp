// Stands in for the window's executable: it recognises a worker launch and runs the worker loop.
#include <cstdio>

#include "app/worker/worker_launch.h"

int main(int argc, char** argv) {
    if (tess::worker::is_worker_launch(argc, argv)) return tess::worker::run_worker(argc, argv);
    std::fprintf(stderr, "This program only runs as the worker of the tests.\n");
    return 2;
}
