#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/counting/term_counts.h"
#include "engine/counting/term_index.h"

namespace tess {

// The dictionaries and counters of the threads that count one list's documents at once. A thread
// takes a counter, counts a document into that counter's own dictionary and gives it back with
// the table; the calling thread then carries the table over to the shared dictionary, one
// document after the other in request order, so that the shared ids, and everything that follows
// them, come out as one thread counting alone would make them, whichever thread counted which
// document. Carrying over may run while other threads count on the same counters: it reads a
// counter's terms from the views each count publishes when it gives the counter back, never from
// the dictionary another thread may be growing.
//
// A counter keeps its dictionary from document to document, and remembers the shared id of each
// of its terms, so carrying a table over costs one array lookup per type once a term is known. A
// counter whose dictionary passed WORKER_TERMS terms, or took a giant term as a view into its
// text, is not handed out again (the tables counted on it keep it until they are carried over),
// so the threads do not hold a large list's terms again each and no view outlives its text.
class WorkerCounters {
public:
    struct Counter {
        TermIndex dictionary;
        DenseCounter counter{dictionary};
        std::thread::id last_user;  // the thread that used it last
        // The views of the dictionary's terms by id, as each count gave them, under `guard`.
        std::mutex guard;
        std::vector<std::string_view> published;
        // Carrying over's own, calling thread only: the published views it copied, and by own id
        // the id in the shared dictionary, or NONE.
        std::vector<std::string_view> known;
        std::vector<uint32_t> shared;
    };
    // A table counted by `by`, its ids still those of by's dictionary, of which it uses the first
    // `terms`.
    struct Counted {
        TermCounts table;
        std::shared_ptr<Counter> by;
        size_t terms = 0;
    };

    // A counter no other thread holds, made when none is free; the one this thread used last when
    // it is free, so that a dictionary stays in one core's caches. Thread-safe.
    std::shared_ptr<Counter> take();
    // The table counted on `c` since it was taken, and `c` given back. Thread-safe.
    Counted finish(std::shared_ptr<Counter> c);
    // Gives back a counter whose count failed (and was reset). Thread-safe.
    void give_back(std::shared_ptr<Counter> c);
    // Rewrites the ids of a counted table to those of `shared`, interning its new terms in table
    // order; a giant term the counter holds as a view into `text` (the counted document's) is
    // borrowed into `shared` in turn. Returns whether `shared` took such a view. Calling thread
    // only, in the order the tables are to take their ids.
    static bool carry_over(Counted& counted, TermIndex& shared, std::string_view text);

    // Tables counted before their documents were asked for (ListRun::count_ahead), by document
    // identity and setting. Thread-safe.
    void keep_ahead(uint64_t document, size_t setting, Counted counted);
    std::optional<Counted> take_ahead(uint64_t document, size_t setting);

    static constexpr size_t WORKER_TERMS = size_t{1} << 18;

private:
    // Whether `c` may be handed out again.
    static bool reusable(const Counter& c);

    std::mutex guard_;
    std::vector<std::shared_ptr<Counter>> free_;
    std::unordered_map<uint64_t, std::vector<Counted>> ahead_;  // by document, one slot per setting
};

}  // namespace tess
