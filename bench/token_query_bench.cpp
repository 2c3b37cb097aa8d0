// A token query against a plain search over the same annotated texts, the worker's way: the
// vertical files imported once, then, by turns, the token query [lemma="make"] []{0,3} [pos="N.*"]
// and the plain query "make", each a search that answers with line places through a token cache
// of the worker's size. Prints one JSON line a turn with both wall and CPU times and the lines.
//
//   token_query_bench FOLDER [TURNS]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/analysis/analyze.h"
#include "vertical_import.h"

namespace {

using namespace tess;

double cpu_seconds() {
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    return static_cast<double>(self.ru_utime.tv_sec + self.ru_stime.tv_sec) +
           static_cast<double>(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
}

struct Timed {
    double wall;
    double cpu;
    size_t lines;
};

Timed search(const Docs& docs, const AnalysisSettings& cfg) {
    TokenCache cache;  // the worker's bound, far below the corpus's tokens: as a first search finds it
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_seconds();
    const ResultTable t = analyze_with_places("Search", docs, {}, cfg, &cache);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), cpu_seconds() - c0,
            row_count(t)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: token_query_bench FOLDER [TURNS]\n");
        return 2;
    }
    const int turns = argc == 3 ? std::atoi(argv[2]) : 5;
    const std::optional<Docs> read = bench::vertical_documents(argv[1]);
    if (!read) return 1;
    const Docs& docs = *read;
    size_t text = 0;
    for (const auto& d : docs) text += d->text.size();
    AnalysisSettings tokens;
    tokens.query = "[lemma=\"make\"] []{0,3} [pos=\"N.*\"]";
    tokens.token_query = true;
    AnalysisSettings plain;
    plain.query = "make";
    plain.regex = false;
    for (int turn = 0; turn <= turns; ++turn) {
        const Timed a = search(docs, tokens);
        const Timed b = search(docs, plain);
        if (turn == 0) continue;  // warms the caches of both
        std::printf(
            "{\"op\": \"token_query\", \"text_bytes\": %zu, \"texts\": %zu, \"token_wall\": %.4f, "
            "\"token_cpu\": %.4f, \"token_lines\": %zu, \"plain_wall\": %.4f, \"plain_cpu\": %.4f, "
            "\"plain_lines\": %zu}\n",
            text, docs.size(), a.wall, a.cpu, a.lines, b.wall, b.cpu, b.lines);
    }
    return 0;
}
