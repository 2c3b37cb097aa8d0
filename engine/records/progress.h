#pragma once
#include <cstdint>
#include <functional>

namespace tess {

// Told how many of a long computation's `total` steps (files, texts) are done. `total` stays the
// same through one computation and `done` never goes down; it is called between files or texts,
// never per token, so a plain store is all it may cost.
using ProgressReport = std::function<void(uint64_t done, uint64_t total)>;

inline void report(const ProgressReport& progress, uint64_t done, uint64_t total) {
    if (progress) progress(done, total);
}

}  // namespace tess
