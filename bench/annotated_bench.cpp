// The memory of an annotated corpus in each process, taken the window's way: the vertical files
// imported here (the window), a list by lemma counted here with the window's list cache, and a
// search of "the" and a collocation by tag run by a worker process over the same texts. Prints one
// JSON line with the files' and the texts' sizes and the peak resident memory at each stage.
//
//   annotated_bench FOLDER
//
// The program is its own worker (the default executable of the handle), as the window is.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/worker/exchange.h"
#include "app/worker/worker_handle.h"
#include "app/worker/worker_launch.h"
#include "engine/analysis/wordlist.h"
#include "engine/counting/list_cache.h"
#include "vertical_import.h"
#include "worker_run.h"

namespace {

using namespace tess;
using namespace tess::worker;

using bench::peak_of;
using bench::run;

uintmax_t file_bytes(const std::string& folder) {
    uintmax_t bytes = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file()) bytes += e.file_size();
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (is_worker_launch(argc, argv)) return run_worker(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: annotated_bench FOLDER\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const std::optional<Docs> read = bench::vertical_documents(argv[1]);
    if (!read) return 1;
    const Docs& docs = *read;
    size_t text = 0, tokens = 0, annotation = 0;
    for (const auto& d : docs) {
        text += d->text.size();
        tokens += d->annotation->tokens.size();
        annotation += d->annotation->memory_bytes();
    }
    const double imported_at = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long long import_peak = peak_of(::getpid());

    AnalysisSettings lemmas;
    lemmas.mode = "Lemma";
    ListCache cache;
    const ResultTable list = fast_list(docs, lemmas, cache);
    const long long list_peak = peak_of(::getpid());
    const double listed_at = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    WorkerHandle h;
    const bool starting = h.ensure_started();
    run(h, {"none", std::monostate{}}, starting);  // start-up and "ready", nothing else
    AnalysisSettings search;
    search.query = "the";
    search.regex = false;
    const Reply found = run(h, h.build_request("Search", docs, {}, search), false, docs);
    AnalysisSettings around;
    around.query = "people";
    around.regex = false;
    around.mode = "POS";
    const Reply collocates = run(h, h.build_request("Collocation", docs, {}, around), false, docs);
    const auto* lines = std::get_if<ResultTable>(&found.data);
    const auto* table = std::get_if<ResultTable>(&collocates.data);
    if (!lines || !table) {
        std::fprintf(stderr, "An analysis failed: %s%s\n", found.message().c_str(), collocates.message().c_str());
        return 1;
    }
    const long long worker_peak = peak_of(h.pid());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf(
        "{\"op\": \"annotated\", \"file_bytes\": %ju, \"text_bytes\": %zu, \"tokens\": %zu, \"annotation_bytes\": "
        "%zu, \"texts\": %zu, \"list_rows\": %zu, \"lines\": %zu, \"collocates\": %zu, \"rss_window_after_import\": "
        "%lld, \"rss_window_after_list\": %lld, \"rss_window\": %lld, \"rss_worker\": %lld, \"import_wall\": %.3f, "
        "\"list_wall\": %.3f, \"wall\": %.3f}\n",
        file_bytes(argv[1]), text, tokens, annotation, docs.size(), list.rows.size(), row_count(*lines),
        table->rows.size(), import_peak, list_peak, static_cast<long long>(self.ru_maxrss) * 1024, worker_peak,
        imported_at, listed_at - imported_at, wall);
    h.close_and_wait();
    return 0;
}
