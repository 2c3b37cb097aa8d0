#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace tess {

// Interns distinct terms: each is copied once into an arena and gets a dense index in the order
// in which it was first seen. Counting is the hot path of the frequency lists, so lookups take a
// std::string_view and allocate nothing; the table is open addressing with linear probing over
// 8-byte slots, which measured faster than node-based maps (see bench/list_bench.cpp).
//
// Memory per distinct term: its bytes in the arena, a 16-byte view and 8 to 16 bytes of slots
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
    uint32_t find(std::string_view term) const;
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
    template <bool copy>
    uint32_t intern_as(std::string_view term) {
        if (slots_.empty()) grow();
        const uint32_t h32 = short_hash(hash(term));
        const size_t mask = slots_.size() - 1;
        for (size_t i = h32 & mask;; i = (i + 1) & mask) {
            const uint64_t s = slots_[i];
            if (s == 0) return insert(term, h32, i, copy);
            if (static_cast<uint32_t>(s >> 32) == h32 && same(terms_[static_cast<uint32_t>(s) - 1], term))
                return static_cast<uint32_t>(s) - 1;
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

    uint32_t insert(std::string_view term, uint32_t h32, size_t slot, bool copy = true);
    std::string_view store(std::string_view term);
    void grow();

    std::vector<std::string_view> terms_;
    std::vector<uint32_t> borrowed_;  // indexes of the terms kept as views (intern_borrowed); few
    std::vector<uint64_t> slots_;     // 0 = empty; else (32-bit hash << 32) | (index + 1)
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t next_block_ = 0;  // size of the next arena block; 0 = the smallest
    size_t block_used_ = 0;
    size_t block_size_ = 0;
    size_t arena_bytes_ = 0;
};

}  // namespace tess
