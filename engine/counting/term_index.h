#pragma once
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace tess {

// Interns distinct terms: each is copied once into an arena and gets a dense index in the order
// in which it was first seen. Counting is the hot path of the frequency lists, so lookups take a
// std::string_view and allocate nothing; the table is open addressing with linear probing over
// 16-byte slots, which measured faster than node-based maps (see bench/list_bench.cpp). A slot
// holds a tag (hash bits and the term's length), the index and the term's first eight bytes, so a
// term of up to eight bytes (most words) is found in its slot alone, without reaching the term
// list or the arena: those are two cache misses more per token in a large table.
//
// Memory per distinct term: its bytes in the arena, a 16-byte view and 32 to 64 bytes of slots
// (the table is kept at most half full). Nothing grows per occurrence. Arena blocks start small and
// double, so the many small tables of a corpus of short texts stay small.
class TermIndex {
public:
    static constexpr uint32_t NONE = UINT32_MAX;

    TermIndex() = default;
    TermIndex(const TermIndex& other);
    TermIndex& operator=(const TermIndex& other);
    TermIndex(TermIndex&&) noexcept = default;
    TermIndex& operator=(TermIndex&&) noexcept = default;

    // The index of `term`, adding it when new.
    uint32_t intern(std::string_view term) { return intern_as<true>(term); }
    // Like intern, but a new term is kept as the caller's view instead of a copy: the caller keeps
    // its bytes alive and unchanged for as long as this index holds it. A copy of the index copies
    // the term. For giant terms, which are read from a text that outlives the index anyway.
    uint32_t intern_borrowed(std::string_view term) { return intern_as<false>(term); }
    // Whether the term with this index is a view into another's bytes (intern_borrowed).
    bool borrowed(uint32_t index) const;
    // Whether any term is a view into `bytes`.
    bool borrows_from(std::string_view bytes) const;
    // The index of `term`, or NONE.
    uint32_t find(std::string_view term) const {
        if (slots_.empty()) return NONE;
        const Probe key(term);
        const size_t mask = slots_.size() - 1;
        for (size_t i = key.tag & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.index == 0) return NONE;
            if (holds(s, key, term)) return s.index - 1;
        }
    }
    // Room for about `types` terms of about `bytes` bytes in all, so that a table whose size can
    // be guessed skips its first rounds of growth. Call before the first intern.
    void reserve(size_t types, size_t bytes);
    std::string_view term(uint32_t index) const { return terms_[index]; }
    size_t size() const { return terms_.size(); }
    bool empty() const { return terms_.empty(); }
    // Bytes held, for memory reports.
    size_t memory_bytes() const;

    // Multiply-fold over 8-byte words: terms are short, so few rounds, and the 128-bit product
    // spreads every input bit over the half that picks the slot.
    static uint64_t hash(std::string_view s) {
        const char* p = s.data();
        size_t n = s.size();
        uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
        while (n > 8) {
            h = mix(h ^ load64(p), 0xA0761D6478BD642Full);
            p += 8;
            n -= 8;
        }
        // The last 1 to 8 bytes: two overlapping 4-byte reads, or three single bytes for 1 to 3;
        // the length in the seed tells apart tails that read the same bytes.
        uint64_t w = 0;
        if (n >= 4)
            w = (static_cast<uint64_t>(load32(p)) << 32) | load32(p + n - 4);
        else if (n > 0)
            w = (static_cast<uint64_t>(static_cast<unsigned char>(p[0])) << 16) |
                (static_cast<uint64_t>(static_cast<unsigned char>(p[n >> 1])) << 8) |
                static_cast<unsigned char>(p[n - 1]);
        return mix(h ^ w, 0xE7037ED1A0B428DBull);
    }

private:
    // Terms up to this long are compared in their slot alone.
    static constexpr size_t INLINE = 8;
    struct Slot {
        uint32_t tag;    // hash bits below, the length (up to 15) in the top four bits
        uint32_t index;  // 0 = empty; else the term's index + 1
        uint64_t head;   // the term's first INLINE bytes, zeros after a shorter term's end
    };
    static_assert(sizeof(Slot) == 16);
    // What a lookup compares slots with, computed once per lookup.
    struct Probe {
        uint32_t tag;
        uint64_t head;
        explicit Probe(std::string_view term)
            : tag(static_cast<uint32_t>(short_hash(hash(term)) >> 4) |
                  (static_cast<uint32_t>(std::min<size_t>(term.size(), 15)) << 28)),
              head(head_of(term)) {}
    };
    // The first INLINE bytes of a term, read without touching a byte past its end.
    static uint64_t head_of(std::string_view s) {
        const char* p = s.data();
        const size_t n = s.size();
        if (n >= 8) return load64(p);
        if (n >= 4) return load32(p) | (static_cast<uint64_t>(load32(p + n - 4)) << ((n - 4) * 8));
        if (n == 0) return 0;
        return static_cast<uint64_t>(static_cast<unsigned char>(p[0])) |
               (static_cast<uint64_t>(static_cast<unsigned char>(p[n >> 1])) << ((n >> 1) * 8)) |
               (static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << ((n - 1) * 8));
    }
    // Whether the slot holds `term`: the tag tells its length up to 15, so a term that fits the
    // head is decided by tag and head; a longer one is compared whole.
    bool holds(const Slot& s, const Probe& key, std::string_view term) const {
        if (s.tag != key.tag || s.head != key.head) return false;
        return term.size() <= INLINE || same(terms_[s.index - 1], term);
    }

    template <bool copy>
    uint32_t intern_as(std::string_view term) {
        if (slots_.empty()) grow();
        const Probe key(term);
        const size_t mask = slots_.size() - 1;
        for (size_t i = key.tag & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.index == 0) return insert(term, key, i, copy);
            if (holds(s, key, term)) return s.index - 1;
        }
    }
    static uint64_t load64(const char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    static uint32_t load32(const char* p) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    }
    static uint64_t mix(uint64_t a, uint64_t b) {
        __uint128_t r = static_cast<__uint128_t>(a) * b;
        return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
    }
    static uint32_t short_hash(uint64_t h) { return static_cast<uint32_t>(h ^ (h >> 32)); }
    // Equality without a call into the library: terms are mostly a few bytes long.
    static bool same(std::string_view a, std::string_view b) {
        size_t n = a.size();
        if (n != b.size()) return false;
        const char* p = a.data();
        const char* q = b.data();
        for (; n > 8; n -= 8, p += 8, q += 8)
            if (load64(p) != load64(q)) return false;
        if (n >= 4) return load32(p) == load32(q) && load32(p + n - 4) == load32(q + n - 4);
        for (size_t i = 0; i < n; ++i)
            if (p[i] != q[i]) return false;
        return true;
    }

    uint32_t insert(std::string_view term, const Probe& key, size_t slot, bool copy = true);
    std::string_view store(std::string_view term);
    void grow();

    std::vector<std::string_view> terms_;
    std::vector<uint32_t> borrowed_;  // indexes of the terms kept as views (intern_borrowed); few
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t next_block_ = 0;  // size of the next arena block; 0 = the smallest
    size_t block_used_ = 0;
    size_t block_size_ = 0;
    size_t arena_bytes_ = 0;
};

}  // namespace tess
