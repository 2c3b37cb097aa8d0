#pragma once
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tess {

// Work is counted in the expression library's own unit, the count behind its match limit.
// One attempt (the matching from one start position) may take up to ATTEMPT_LIMIT steps, which the
// fixed prefix of every expression sets. That alone does not bound a search: an expression can
// need nearly that much at every position of a long text. So the steps of attempts beyond their
// first FREE_ATTEMPT are counted over the whole search, and a search whose count passes
// SEARCH_LIMIT fails. Ordinary expressions spend a handful of steps per position and never count.
inline constexpr uint32_t ATTEMPT_LIMIT = 1'000'000;
inline constexpr uint32_t FREE_ATTEMPT = 1'000;
inline constexpr uint64_t SEARCH_LIMIT = 100'000'000;

// Expressions are compiled for the library's JIT as well, which finds the same matches many times
// faster. Its own count of work runs lower than the interpreter's for the same attempt (a third to
// four fifths of the steps, measured on backtracking patterns), and it backtracks on a stack of its
// own instead of the interpreter's depth-limited frames. So a search first runs on the JIT with a
// quarter of the free share of steps and a stack that runs out before the interpreter's depth limit
// would (at half to two thirds of it, measured); an attempt past either runs again on the
// interpreter, from the same place, with its limits and its counting as above. Whatever the JIT
// completes, the interpreter would have completed within the free share, so every result and every
// failure is the interpreter's.
inline constexpr uint32_t JIT_FREE_ATTEMPT = FREE_ATTEMPT / 4;
inline constexpr size_t JIT_STACK_BYTES = size_t{8} * 1024;

// Whether matching may use the JIT (true unless turned off). Tests and benchmarks turn it off to
// compare both ways; the results are the same.
bool jit_matching();
void set_jit_matching(bool on);

// The message of a search that passed SEARCH_LIMIT.
std::string search_limit_message();

// The expression compiled a second time with a callout in front of the user's pattern, so that a
// search can learn where each attempt starts and confine itself to the attempts it chooses. Built
// only when a search meets an attempt that needs more than FREE_ATTEMPT steps.
class AttemptProbe {
public:
    // `prefix` is the fixed start of every expression; `options` the compile options of the main
    // code. The probe is unusable when the wrapped pattern does not compile.
    AttemptProbe(std::string_view prefix, std::string_view pattern, uint32_t options);
    ~AttemptProbe();
    AttemptProbe(const AttemptProbe&) = delete;
    AttemptProbe& operator=(const AttemptProbe&) = delete;

    const pcre2_code* code() const { return code_; }
    // The pattern offset that the library reports for the probe's own callout.
    size_t callout_position() const { return callout_position_; }

private:
    pcre2_code* code_ = nullptr;
    size_t callout_position_ = 0;
};

}  // namespace tess
