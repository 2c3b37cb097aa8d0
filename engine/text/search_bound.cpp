// The whole search's bound: attempts that need more than FREE_ATTEMPT steps are found, run alone
// with growing limits, and their steps counted, so that the search as a whole stays within
// SEARCH_LIMIT while returning exactly what the library would return without the bound.
#include "engine/text/search_bound.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/expression.h"

namespace tess {

namespace {

constexpr size_t NONE = SIZE_MAX;

// Settings such as (*CRLF) or (*LIMIT_MATCH=9) must stand at the very start of a pattern, so the
// probe's callout goes after them. Returns the length of that leading run.
size_t leading_settings(std::string_view pattern) {
    size_t i = 0;
    while (pattern.substr(i).starts_with("(*")) {
        size_t j = i + 2;
        while (j < pattern.size() &&
               ((pattern[j] >= 'A' && pattern[j] <= 'Z') || (pattern[j] >= '0' && pattern[j] <= '9') ||
                pattern[j] == '_' || pattern[j] == '='))
            ++j;
        if (j >= pattern.size() || pattern[j] != ')') break;
        i = j + 1;
    }
    return i;
}

// What the probe's callout does when an attempt starts.
struct ProbeState {
    size_t callout_position;
    size_t skip_before;  // attempts that start before this fail at once: they are known not to match
    size_t only = NONE;  // when set, an attempt that starts after this one ends the search
    size_t last_start = NONE;
    size_t next_start = NONE;
};

int on_attempt(pcre2_callout_block* block, void* data) {
    auto& state = *static_cast<ProbeState*>(data);
    // The expression's own callouts are ignored, as they are without the probe.
    if (block->pattern_position != state.callout_position) return 0;
    const size_t start = block->start_match;
    if (start < state.skip_before) return 1;  // fails this attempt; the search moves on
    if (state.only != NONE && start > state.only) {
        state.next_start = start;
        return PCRE2_ERROR_CALLOUT;  // ends the search here
    }
    state.last_start = start;
    return 0;
}

struct ContextDeleter {
    void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
};
using MatchContext = std::unique_ptr<pcre2_match_context, ContextDeleter>;

MatchContext new_context(uint32_t limit) {
    MatchContext context(pcre2_match_context_create(nullptr));
    if (!context) throw Error("There is not enough memory to match the regular expression.");
    pcre2_set_match_limit(context.get(), limit);
    return context;
}

std::atomic<bool> jit_on{true};

struct JitStackDeleter {
    void operator()(pcre2_jit_stack* s) const { pcre2_jit_stack_free(s); }
};

// The context of every JIT try, one per thread with its own stack, which a match must not share.
// Null when no stack could be made: the interpreter then does all the work.
pcre2_match_context* jit_context() {
    struct Held {
        std::unique_ptr<pcre2_jit_stack, JitStackDeleter> stack{
            pcre2_jit_stack_create(JIT_STACK_BYTES, JIT_STACK_BYTES, nullptr)};
        MatchContext context{pcre2_match_context_create(nullptr)};
        Held() {
            if (!stack || !context) return;
            pcre2_set_match_limit(context.get(), JIT_FREE_ATTEMPT);
            pcre2_jit_stack_assign(context.get(), nullptr, stack.get());
        }
    };
    thread_local Held held;
    return held.stack && held.context ? held.context.get() : nullptr;
}

// The context of every first try: attempts within FREE_ATTEMPT steps. Never changed once made,
// so all threads share it (the library takes it as non-const but only reads it).
pcre2_match_context* free_context() {
    static const MatchContext context = new_context(FREE_ATTEMPT);
    return context.get();
}

[[noreturn]] void throw_library_error(int code) {
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    const std::string text = n < 0 ? "error " + std::to_string(code)
                                   : std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    throw Error("The regular expression could not be matched: " + text + ".");
}

bool found(int rc) {
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) throw_library_error(rc);
    return true;
}

void count(uint64_t& work, uint64_t steps) {
    work += steps;
    if (work > SEARCH_LIMIT) throw Error(search_limit_message());
}

}  // namespace

bool jit_matching() { return jit_on.load(std::memory_order_relaxed); }

void set_jit_matching(bool on) { jit_on.store(on, std::memory_order_relaxed); }

