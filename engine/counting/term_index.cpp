#include "engine/counting/term_index.h"

#include <algorithm>
#include <functional>

namespace tess {

namespace {
// Arena blocks grow from FIRST_BLOCK by doubling up to MAX_BLOCK: a short text's table costs a
// few hundred bytes of arena, a large one few allocations.
constexpr size_t FIRST_BLOCK = 256;
constexpr size_t MAX_BLOCK = size_t{64} * 1024;
constexpr size_t MIN_SLOTS = 16;

// Gives 1 for 0 and 256 for 200. Slot counts must be powers of two because probing masks with size
// - 1.
size_t power_of_two_at_least(size_t n) {
    size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}
}  // namespace

TermIndex::TermIndex(const TermIndex& other) { *this = other; }

TermIndex& TermIndex::operator=(const TermIndex& other) {
    // Clearing the members below would destroy the source of a self-assignment.
    if (this == &other) return *this;
    // The views must point into our own arena, so the terms are stored afresh; the slots keep
    // their places because the indexes do not change.
    terms_.clear();
    blocks_.clear();
    block_used_ = block_size_ = arena_bytes_ = 0;
    next_block_ = std::min(MAX_BLOCK, power_of_two_at_least(other.arena_bytes_));
    terms_.reserve(other.terms_.size());
    for (auto t : other.terms_) terms_.push_back(store(t));  // borrowed ones too: the copy owns its terms
    borrowed_.clear();
    slots_ = other.slots_;
    return *this;
}

std::string_view TermIndex::store(std::string_view term) {
    if (term.empty()) return {};
    // A term is never split over two blocks: with 200 of the first 256 bytes used, a 100-byte term
    // opens a 512-byte block and the last 56 bytes stay unused.
    if (block_used_ + term.size() > block_size_) {
        // Never zero-filled: every byte handed out is written first.
        const size_t size = std::max(std::max(FIRST_BLOCK, next_block_), term.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        block_size_ = size;
        block_used_ = 0;
        arena_bytes_ += size;
        next_block_ = std::min(MAX_BLOCK, std::max(FIRST_BLOCK, next_block_) * 2);
    }
    char* dst = blocks_.back().get() + block_used_;
    std::memcpy(dst, term.data(), term.size());
    block_used_ += term.size();
    return {dst, term.size()};
}

void TermIndex::reserve(size_t types, size_t bytes) {
    if (!terms_.empty()) return;
    terms_.reserve(types);
    slots_.assign(std::max(MIN_SLOTS, power_of_two_at_least(types * 2)), Slot{});
    next_block_ = std::min(MAX_BLOCK, power_of_two_at_least(std::max(FIRST_BLOCK, bytes)));
}

uint32_t TermIndex::insert(std::string_view term, const Probe& key, size_t slot, bool copy) {
    const auto index = static_cast<uint32_t>(terms_.size());
    terms_.push_back(copy ? store(term) : term);
    if (!copy) borrowed_.push_back(index);
    slots_[slot] = Slot{key.tag, index + 1, key.head};
    if (terms_.size() * 2 > slots_.size()) grow();
    return index;
}

bool TermIndex::borrowed(uint32_t index) const {
    return std::find(borrowed_.begin(), borrowed_.end(), index) != borrowed_.end();
}

bool TermIndex::borrows_from(std::string_view bytes) const {
    // std::less_equal orders pointers into unrelated buffers consistently, which the built-in <=
    // does not promise.
    const std::less_equal<const char*> at_or_before;
    return std::any_of(borrowed_.begin(), borrowed_.end(), [&](uint32_t index) {
        const std::string_view t = terms_[index];
        return at_or_before(bytes.data(), t.data()) && at_or_before(t.data() + t.size(), bytes.data() + bytes.size());
    });
}

void TermIndex::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max(MIN_SLOTS, old.size() * 2), Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.index == 0) continue;
        size_t i = s.tag & mask;
        while (slots_[i].index != 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

size_t TermIndex::memory_bytes() const {
    return terms_.capacity() * sizeof(std::string_view) + slots_.capacity() * sizeof(Slot) + arena_bytes_;
}

}  // namespace tess
