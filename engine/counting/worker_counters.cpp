/*
 * Keeps a pool of counters that threads borrow, count on and return, and turns the tables they
 * produce into ones using a shared dictionary's ids. A table leaves `finish` with its counter's
 * own ids and a pointer to that counter, may wait in `ahead_`, and gets its final ids in
 * `carry_over`. `guard_` covers the pool and the waiting tables, while each counter's `guard`
 * covers its published views.
 */
#include "engine/counting/worker_counters.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace tess {

std::shared_ptr<WorkerCounters::Counter> WorkerCounters::take() {
    const auto me = std::this_thread::get_id();
    std::shared_ptr<Counter> c;
    {
        const std::lock_guard<std::mutex> hold(guard_);
        auto at = std::find_if(free_.begin(), free_.end(), [&](const auto& f) { return f->last_user == me; });
        // Without one of its own, the thread gets the counter given back last.
        if (at == free_.end() && !free_.empty()) at = std::prev(free_.end());
        if (at != free_.end()) {
            c = std::move(*at);
            free_.erase(at);
        }
    }
    if (!c) c = std::make_shared<Counter>();
    c->last_user = me;
    return c;
}

bool WorkerCounters::reusable(const Counter& c) { return c.dictionary.size() <= WORKER_TERMS && !c.counter.borrowed(); }

WorkerCounters::Counted WorkerCounters::finish(std::shared_ptr<Counter> c) {
    Counted out{c->counter.take(), c, c->dictionary.size()};
    {
        // Appends only the new ids: with 3 views published and 5 terms, ids 3 and 4. This must
        // precede `give_back`, after which another thread may grow the dictionary.
        const std::lock_guard<std::mutex> hold(c->guard);
        for (size_t id = c->published.size(); id < c->dictionary.size(); ++id)
            c->published.push_back(c->dictionary.term(static_cast<uint32_t>(id)));
    }
    give_back(std::move(c));
    return out;
}

void WorkerCounters::give_back(std::shared_ptr<Counter> c) {
    if (!reusable(*c)) return;  // the tables counted on it hold it while they need it
    const std::lock_guard<std::mutex> hold(guard_);
    free_.push_back(std::move(c));
}

// The ids remembered in `by.shared` hold for one index only, so each call on a counter needs the
// same `shared`. A table goes through once, as its ids are overwritten in place.
bool WorkerCounters::carry_over(Counted& counted, TermIndex& shared, std::string_view text) {
    Counter& by = *counted.by;
    if (by.known.size() < counted.terms) {
        // Copied under the lock because another thread's `finish` may reallocate `published`; the
        // loop below then reads `known` without locking.
        const std::lock_guard<std::mutex> hold(by.guard);
        by.known.insert(by.known.end(), by.published.begin() + static_cast<std::ptrdiff_t>(by.known.size()),
                        by.published.begin() + static_cast<std::ptrdiff_t>(counted.terms));
    }
    if (by.shared.size() < counted.terms) by.shared.resize(counted.terms, TermIndex::NONE);
    // Orders pointers into unrelated buffers too, which the built-in `<=` leaves unspecified.
    const std::less_equal<const char*> at_or_before;
    bool borrowed = false;
    for (auto& entry : counted.table.entries) {
        uint32_t& id = by.shared[entry.id];
        if (id == TermIndex::NONE) {
            const std::string_view term = by.known[entry.id];
            // Only a giant term can be a view into the text (the counter's copies live in its own
            // arena), and a counter that took one counts nothing after it, so the view is this
            // document's whenever it lies inside its text.
            const bool view = term.size() >= DenseCounter::GIANT && at_or_before(text.data(), term.data()) &&
                              at_or_before(term.data() + term.size(), text.data() + text.size());
            if (view) {
                const size_t before = shared.size();
                id = shared.intern_borrowed(term);
                // A term already in `shared` keeps its old entry, so only growth means the view
                // was taken.
                borrowed |= shared.size() > before;
            } else {
                id = shared.intern(term);
            }
        }
        entry.id = id;
    }
    return borrowed;
}

void WorkerCounters::keep_ahead(uint64_t document, size_t setting, Counted counted) {
    const std::lock_guard<std::mutex> hold(guard_);
    auto& slots = ahead_[document];
    // Setting 2 on a new document makes three slots; a null `by` marks the first two as empty.
    if (slots.size() <= setting) slots.resize(setting + 1);
    slots[setting] = std::move(counted);
}

std::optional<WorkerCounters::Counted> WorkerCounters::take_ahead(uint64_t document, size_t setting) {
    const std::lock_guard<std::mutex> hold(guard_);
    const auto at = ahead_.find(document);
    if (at == ahead_.end() || at->second.size() <= setting || !at->second[setting].by) return std::nullopt;
    std::optional<Counted> out(std::move(at->second[setting]));
    at->second[setting] = {};
    // The document's entry goes with its last table.
    if (std::none_of(at->second.begin(), at->second.end(), [](const Counted& c) { return c.by != nullptr; }))
        ahead_.erase(at);
    return out;
}

}  // namespace tess
