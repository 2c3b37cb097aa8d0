// The memory of a search taken the window's way: the texts imported in this process (the window),
// sent to a worker process that runs the search, and the table sent back and decoded here. Prints
// one JSON line with both processes' peak resident memory and the text size.
//
//   window_path_bench FOLDER QUERY
//
// The program is its own worker (the default executable of the handle), as the window is.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/worker/exchange.h"
#include "app/worker/worker_handle.h"
#include "app/worker/worker_launch.h"
#include "engine/files/import.h"

namespace {

using namespace tess;
using namespace tess::worker;

Reply run(WorkerHandle& h, const Request& q, bool starting, const Docs& documents = {}) {
    Exchange x(h.conn(), q, starting);
    x.documents = documents;
    x.start();
    x.wait();
    return x.reply ? *x.reply : Reply::error("no reply");
}

// The peak resident memory of a running process in bytes, from /proc (VmHWM); 0 when unknown.
long long peak_of(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (is_worker_launch(argc, argv)) return run_worker(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_path_bench FOLDER QUERY\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const Docs docs = import_paths({argv[1]}).documents;
    size_t bytes = 0;
    for (const auto& d : docs) bytes += d->text.size();
    const long long import_peak = peak_of(::getpid());  // the texts as imported, before any exchange
    AnalysisSettings cfg;
    cfg.query = argv[2];
    cfg.regex = false;

    WorkerHandle h;
    const bool starting = h.ensure_started();
    run(h, {"none", std::monostate{}}, starting);  // start-up and "ready", nothing else
    const Reply r = run(h, h.build_request("Search", docs, {}, cfg), false, docs);
    const auto* table = std::get_if<ResultTable>(&r.data);
    if (!table) {
        std::fprintf(stderr, "The search failed: %s\n", r.message().c_str());
        return 1;
    }
    const long long worker_peak = peak_of(h.pid());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf(
        "{\"op\": \"window-path\", \"text_bytes\": %zu, \"rows\": %zu, \"rss_window\": %lld, "
        "\"rss_worker\": %lld, \"rss_window_after_import\": %lld, \"wall\": %.3f}\n",
        bytes, tess::row_count(*table), static_cast<long long>(self.ru_maxrss) * 1024, worker_peak, import_peak, wall);
    h.close_and_wait();
    return 0;
}
