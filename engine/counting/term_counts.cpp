/*
 * Stores a document's counts compactly and gathers them by term id. The counter adds into an array
 * shared by successive documents, and take() turns the touched ids into a TermCounts and zeroes
 * their slots for the next one. Counts too big for 32 bits go to a side list keyed by position.
 */
#include "engine/counting/term_counts.h"

#include <algorithm>
#include <functional>

namespace tess {

// UINT32_MAX marks an entry whose count is in `large`, so a count of exactly 4294967295 goes there
// too.
void TermCounts::push(uint32_t id, int64_t count) {
    if (count >= UINT32_MAX) {
        large.emplace_back(static_cast<uint32_t>(entries.size()), count);
        entries.push_back({id, UINT32_MAX});
    } else {
        entries.push_back({id, static_cast<uint32_t>(count)});
    }
}

int64_t TermCounts::large_count(size_t i) const {
    for (const auto& [at, count] : large)
        if (at == i) return count;
    return UINT32_MAX;
}

int64_t TermCounts::total() const {
    int64_t sum = 0;
    for (size_t i = 0; i < entries.size(); ++i) sum += count_at(i);
    return sum;
}

int64_t TermCounts::count_of(uint32_t id) const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == id) return count_at(i);
    return 0;
}

void TermCounts::set(uint32_t id, int64_t count) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].id != id) continue;
        // A stale pair left here would be found first by large_count if this position later got
        // another large count.
        std::erase_if(large, [&](const auto& l) { return l.first == i; });
        if (count >= UINT32_MAX) {
            large.emplace_back(static_cast<uint32_t>(i), count);
            entries[i].count = UINT32_MAX;
        } else {
            entries[i].count = static_cast<uint32_t>(count);
        }
        return;
    }
    push(id, count);
}

TermCounts DenseCounter::take() {
    TermCounts out;
    out.entries.reserve(touched_.size());
    for (uint32_t id : touched_) {
        out.push(id, static_cast<int64_t>(counts_[id]));
        // add() lists an id when its slot is zero, so a leftover count would keep the term out of
        // the next table.
        counts_[id] = 0;
    }
    touched_.clear();
    return out;
}

uint32_t DenseCounter::intern_giant(std::string_view term) {
    const auto inside = [&] {
        // std::less_equal orders pointers even into unrelated buffers, where a plain <= is
        // unspecified.
        const std::less_equal<const char*> at_or_before;
        return !text_.empty() && at_or_before(text_.data(), term.data()) &&
               at_or_before(term.data() + term.size(), text_.data() + text_.size());
    };
    if (!inside()) return dictionary_.intern(term);
    const size_t before = dictionary_.size();
    const uint32_t id = dictionary_.intern_borrowed(term);
    // A term already in the dictionary adds no new view, so only growth counts as borrowing.
    borrowed_ |= dictionary_.size() > before;
    return id;
}

// Covers the id just interned, and at least doubles so that widening stays rare.
void DenseCounter::widen() { counts_.resize(std::max<size_t>(dictionary_.size(), counts_.size() * 2), 0); }

void DenseCounter::reset() {
    for (uint32_t id : touched_) counts_[id] = 0;
    touched_.clear();
}

void DenseCounter::release() {
    counts_ = {};
    touched_ = {};
}

}  // namespace tess
