#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "app/snapshot.h"

// The Back history: one snapshot per step the user can undo, oldest first. It grows by one per
// recorded step and shrinks by one per Back, or by a step that came to nothing. It also carries the
// drill-down's word to the run it starts that the step is recorded already.
class History {
public:
    void push(Snapshot snapshot) { steps_.push_back(std::move(snapshot)); }
    // Forgets step `index`, one that changed nothing after all (its command failed); the steps
    // after it stay, in their order. Nothing for an index beyond the last.
    void drop(size_t index);
    std::optional<Snapshot> pop();
    bool empty() const { return steps_.empty(); }
    size_t size() const { return steps_.size(); }
    const Snapshot& last() const { return steps_.back(); }
    Snapshot& last() { return steps_.back(); }
    const Snapshot& at(size_t i) const { return steps_.at(i); }
    // Forgets every step (benchmarks measuring one step after another).
    void clear();

    // The drill-down has recorded the step of the run it starts; the run takes the word once.
    void mark_drilled() { drilled_ = true; }
    bool take_drilled();
    bool drilled() const { return drilled_; }

private:
    std::vector<Snapshot> steps_;
    bool drilled_ = false;
};
