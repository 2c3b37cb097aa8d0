/*
 * Maps the bytes of a term to a dense index through a hash table of plain numbers, while the bytes
 * themselves sit in blocks that are never resized. A lookup hashes the term, folds the hash to 32
 * bits and probes linearly from there. Interning makes room first and probes second, because
 * growing moves entries and would invalidate the slot the probe found.
 */
#include "term_index.h"

#include <algorithm>
#include <cstring>

namespace tess {

namespace {

constexpr size_t MIN_BLOCK = 64 * 1024;
constexpr size_t MIN_SLOTS = 16;

inline uint64_t mix(uint64_t a, uint64_t b) {
    __uint128_t r = static_cast<__uint128_t>(a) * b;
    return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}

inline uint32_t short_hash(uint64_t h) { return static_cast<uint32_t>(h ^ (h >> 32)); }

}  // namespace

uint64_t TermIndex::hash(std::string_view s) {
    // Multiply-fold over 8-byte words: terms are short, so few rounds, and the 128-bit product
    // spreads every input bit over the half that picks the slot.
    const char* p = s.data();
    size_t n = s.size();
    // The length goes into the seed because the tail is padded with zeros: "a" and "a" followed by
    // a NUL would otherwise hash alike.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = mix(h ^ w, 0xA0761D6478BD642Full);
        p += 8;
        n -= 8;
    }
    uint64_t w = 0;
    for (size_t i = 0; i < n; ++i) w |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return mix(h ^ w, 0xE7037ED1A0B428DBull);
}

TermIndex::TermIndex(const TermIndex& other) { *this = other; }

TermIndex& TermIndex::operator=(const TermIndex& other) {
    if (this == &other) return *this;
    // The views must point into our own arena, so the terms are stored afresh; the slots keep
    // their places because the indexes do not change.
    terms_.clear();
    blocks_.clear();
    block_used_ = block_size_ = arena_bytes_ = 0;
    terms_.reserve(other.terms_.size());
    for (auto t : other.terms_) terms_.push_back(store(t));
    slots_ = other.slots_;
    return *this;
}

std::string_view TermIndex::store(std::string_view term) {
    if (term.empty()) return {};
    // What is left of the old block is abandoned, so earlier views stay valid. A term longer than
    // MIN_BLOCK gets a block of exactly its size.
    if (block_used_ + term.size() > block_size_) {
        size_t size = std::max(MIN_BLOCK, term.size());
        blocks_.push_back(std::make_unique<char[]>(size));
        block_size_ = size;
        block_used_ = 0;
        arena_bytes_ += size;
    }
    char* dst = blocks_.back().get() + block_used_;
    std::memcpy(dst, term.data(), term.size());
    block_used_ += term.size();
    return {dst, term.size()};
}

uint32_t TermIndex::probe(std::string_view term, uint32_t h32, size_t& slot) const {
    // The mask needs a power-of-two table, which doubling from 16 keeps. The loop ends only
    // because at least one slot is empty.
    const size_t mask = slots_.size() - 1;
    size_t i = h32 & mask;
    for (;;) {
        uint64_t s = slots_[i];
        if (s == 0) {
            slot = i;
            return NONE;
        }
        if (static_cast<uint32_t>(s >> 32) == h32) {
            uint32_t index = static_cast<uint32_t>(s) - 1;
            if (terms_[index] == term) {
                slot = i;
                return index;
            }
        }
        i = (i + 1) & mask;
    }
}

uint32_t TermIndex::find(std::string_view term) const {
    if (slots_.empty()) return NONE;
    size_t slot;
    return probe(term, short_hash(hash(term)), slot);
}

uint32_t TermIndex::intern(std::string_view term) {
    // With 16 slots, eight terms fit; the next call sees (8 + 1) * 2 = 18 > 16 and grows to 32,
    // even if its term is already known.
    if ((terms_.size() + 1) * 2 > slots_.size()) grow();
    uint32_t h32 = short_hash(hash(term));
    size_t slot;
    uint32_t index = probe(term, h32, slot);
    if (index != NONE) return index;
    index = static_cast<uint32_t>(terms_.size());
    terms_.push_back(store(term));
    slots_[slot] = (static_cast<uint64_t>(h32) << 32) | (static_cast<uint64_t>(index) + 1);
    return index;
}

void TermIndex::grow() {
    std::vector<uint64_t> old = std::move(slots_);
    slots_.assign(std::max(MIN_SLOTS, old.size() * 2), 0);
    const size_t mask = slots_.size() - 1;
    for (uint64_t s : old) {
        if (s == 0) continue;
        // The stored hash gives the new place, so no term is read again, and as entries are
        // distinct, none need comparing.
        size_t i = static_cast<uint32_t>(s >> 32) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

size_t TermIndex::memory_bytes() const {
    return terms_.capacity() * sizeof(std::string_view) + slots_.capacity() * sizeof(uint64_t) + arena_bytes_;
}

}  // namespace tess
