#pragma once
#include <cstdint>
#include <string_view>

// The value each setting a user sets has until they set it, and the values it may take: one
// place that the settings record's readers, the command line and the window all take them from,
// so that a missing field, an option left out and a control left alone mean the same.
namespace tess {

// A setting given as a whole number from `low` to `high`.
struct WholeSetting {
    int64_t low;
    int64_t high;
    int64_t start;
};

inline constexpr WholeSetting N_SETTING{1, 5, 1};        // "N-gram": words in a list's terms
inline constexpr WholeSetting SPAN_SETTING{1, 100, 15};  // "KWIC Span": tokens each side of a hit
inline constexpr WholeSetting LEFT_SETTING{0, 30, 5};    // "Collocate L": tokens left of a node
inline constexpr WholeSetting RIGHT_SETTING{0, 30, 5};   // "R": tokens right of a node
// "Minimum frequency": rows of a list, keywords or collocations counted fewer times are left out.
inline constexpr WholeSetting MIN_FREQ_SETTING{0, 1'000'000, 0};

// The switches start off: a query is literal, matching ignores case, user items restrict a list
// to themselves, Chinese runs are tokens of their own, and contexts show words without their tags.
inline constexpr bool REGEX_DEFAULT = false;
inline constexpr bool CASE_DEFAULT = false;
inline constexpr bool USER_EXCLUDE_DEFAULT = false;
inline constexpr bool SEGMENT_DEFAULT = false;
// "Extra statistics": lists, keywords and collocations show the columns of the Parts only.
inline constexpr bool EXTRA_STATS_DEFAULT = false;
inline constexpr bool SHOW_TAGS_DEFAULT = false;
// "Token query": a query is read as characters (plain or an expression), not as token conditions.
inline constexpr bool TOKEN_QUERY_DEFAULT = false;

// "Profile" of the vocabulary levels: one row per distinct word of each text ("Words", the table it
// always gave), or how much of each text each level covers ("Coverage").
inline constexpr std::string_view PROFILE_WORDS = "Words";
inline constexpr std::string_view PROFILE_COVERAGE = "Coverage";
inline constexpr std::string_view PROFILE_VIEW_DEFAULT = PROFILE_WORDS;

}  // namespace tess
