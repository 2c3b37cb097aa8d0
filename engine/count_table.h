#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "term_index.h"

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
    TermIndex index_;
    std::vector<int64_t> counts_;
};

using CountTablePtr = std::shared_ptr<const CountTable>;

}  // namespace tess
