#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tess {

// Interns distinct terms: each is copied once into an arena and gets a dense index in the order
// in which it was first seen. Counting is the hot path of the frequency lists, so lookups take a
// std::string_view and allocate nothing; the table is open addressing with linear probing over
// 8-byte slots, which measured faster than node-based maps (see bench/).
//
// Memory per distinct term: its bytes in the arena, a 16-byte view and 8 to 16 bytes of slots
// (the table is kept at most half full). Nothing grows per occurrence.
class TermIndex {
public:
    static constexpr uint32_t NONE = UINT32_MAX;

    TermIndex() = default;
    TermIndex(const TermIndex& other);
    TermIndex& operator=(const TermIndex& other);
    TermIndex(TermIndex&&) noexcept = default;
    TermIndex& operator=(TermIndex&&) noexcept = default;

    // The index of `term`, adding it when new.
    uint32_t intern(std::string_view term);
    // The index of `term`, or NONE.
    uint32_t find(std::string_view term) const;
    std::string_view term(uint32_t index) const { return terms_[index]; }
    size_t size() const { return terms_.size(); }
    bool empty() const { return terms_.empty(); }
    // Bytes held, for memory reports.
    size_t memory_bytes() const;

    static uint64_t hash(std::string_view s);

private:
    std::string_view store(std::string_view term);
    void grow();
    uint32_t probe(std::string_view term, uint32_t h32, size_t& slot) const;

    std::vector<std::string_view> terms_;
    std::vector<uint64_t> slots_;  // 0 = empty; else (32-bit hash << 32) | (index + 1)
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t block_used_ = 0;
    size_t block_size_ = 0;
    size_t arena_bytes_ = 0;
};

}  // namespace tess
