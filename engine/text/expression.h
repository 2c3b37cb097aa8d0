#pragma once
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

class AttemptProbe;

// One compiled user expression (behind the fixed Unicode and limit prefix). Immutable, so it is
// shared across threads; every match call uses match data of its own.
class Regex {
public:
    Regex(pcre2_code* code, std::string pattern, bool case_sensitive);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    const std::string& pattern() const { return pattern_; }
    bool case_sensitive() const { return case_; }
    // Whether the expression matches anywhere in `subject` (valid UTF-8). Like for_each_match,
    // bounded by the whole search's work (search_bound.h).
    bool search(std::string_view subject) const;
    // Whether the expression matches anchored at `byte_offset` of `subject`.
    bool match_at(std::string_view subject, size_t byte_offset) const;
    // Whether the expression matches the empty text.
    bool matches_empty() const;
    // Calls fn(byte_start, byte_end) for each successive match, left to right, without overlap;
    // an empty match is never reported twice and the walk always makes progress. fn returns
    // false to stop. Throws tess::Error with the library's message when an attempt exceeds its
    // limit, and with search_limit_message() when the whole walk does.
    void for_each_match(std::string_view subject, const std::function<bool(size_t, size_t)>& fn) const;
    pcre2_code* code() const { return code_; }

private:
    // The first match at or after `offset`, as the library finds it, adding to `work` the steps of
    // attempts beyond their free share (search_bound.cpp). Throws when a limit is exceeded.
    bool find(std::string_view subject, size_t offset, uint32_t options, pcre2_match_data* data,
              uint64_t& work) const;
    const AttemptProbe& probe() const;

    pcre2_code* code_;
    std::string pattern_;
    bool case_;
    mutable std::once_flag probe_once_;
    mutable std::unique_ptr<AttemptProbe> probe_;
};

using RegexPtr = std::shared_ptr<const Regex>;

// Compiles `pattern` behind "(*UTF)(*UCP)(*LIMIT_MATCH=1000000)(*LIMIT_DEPTH=1000)", caseless
// when case_sensitive is false, without JIT; cached process-wide (128 entries, least recently
// used evicted). Throws tess::Error with the library's compile message.
RegexPtr rx(std::string_view pattern, bool case_sensitive = true);

// One match in code points, with its text (a view into the subject).
struct Span {
    int64_t start;
    int64_t end;
    std::string_view text;
};

// Calls fn for the successive matches in code-point positions, converting byte offsets in one
// linear pass. fn returns false to stop.
void for_each_span(const Regex& compiled, std::string_view text, const std::function<bool(const Span&)>& fn);
std::vector<Span> iter_spans(const Regex& compiled, std::string_view text);

// Whether a word boundary (\b under the prefix) holds at byte offset `pos` of `text`.
bool word_boundary_at(std::string_view text, size_t pos);

}  // namespace tess
