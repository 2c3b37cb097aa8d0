/*
 * The newest step sits at the back of one vector, and the drill-down flag is kept apart from it.
 */
#include "app/history.h"

#include <utility>

std::optional<Snapshot> History::pop() {
    if (steps_.empty()) return std::nullopt;
    Snapshot last = std::move(steps_.back());
    steps_.pop_back();
    return last;
}

void History::drop(size_t index) {
    if (index < steps_.size()) steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(index));
}

void History::clear() {
    steps_.clear();
    // clear() alone would keep the vector's capacity.
    steps_.shrink_to_fit();
}

bool History::take_drilled() { return std::exchange(drilled_, false); }
