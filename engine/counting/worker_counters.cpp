/*
 * Lends counters to threads from a free list and translates their tables to shared ids. The mutex
 * covers only the lending and returning, so counting itself runs unlocked. carry_over and trim
 * take no lock, which is why no counter may be out while they run.
 */
#include "engine/counting/worker_counters.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace tess {

WorkerCounters::Counter& WorkerCounters::take() {
    const auto me = std::this_thread::get_id();
    const std::lock_guard<std::mutex> hold(guard_);
    if (free_.empty()) {
        all_.push_back(std::make_unique<Counter>());
        all_.back()->last_user = me;
        return *all_.back();
    }
    auto at = std::find_if(free_.begin(), free_.end(), [&](const Counter* c) { return c->last_user == me; });
    // Otherwise takes the counter given back last.
    if (at == free_.end()) at = std::prev(free_.end());
    Counter* c = *at;
    free_.erase(at);
    c->last_user = me;
    return *c;
}

void WorkerCounters::give_back(Counter& c) {
    const std::lock_guard<std::mutex> hold(guard_);
    free_.push_back(&c);
}

bool WorkerCounters::carry_over(Counted& counted, TermIndex& shared, std::string_view text) {
    Counter& by = *counted.by;
    // The dictionary may have grown since the last table; its new ids start as NONE while the
    // known translations stay.
    if (by.shared.size() < by.dictionary.size()) by.shared.resize(by.dictionary.size(), TermIndex::NONE);
    const std::less_equal<const char*> at_or_before;
    bool borrowed = false;
    for (auto& entry : counted.table.entries) {
        uint32_t& id = by.shared[entry.id];
        if (id == TermIndex::NONE) {
            const std::string_view term = by.dictionary.term(entry.id);
            // Only a giant term can be a view, and the counter's view points into the text of the
            // first document it saw the term in, which is this one whenever the term is new here.
            const bool view = term.size() >= DenseCounter::GIANT && by.dictionary.borrowed(entry.id) &&
                              at_or_before(text.data(), term.data()) &&
                              at_or_before(term.data() + term.size(), text.data() + text.size());
            if (view) {
                // intern_borrowed also returns the index of a term already present, without
                // keeping the view, so only a grown dictionary shows that the view was taken.
                const size_t before = shared.size();
                id = shared.intern_borrowed(term);
                borrowed |= shared.size() > before;
            } else {
                id = shared.intern(term);
            }
        }
        entry.id = id;
    }
    return borrowed;
}

void WorkerCounters::trim() {
    for (auto& c : all_) {
        if (c->dictionary.size() <= WORKER_TERMS) continue;
        // Replaced whole, because the translations in `shared` are indexed by the ids of the
        // dictionary that goes away.
        c = std::make_unique<Counter>();
    }
    // Rebuilt because the old list may point to counters just destroyed.
    free_.clear();
    for (auto& c : all_) free_.push_back(c.get());
}

}  // namespace tess
