// How long a corpus takes to reach the worker the first time, and a repeat that sends keys only.
// The program is its own worker (the default executable of the handle), as the window is.
//
//   worker_send_bench [MEGABYTES] [ACTION] [QUERY]
//
// With the default action "Transfer only", which no analysis answers to, the worker takes the texts,
// replaces its table and answers with an error: the times are those of the transport alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/worker/codec.h"
#include "app/worker/exchange.h"
#include "app/worker/worker_handle.h"
#include "app/worker/worker_launch.h"

namespace {

using namespace tess;
using namespace tess::worker;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Texts of about 100 KB each, English-like, with one rare word here and there.
Docs corpus(size_t megabytes) {
    const char* words[] = {"the",   "people", "of", "government", "freedom",      "nation", "and", "shall", "liberty",
                           "union", "in",     "to", "a",          "constitution", "we",     "our", "peace", "duty"};
    Docs docs;
    size_t total = megabytes << 20, made = 0;
    uint32_t seed = 12345;
    for (int i = 0; made < total; ++i) {
        std::string text;
        text.reserve(100 * 1024 + 32);
        while (text.size() < 100 * 1024) {
            seed = seed * 1103515245 + 12345;
            text += words[(seed >> 16) % (sizeof words / sizeof *words)];
            text += (seed >> 8) % 17 == 0 ? ". " : " ";
        }
        made += text.size();
        docs.push_back(make_document("text" + std::to_string(i) + ".txt", i % 2 ? "odd" : "even", std::move(text),
                                     "/bench/text" + std::to_string(i) + ".txt"));
    }
    return docs;
}

Reply run(WorkerHandle& h, const Request& q, bool starting, const Docs& documents = {}) {
    Exchange x(h.conn(), q, starting);
    x.documents = documents;  // a search's lines come back as places in these texts
    x.start();
    x.wait();
    return x.reply ? *x.reply : Reply::error("no reply");
}

}  // namespace

int main(int argc, char** argv) {
    if (is_worker_launch(argc, argv)) return run_worker(argc, argv);
    size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    std::string action = argc > 2 ? argv[2] : "Transfer only";
    AnalysisSettings cfg;
    cfg.query = argc > 3 ? argv[3] : "liberty";

    Docs docs = corpus(megabytes);
    size_t bytes = 0;
    for (const auto& d : docs) bytes += d->text.size();
    std::printf("corpus: %zu texts, %.1f MB; action \"%s\"\n", docs.size(), bytes / 1048576.0, action.c_str());

    WorkerHandle h;
    auto t = Clock::now();
    bool starting = h.ensure_started();
    Reply warm = run(h, {"none", std::monostate{}}, starting);  // start-up and "ready", nothing else
    std::printf("start the worker and take its ready: %8.1f ms\n", ms_since(t));

    for (const char* round : {"first request (every text)", "repeat (keys only)", "repeat (keys only)"}) {
        t = Clock::now();
        Request q = h.build_request(action, docs, {}, cfg);
        double build = ms_since(t);
        t = Clock::now();
        size_t size = encode(q).size();
        double encoding = ms_since(t);
        t = Clock::now();
        Reply r = run(h, q, false, docs);
        std::printf("%-28s %8.1f ms round trip (request %.1f MB; building %.1f ms, encoding %.1f ms) -> %s %s\n", round,
                    ms_since(t), size / 1048576.0, build, encoding, r.state.c_str(),
                    r.state == "error" ? r.message().c_str() : "");
    }
    return 0;
}
