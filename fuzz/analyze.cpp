// analyze for every action, with settings and a small corpus drawn from the input, so that
// queries (token queries too), expressions, token patterns, filters, item lists, levels, N and
// spans at their limits meet hostile input. The input is text: "key=value" lines for the settings (a key may repeat
// where it adds to a list), then documents, each after a line "--- name|subcorpus" (the working
// corpus) or "+++ name|subcorpus" (the reference corpus). Integers may be "min" or "max".
//
// Each table is checked for its shape, and computed again the other ways the program computes it:
// through the worker's token cache, and for lists through the window's list cache, both as they
// fill and as they answer from what they hold, which must give the same table.
#include <charconv>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/analysis/explain.h"
#include "engine/analysis/wordlist.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/decode.h"
#include "engine/text/token_cache.h"
#include "engine/text/utf8_check.h"
#include "fuzz/support.h"

namespace {

constexpr size_t MAX_DOCUMENTS = 4;

// The window and the worker hand the engine well-formed text only.
std::string text_of(std::string_view bytes) {
    try {
        return tess::decode(bytes, "input");
    } catch (const tess::Error&) {
        return tess::valid_utf8(bytes);
    }
}

std::optional<int64_t> integer(std::string_view value) {
    if (value == "min") return std::numeric_limits<int64_t>::min();
    if (value == "max") return std::numeric_limits<int64_t>::max();
    int64_t n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return n;
}

std::vector<std::string> words(std::string_view value) {
    std::vector<std::string> out;
    for (auto w : fuzz::split(value, " "))
        if (!w.empty()) out.emplace_back(w);
    return out;
}

// "NAME:word=head,word=head"
tess::VocabularyLevel level_of(std::string_view value) {
    tess::VocabularyLevel level;
    const size_t colon = value.find(':');
    level.name = std::string(value.substr(0, colon));
    if (colon == std::string_view::npos) return level;
    for (auto pair : fuzz::split(value.substr(colon + 1), ",")) {
        const size_t eq = pair.find('=');
        level.mapping.emplace_back(std::string(pair.substr(0, eq)),
                                   std::string(eq == std::string_view::npos ? pair : pair.substr(eq + 1)));
    }
    return level;
}

void set(tess::AnalysisSettings& cfg, std::string_view key, const std::string& value) {
    const bool yes = value == "1";
    if (key == "query")
        cfg.query = value;
    else if (key == "regex")
        cfg.regex = yes;
    else if (key == "case")
        cfg.case_sensitive = yes;
    else if (key == "token_mode")
        cfg.token_mode = value;
    else if (key == "pattern")
        cfg.token_pattern = value;
    else if (key == "auto")
        cfg.auto_pattern = yes;
    else if (key == "term")
        cfg.term_tokens = words(value);
    else if (key == "mode")
        cfg.mode = value;
    else if (key == "n")
        cfg.n = integer(value);
    else if (key == "span")
        cfg.span = integer(value);
    else if (key == "left")
        cfg.left = integer(value);
    else if (key == "right")
        cfg.right = integer(value);
    else if (key == "level") {
        if (!cfg.levels) cfg.levels.emplace();
        cfg.levels->push_back(level_of(value));
    } else if (key == "item") {
        if (!cfg.user_items) cfg.user_items.emplace();
        cfg.user_items->push_back(value);
    } else if (key == "exclude_items")
        cfg.user_exclude = yes;
    else if (key == "collocate")
        cfg.collocate = value;
    else if (key == "filter")
        cfg.filter = value;
    else if (key == "exclude")
        cfg.exclude = yes;
    else if (key == "segment")
        cfg.segment = yes;
    else if (key == "extra_stats")
        cfg.extra_stats = yes;
    else if (key == "min_freq")
        cfg.min_freq = integer(value);
    else if (key == "profile_view")
        cfg.profile_view = value;
    else if (key == "tokens")
        cfg.token_query = yes;
}

struct Request {
    tess::AnalysisSettings cfg;
    tess::Docs docs;
    tess::Docs refs;
};

Request parse(std::string_view data) {
    Request r;
    tess::Docs* into = nullptr;
    std::string name, group, text;
    auto finish = [&] {
        if (into && into->size() < MAX_DOCUMENTS) into->push_back(tess::make_document(name, group, text_of(text)));
        text.clear();
    };
    for (auto line : fuzz::split(data, "\n")) {
        if (line.starts_with("--- ") || line.starts_with("+++ ")) {
            finish();
            into = line[0] == '-' ? &r.docs : &r.refs;
            const auto label = text_of(line.substr(4));
            const size_t bar = label.find('|');
            name = label.substr(0, bar);
            group = bar == std::string::npos ? "" : label.substr(bar + 1);
        } else if (into) {
            if (!text.empty() || line.empty()) text += '\n';
            text += line;
        } else if (const size_t eq = line.find('='); eq != std::string_view::npos) {
            set(r.cfg, line.substr(0, eq), text_of(line.substr(eq + 1)));
        }
    }
    finish();
    return r;
}

std::string cell(const tess::Cell& c) {
    return (c.index() == 0 ? "t:" : c.index() == 1 ? "i:" : "r:") + tess::cell_text(c);
}

void check_shape(const tess::ResultTable& t, const tess::Docs& docs) {
    fuzz::check(!t.headers.empty() && t.headers.front() == "Rank", "a table without its Rank column");
    for (const auto& h : t.headers) fuzz::check_utf8(h, "a header");
    fuzz::check_utf8(t.note, "a note");
    // Ranks are distinct; a batch search sorts its lines by their hits after numbering them.
    std::set<int64_t> ranks;
    for (const auto& row : t.rows) {
        fuzz::check(row.size() == t.headers.size(), "a row of another width than the headers");
        const auto* rank = std::get_if<int64_t>(&row.front());
        fuzz::check(rank && *rank > 0 && ranks.insert(*rank).second, "a rank that is not a new positive number");
        fuzz::check(t.contexts.empty() || t.contexts.count(*rank), "a concordance line without its context");
        for (const auto& c : row)
            if (const auto* s = std::get_if<std::string>(&c)) fuzz::check_utf8(*s, "a cell");
    }
    for (const auto& [line, where] : t.contexts) {
        fuzz::check(where.doc >= 0 && where.doc < static_cast<int64_t>(docs.size()), "a context in no document");
        const auto& d = *docs[static_cast<size_t>(where.doc)];
        fuzz::check(0 <= where.start && where.start <= where.end && where.end <= d.length(),
                    "a context outside its text");
    }
}

void check_same(const tess::ResultTable& a, const tess::ResultTable& b, const char* what) {
    bool same =
        a.headers == b.headers && a.note == b.note && a.rows.size() == b.rows.size() && a.contexts == b.contexts;
    for (size_t i = 0; same && i < a.rows.size(); ++i) {
        same = a.rows[i].size() == b.rows[i].size();
        for (size_t j = 0; same && j < a.rows[i].size(); ++j) same = cell(a.rows[i][j]) == cell(b.rows[i][j]);
    }
    fuzz::check(same, what);
}

// A coverage table's shares of one text add up to all of its tokens: each text has a row per level
// and one more, and the last of them reads 100.0 in "Cumulative %".
void check_coverage(const tess::ResultTable& t, size_t levels) {
    fuzz::check(t.headers.size() == 9 && t.headers[6] == "Cumulative %", "a coverage table of other columns");
    fuzz::check(t.rows.size() % (levels + 1) == 0, "a coverage table with a text of too few rows");
    int64_t tokens = 0;
    double cumulative = 0;
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const auto& row = t.rows[i];
        const auto* count = std::get_if<int64_t>(&row.at(4));
        const auto* so_far = std::get_if<double>(&row.at(6));
        fuzz::check(count && *count >= 0 && so_far && *so_far >= cumulative && *so_far <= 100.0,
                    "a coverage row whose shares do not add up");
        tokens += *count;
        cumulative = *so_far;
        if (i % (levels + 1) != levels) continue;
        fuzz::check(*so_far == 100.0 && tokens > 0, "a text whose coverage does not end at 100.0");
        tokens = 0;
        cumulative = 0;
    }
}

