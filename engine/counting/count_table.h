#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/counting/term_index.h"

namespace tess {

// A map from term to a positive count that keeps its terms in the order in which they were first
// counted. Counting a term that is already known allocates nothing.
class CountTable {
public:
    void add(std::string_view term, int64_t by = 1) {
        uint32_t i = index_.intern(term);
        if (i == counts_.size()) counts_.push_back(0);
        counts_[i] += by;
    }
    // Sets the count of `term`; a new term goes to the end of the order.
    void set(std::string_view term, int64_t count) {
        uint32_t i = index_.intern(term);
        if (i == counts_.size()) counts_.push_back(0);
        counts_[i] = count;
    }
    // Room for about `types` terms before the first count; see expected_types.
    void reserve(size_t types) {
        index_.reserve(types, types * AVERAGE_TERM_BYTES);
        counts_.reserve(types);
    }
    // The count of `term`, 0 when it was never counted.
    int64_t count(std::string_view term) const {
        uint32_t i = index_.find(term);
        return i == TermIndex::NONE ? 0 : counts_[i];
    }
    size_t size() const { return counts_.size(); }  // the number of types
    bool empty() const { return counts_.empty(); }
    std::string_view term(size_t i) const { return index_.term(static_cast<uint32_t>(i)); }
    int64_t count_at(size_t i) const { return counts_[i]; }
    int64_t total() const;
    size_t memory_bytes() const { return index_.memory_bytes() + counts_.capacity() * sizeof(int64_t); }

private:
    static constexpr size_t AVERAGE_TERM_BYTES = 8;
    TermIndex index_;
    std::vector<int64_t> counts_;
};

// A modest guess at the number of distinct terms in `bytes` of text: vocabulary grows roughly with
// the square root of a text's length, and a guess on the low side costs only a few rounds of
// growth where one on the high side would stay as slack in every cached table.
size_t expected_types(size_t bytes);

using CountTablePtr = std::shared_ptr<const CountTable>;

}  // namespace tess
