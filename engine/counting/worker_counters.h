#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/counting/term_counts.h"
#include "engine/counting/term_index.h"

namespace tess {

// The dictionaries and counters of the threads that count one list's documents at once. A thread
// takes a counter, counts a document into that counter's own dictionary and gives it back; the
// calling thread then carries the table over to the shared dictionary, one document after the
// other in request order, so that the shared ids, and everything that follows them, come out as
// one thread counting alone would make them, whichever thread counted which document.
//
// A counter keeps its dictionary from document to document, and remembers the shared id of each
// of its terms, so carrying a table over costs one array lookup per type once a term is known.
// The documents counted must outlive this.
class WorkerCounters {
public:
    struct Counter {
        TermIndex dictionary;
        DenseCounter counter{dictionary};
        std::vector<uint32_t> shared;  // by own id: the id in the shared dictionary, or NONE
        std::thread::id last_user;     // the thread that used it last
    };
    // A table counted by `by`, its ids still those of by's dictionary.
    struct Counted {
        TermCounts table;
        Counter* by = nullptr;
    };

    // A counter no other thread holds, made when none is free; the one this thread used last when
    // it is free, so that a dictionary stays in one core's caches. Thread-safe.
    Counter& take();
    // Gives a counter back. Thread-safe.
    void give_back(Counter& c);
    // Rewrites the ids of a counted table to those of `shared`, interning its new terms in table
    // order; a giant term the counter's dictionary holds as a view into `text` is borrowed into
    // `shared` in turn. Returns whether `shared` took such a view. Calling thread only, with no
    // counter in use.
    static bool carry_over(Counted& counted, TermIndex& shared, std::string_view text);
    // Starts over the dictionaries that grew beyond WORKER_TERMS, so that a list with many types
    // does not hold them once more per thread. Calling thread only, with no counter in use.
    void trim();

    static constexpr size_t WORKER_TERMS = size_t{1} << 18;

private:
    std::mutex guard_;
    std::vector<std::unique_ptr<Counter>> all_;
    std::vector<Counter*> free_;
};

}  // namespace tess
