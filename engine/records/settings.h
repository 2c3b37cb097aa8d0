#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/records/setting_defaults.h"

namespace tess {

class SegmentWords;  // text/segment_words.h

// One loaded graded word list: every word, case-folded, mapped to its case-folded family head,
// in the order of first appearance.
struct VocabularyLevel {
    std::string name;
    std::vector<std::pair<std::string, std::string>> mapping;
    bool operator==(const VocabularyLevel&) const = default;
};

// The settings of one request. Every field may be absent; the get_ accessors give the value every
// reader assumes for a missing field, the start values of records/setting_defaults.h.
struct AnalysisSettings {
    std::optional<std::string> query;
    std::optional<bool> regex;
    std::optional<bool> case_sensitive;  // "case": true matches case-sensitively
    std::optional<std::string> token_mode;
    std::optional<std::string> token_pattern;
    std::optional<bool> auto_pattern;
    std::optional<std::vector<std::string>> term_tokens;
    std::optional<std::string> mode;
    std::optional<int64_t> n;
    std::optional<int64_t> span;
    std::optional<int64_t> left;
    std::optional<int64_t> right;
    std::optional<std::vector<VocabularyLevel>> levels;
    std::optional<std::vector<std::string>> user_items;
    std::optional<bool> user_exclude;
    std::optional<std::string> collocate;  // present (even empty) restricts concordance lines
    std::optional<std::string> filter;
    std::optional<bool> exclude;
    std::optional<bool> segment;  // texts of scripts without spaces cut into dictionary words instead of runs
    // Dispersion (List), p-values and effect sizes (Keyword), logDice and a log ratio (Collocation)
    // as columns after the usual ones.
    std::optional<bool> extra_stats;
    // List, Keyword and Collocation rows counted fewer times than this are left out; 0 keeps all.
    std::optional<int64_t> min_freq;
    // Words that segmentation keeps whole, taken before the library's dictionary; none when null.
    std::shared_ptr<const SegmentWords> segment_dictionary;
    // A concordance's contexts and hits in the tagged form, each annotated word as "word_TAG".
    std::optional<bool> show_tags;
    // Vocabulary Levels: PROFILE_WORDS or PROFILE_COVERAGE (records/setting_defaults.h).
    std::optional<std::string> profile_view;
    // The query is a token query (text/token_query.h), conditions on whole tokens, instead of
    // characters; `regex` then plays no part.
    std::optional<bool> token_query;

    std::string get_query() const { return query.value_or(""); }
    bool get_regex() const { return regex.value_or(REGEX_DEFAULT); }
    bool get_case() const { return case_sensitive.value_or(CASE_DEFAULT); }
    std::string get_token_pattern() const { return token_pattern.value_or(""); }
    bool get_auto_pattern() const { return auto_pattern.value_or(false); }
    std::string get_mode() const { return mode.value_or("Word"); }
    int64_t get_n() const { return n.value_or(N_SETTING.start); }
    int64_t get_span() const { return span.value_or(SPAN_SETTING.start); }
    int64_t get_left() const { return left.value_or(LEFT_SETTING.start); }
    int64_t get_right() const { return right.value_or(RIGHT_SETTING.start); }
    bool get_user_exclude() const { return user_exclude.value_or(USER_EXCLUDE_DEFAULT); }
    std::string get_filter() const { return filter.value_or(""); }
    bool get_exclude() const { return exclude.value_or(false); }
    bool get_segment() const { return segment.value_or(SEGMENT_DEFAULT); }
    bool get_extra_stats() const { return extra_stats.value_or(EXTRA_STATS_DEFAULT); }
    int64_t get_min_freq() const { return min_freq.value_or(MIN_FREQ_SETTING.start); }
    bool get_show_tags() const { return show_tags.value_or(SHOW_TAGS_DEFAULT); }
    std::string get_profile_view() const { return profile_view.value_or(std::string(PROFILE_VIEW_DEFAULT)); }
    bool get_token_query() const { return token_query.value_or(TOKEN_QUERY_DEFAULT); }
    bool has_term_tokens() const { return term_tokens && !term_tokens->empty(); }
    bool has_user_items() const { return user_items && !user_items->empty(); }
};

}  // namespace tess
