#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/counting/term_index.h"

namespace tess {

// One document's N-gram counts as (term id, count) pairs in first-counted order, the ids taken
// from a term dictionary shared by every table of a ListCache. Eight bytes per type and no
// strings of its own, so adding it to a list's totals is array additions by id.
struct TermCounts {
    struct Entry {
        uint32_t id;
        uint32_t count;
    };
    std::vector<Entry> entries;
    // Counts above UINT32_MAX (only possible in a text of more than 4 GiB), by position in
    // `entries`; their entry holds UINT32_MAX.
    std::vector<std::pair<uint32_t, int64_t>> large;

    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    uint32_t id_at(size_t i) const { return entries[i].id; }
    int64_t count_at(size_t i) const {
        const uint32_t c = entries[i].count;
        return c == UINT32_MAX ? large_count(i) : c;
    }
    // The sum of the counts: the document's N-grams.
    int64_t total() const;
    // Appends a term id with its count (> 0).
    void push(uint32_t id, int64_t count);
    // The count of the term with id `id`, 0 when it is not counted here. Linear: for the few user
    // items only.
    int64_t count_of(uint32_t id) const;
    // Sets the count of `id`, appending it when new.
    void set(uint32_t id, int64_t count);

private:
    int64_t large_count(size_t i) const;
};

using TermCountsPtr = std::shared_ptr<const TermCounts>;

// Counts one document at a time into a dense array indexed by term id: counting a term is one
// lookup in the shared dictionary and one increment, and the ids first seen in this document are
// listed in order as they come. The array is reused across documents and left all zero by take().
class DenseCounter {
public:
    explicit DenseCounter(TermIndex& dictionary) : dictionary_(dictionary) {}

    // Terms from this size up are giant (no word is that long): one found in the text given to
    // borrow_from is kept in the dictionary as a view into that text instead of a copy.
    static constexpr size_t GIANT = size_t{64} * 1024;

    // Inlined into the scanners' loops: it runs once per token.
    [[gnu::always_inline]] void add(std::string_view term) {
        const uint32_t id = term.size() < GIANT ? dictionary_.intern(term) : intern_giant(term);
        if (id >= counts_.size()) widen();
        if (counts_[id]++ == 0) touched_.push_back(id);
    }
    // The text being counted, whose giant terms the dictionary may keep as views; the caller keeps
    // it alive as long as the dictionary lives, and learns from borrowed() whether it must.
    void borrow_from(std::string_view text) {
        text_ = text;
        borrowed_ = false;
    }
    bool borrowed() const { return borrowed_; }
    // The counts since the last take() or reset(), in first-counted order; the counter starts over.
    TermCounts take();
    // Forgets the counts since the last take(), as after a stopped count.
    void reset();
    // Drops the array, for a dictionary that starts over.
    void release();

private:
    [[gnu::noinline]] void widen();
    [[gnu::noinline]] uint32_t intern_giant(std::string_view term);

    TermIndex& dictionary_;
    std::vector<uint64_t> counts_;
    std::vector<uint32_t> touched_;
    std::string_view text_;
    bool borrowed_ = false;
};

}  // namespace tess