std::string search_limit_message() {
    return "The regular expression could not be matched: the whole search exceeded its limit of " +
           with_thousands(static_cast<int64_t>(SEARCH_LIMIT)) + " steps.";
}

AttemptProbe::AttemptProbe(std::string_view prefix, std::string_view pattern, uint32_t options) {
    const size_t lead = leading_settings(pattern);
    const std::string head = std::string(prefix).append(pattern.substr(0, lead)).append("(?C1)");
    callout_position_ = head.size();
    // The group keeps an alternation of the whole pattern behind the callout. \E closes a \Q that
    // runs to the end; the second form ends a comment that runs to the end under (?x).
    for (const std::string_view close : {"\\E)", "\\E\n)"}) {
        const std::string full = head + "(?:" + std::string(pattern.substr(lead)) + std::string(close);
        int error = 0;
        PCRE2_SIZE error_offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(full.data()), full.size(), options, &error, &error_offset,
                              nullptr);
        if (code_) return;
    }
}

AttemptProbe::~AttemptProbe() { pcre2_code_free(code_); }

// Kept whole: the bounded search: the JIT's share, free attempts, probed attempts and the counted work.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool Regex::find(const pcre2_code* code, std::string_view subject, size_t offset, uint32_t options,
                 pcre2_match_data* data, uint64_t& work) const {
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
    if (jit_ready(code) && jit_matching()) {
        if (pcre2_match_context* jit = jit_context()) {
            const int rc = pcre2_match(code, bytes, subject.size(), offset, options, data, jit);
            if (rc != PCRE2_ERROR_MATCHLIMIT && rc != PCRE2_ERROR_JIT_STACKLIMIT) return found(rc);
            // Some attempt needs more than the JIT's share: the interpreter decides, as it always has.
        }
    }
    options |= PCRE2_NO_JIT;
    auto run = [&](const pcre2_code* which, size_t start, pcre2_match_context* context) {
        return pcre2_match(which, bytes, subject.size(), start, options, data, context);
    };
    // \G holds where a search starts, so a pattern with it keeps its start and has the probe skip
    // the attempts it has done; any other search simply starts later.
    const bool keeps_start = pattern_.find("\\G") != std::string::npos;
    MatchContext context;  // for the probe, made at its first use
    size_t from = offset;  // attempts that start before it are known not to match
    for (;;) {
        if (from == offset || !keeps_start) {
            const int rc = run(code, from, free_context());
            if (rc != PCRE2_ERROR_MATCHLIMIT) return found(rc);
        }
        // Some attempt needs more than FREE_ATTEMPT steps: the probe tells which one.
        const AttemptProbe& p = probe();
        if (!p.code()) return found(run(code, from, nullptr));  // cannot happen for a pattern that compiled
        if (!context) context = new_context(FREE_ATTEMPT);
        ProbeState seen{p.callout_position(), from};
        pcre2_set_match_limit(context.get(), FREE_ATTEMPT);
        pcre2_set_callout(context.get(), on_attempt, &seen);
        int rc = run(p.code(), keeps_start ? offset : from, context.get());
        if (rc != PCRE2_ERROR_MATCHLIMIT) return found(rc);
        if (seen.last_start == NONE) throw_library_error(rc);
        const size_t at = seen.last_start;
        count(work, FREE_ATTEMPT);

        // That attempt alone, with twice the steps each time, up to the limit of one attempt. What
        // is counted is the most it is known to need, so an expression is never charged more than
        // its own work.
        uint32_t counted = FREE_ATTEMPT;
        for (uint32_t limit = 2 * FREE_ATTEMPT;; limit = std::min(2 * limit, ATTEMPT_LIMIT)) {
            ProbeState alone{p.callout_position(), at, at};
            pcre2_set_match_limit(context.get(), limit);
            pcre2_set_callout(context.get(), on_attempt, &alone);
            rc = run(p.code(), keeps_start ? offset : at, context.get());
            if (rc == PCRE2_ERROR_MATCHLIMIT) {
                if (limit >= ATTEMPT_LIMIT) throw_library_error(rc);
                count(work, limit - counted);
                counted = limit;
                continue;
            }
            if (rc == PCRE2_ERROR_CALLOUT && alone.next_start != NONE) {
                from = alone.next_start;  // no match there; the search goes on where it would have
                break;
            }
            return found(rc);
        }
    }
}

}  // namespace tess
