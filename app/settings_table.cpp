/*
 * Describes every setting of the window as one row of data and offers two lookups beside it. The
 * table is built on the first request and handed out by reference, so whoever asks for it reads
 * the same entries. Each entry ties a key to a field of the settings record through a member
 * pointer, and adds the control, its place, its start value and the tools that use it. An action
 * name becomes a tool bit, which can be tested against an entry's set of tools, and a key becomes
 * a pointer to its entry.
 */
#include "app/settings_table.h"

namespace app {

// Compares the whole name, case included, so "Keyword" gives 1 << 2 = 4 while "keyword" falls
// through to 0. The result is a single bit, meant to be ANDed with an entry's `tools`: "n" has
// LIST | KEYWORD = 1 | 4 = 5, so 5 & 4 is nonzero and the tool uses it, while COLLOCATION gives 5
// & 8 = 0.
unsigned tool_of(const QString& action) {
    if (action == "List") return LIST;
    if (action == "Search") return SEARCH;
    if (action == "Keyword") return KEYWORD;
    if (action == "Collocation") return COLLOCATION;
    if (action == "Vocabulary Levels") return VOCABULARY;
    // Zero shares no bit with any set, not even EVERY_TOOL (31), so under an unknown action no
    // entry counts as used.
    return 0;
}

// The reference stays valid until the program ends. A panel keeps it, along with pointers to
// single entries, so the vector must stay constant and its entries must not move.
const std::vector<Setting>& settings_table() {
    using S = tess::AnalysisSettings;
    // Built once, on the first call; the language makes that safe even when threads race to it.
    // Designated initializers must follow the order of the fields in Setting, and a field left out
    // takes its default there. Those defaults matter: an entry that omits `changes_results` is
    // kept between sessions, as "span" is (true && !false), while "n" sets it and is not. A number
    // without `range` would get 0, 0, 0. The compiler does not check that `control` suits the type
    // of `field`, so a new entry must pair them correctly.
    static const std::vector<Setting> table = {
        {.key = "query",
         .control = Control::text,
         .field = &S::query,
         .place = Place::query,
         .stored = false,
         .tools = SEARCH | COLLOCATION,
         .hidden_elsewhere = true,
         .forgets = Forgets::term_and_collocate,
         .collocate_drill = true,
         .hints = {{SEARCH,
                    "A word or phrase to find, such as freedom (a regular expression when Regex is ticked in "
                    "the settings, a token query such as [lemma=\"make\"] [pos=\"N.*\"] when Token query is)"},
                   {COLLOCATION, "The node word whose company to find, such as freedom"}}},
        {.key = "regex",
         .control = Control::box,
         .label = "Regex",
         .field = &S::regex,
         .place = Place::matching,
         .start = tess::REGEX_DEFAULT,
         .changes_results = true,
         .forgets = Forgets::term,
         .collocate_drill = true},
        {.key = "token_query",
         .control = Control::box,
         .label = "Token query",
         .field = &S::token_query,
         .place = Place::matching,
         .start = tess::TOKEN_QUERY_DEFAULT,
         .changes_results = true,
         .tools = SEARCH | COLLOCATION,
         .forgets = Forgets::term,
         .collocate_drill = true,
         .excludes = "regex",
         .tip = "Read the query as conditions on whole tokens: [word=\"...\"], [lemma=\"...\"] and "
                "[pos=\"...\"] with regular expressions, joined by & | ! ( ), repeated with ? * + {m,n}, [] for "
                "any token, for example [lemma=\"make\"] []{0,3} [pos=\"N.*\"]. Each line of a user list is "
                "then a token query too."},
        {.key = "case",
         .control = Control::box,
         .label = "Case",
         .field = &S::case_sensitive,
         .place = Place::matching,
         .start = tess::CASE_DEFAULT,
         .changes_results = true,
         .collocate_drill = true},
        {.key = "mode",
         .control = Control::choice,
         .label = "Count by",
         .field = &S::mode,
         .place = Place::matching,
         .choices = {"Word", "Lemma", "POS", "Word+POS"},
         .changes_results = true,
         .tools = LIST | KEYWORD | COLLOCATION,
         .forgets = Forgets::term,
         .collocate_drill = true,
         .tip = "What a token counts as in texts opened with an annotation: its word, its lemma (the word where "
                "it has none), its part-of-speech tag (tokens without one are left out) or both as word_TAG. "
                "Case applies to words and lemmas, never to tags."},
        {.key = "show_tags",
         .control = Control::box,
         .label = "Show tags",
         .field = &S::show_tags,
         .place = Place::matching,
         .start = tess::SHOW_TAGS_DEFAULT,
         .tools = SEARCH,
         .tip = "Show the contexts and hits of texts opened with an annotation as word_TAG."},
        {.key = "token_pattern",
         .control = Control::pattern,
         .label = "Tokenization",
         .field = &S::token_pattern,
         .place = Place::tokens,
         .changes_results = true,
         .forgets = Forgets::term,
         .collocate_drill = true,
         .hints = {{EVERY_TOOL, "Custom tokenization regex"}}},
        {.key = "segment",
         .control = Control::box,
         .label = "Segment into words",
         .field = &S::segment,
         .place = Place::segmentation,
         .start = tess::SEGMENT_DEFAULT,
         .changes_results = true,
         .collocate_drill = true,
         .tip = "Cut Chinese, Japanese, Thai, Lao, Khmer and Myanmar texts into dictionary words instead of taking "
                "each run between spaces and punctuation as one token."},
        {.key = "n",
         .control = Control::number,
         .label = "N-gram",
         .field = &S::n,
         .place = Place::numbers,
         .range = tess::N_SETTING,
         .changes_results = true,
         .tools = LIST | KEYWORD},
        {.key = "span",
         .control = Control::number,
         .label = "KWIC Span",
         .field = &S::span,
         .place = Place::numbers,
         .range = tess::SPAN_SETTING,
         .tools = SEARCH},
        {.key = "left",
         .control = Control::number,
         .label = "Collocate L",
         .field = &S::left,
         .place = Place::numbers,
         .range = tess::LEFT_SETTING,
         .changes_results = true,
         .tools = COLLOCATION,
         .collocate_drill = true},
        {.key = "right",
         .control = Control::number,
         .label = "R",
         .field = &S::right,
         .place = Place::numbers,
         .range = tess::RIGHT_SETTING,
         .changes_results = true,
         .tools = COLLOCATION,
         .collocate_drill = true},
        {.key = "extra_stats",
         .control = Control::box,
         .label = "Extra statistics",
         .field = &S::extra_stats,
         .place = Place::statistics,
         .start = tess::EXTRA_STATS_DEFAULT,
         .changes_results = true,
         .tools = LIST | KEYWORD | COLLOCATION,
         .tip = "Add columns after the usual ones: dispersion over the texts (List), a p-value, a corrected "
                "p-value and effect sizes (Keyword), logDice and a log ratio (Collocation). Double-click a row "
                "to see how its figures are worked out."},
        {.key = "min_freq",
         .control = Control::number,
         .label = "Minimum frequency",
         .field = &S::min_freq,
         .place = Place::statistics,
         .range = tess::MIN_FREQ_SETTING,
         .changes_results = true,
         .tools = LIST | KEYWORD | COLLOCATION,
         .tip = "Leave out the rows counted fewer times than this (Frequency, or Co-occurrence Frequency for "
                "collocates); 0 keeps every row. User items of a list always stay."},
        {.key = "profile_view",
         .control = Control::choice,
         .label = "Profile",
         .field = &S::profile_view,
         .place = Place::resources,
         .choices = {QString::fromUtf8(tess::PROFILE_WORDS.data(), qsizetype(tess::PROFILE_WORDS.size())),
                     QString::fromUtf8(tess::PROFILE_COVERAGE.data(), qsizetype(tess::PROFILE_COVERAGE.size()))},
         .changes_results = true,
         .tools = VOCABULARY,
         .hidden_elsewhere = true,
         .tip = "Words: one row for each distinct word of each text, with its level and family. Coverage: how much "
                "of each text, and of all texts together, each level covers, with cumulative shares. Double-click "
                "a row to read its text with every word marked by its level."},
        {.key = "user_exclude",
         .control = Control::box,
         .label = "Exclude",
         .field = &S::user_exclude,
         .place = Place::user_items,
         .start = tess::USER_EXCLUDE_DEFAULT,
         .changes_results = true,
         .tools = LIST,
         .hidden_elsewhere = true},
    };
    return table;
}

// Keys are compared exactly, from the front, so if two entries shared a key the later one could
// never be found. The result points into the `table` passed in: it must not outlive that vector or
// a change to it, and a temporary table would leave it dangling.
const Setting* setting_named(const std::vector<Setting>& table, std::string_view key) {
    // Iterating by reference is essential, because the address of `s` is returned; a copy would
    // give a pointer to a loop variable that is already gone.
    for (const Setting& s : table)
        if (s.key == key) return &s;
    // An unknown key is an ordinary outcome, so callers must test the pointer before using it.
    return nullptr;
}

}  // namespace app