// The explanations of the first rows: sentences of valid text, whatever the table holds.
void check_explanations(const std::string& action, const tess::ResultTable& table, const Request& r,
                        tess::ListCache& lists) {
    constexpr size_t ROWS = 8;
    for (size_t i = 0; i < table.rows.size() && i < ROWS; ++i) {
        tess::Explanation e;
        if (action == "List") {
            if (!r.cfg.get_extra_stats()) return;
            e = tess::explain_list_row(r.docs, r.cfg, lists, std::get<std::string>(table.rows[i].at(1)));
        } else {
            e = tess::explain_row(action, table, table.rows[i]);
        }
        fuzz::check_utf8(tess::explanation_text(e), "an explanation");
    }
}

// The caches live as long as one input: caches that outlive it would hold on to memory of every
// input before, which the leak check cannot tell from a leak.
struct Caches {
    tess::TokenCache tokens;  // the worker's
    tess::ListCache lists;    // the window's
};

void run(const std::string& action, const Request& r, Caches& caches) {
    tess::ResultTable table;
    try {
        table = tess::analyze(action, r.docs, r.refs, r.cfg);
    } catch (const tess::Error& e) {
        fuzz::check_sentence(e.what());
        return;
    }
    check_shape(table, r.docs);
    if (action == "Vocabulary Levels" && r.cfg.get_profile_view() == tess::PROFILE_COVERAGE)
        check_coverage(table, r.cfg.levels->size());
    try {
        check_explanations(action, table, r, caches.lists);
        // Extra columns come after the others and leave them as they are.
        if (r.cfg.get_extra_stats() && (action == "List" || action == "Keyword" || action == "Collocation")) {
            tess::AnalysisSettings plain = r.cfg;
            plain.extra_stats = false;
            const tess::ResultTable without = tess::analyze(action, r.docs, r.refs, plain);
            bool prefix = without.rows.size() == table.rows.size() && without.note == table.note;
            for (size_t i = 0; prefix && i < table.rows.size(); ++i)
                for (size_t j = 0; prefix && j < without.headers.size(); ++j) {
                    // The collocation's two come after "Z-score", the column ranked 7.
                    const size_t k = action == "Collocation" && j > 7 ? j + 2 : j;
                    prefix = k < table.rows[i].size() && cell(without.rows[i][j]) == cell(table.rows[i][k]);
                }
            fuzz::check(prefix, "the extra statistics change the other columns");
        }
        // Twice through each cache: once filling it, once taking from it.
        for (int round = 0; round < 2; ++round) {
            check_same(table, tess::analyze(action, r.docs, r.refs, r.cfg, &caches.tokens),
                       "the worker's token cache changes a table");
            if (action != "List") continue;
            tess::ResultTable listed = tess::fast_list(r.docs, r.cfg, caches.lists);
            tess::filter_rows(listed, r.cfg.get_filter(), r.cfg.get_case(), r.cfg.get_exclude());
            check_same(table, listed, "the window's list cache changes a list");
        }
    } catch (const tess::Error& e) {
        fuzz::fail(std::string("a table computed once fails computed again: ") + e.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const Request r = parse(std::string_view(reinterpret_cast<const char*>(bytes), size));
    Caches caches;
    for (const auto& action : tess::ACTIONS) run(action, r, caches);
    return 0;
}
