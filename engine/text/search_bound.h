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
