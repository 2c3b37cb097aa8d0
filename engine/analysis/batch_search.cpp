#include "engine/analysis/batch_search.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "engine/analysis/concordance_lines.h"
#include "engine/analysis/term_match.h"
#include "engine/analysis/token_query_match.h"
#include "engine/records/parallel.h"
#include "engine/records/format.h"
#include "engine/text/casefold.h"
#include "engine/text/han.h"
#include "engine/text/text_trim.h"
#include "engine/text/utf8.h"
#include "engine/text/words.h"

namespace tess {

namespace {

constexpr size_t HIT_COLUMN = 2;  // "Search Term" in a concordance row (after the number and left context)
// Items named in the note at most; a long list of them would bury the table's note.
constexpr size_t NAMED_AT_MOST = 10;

// One hit of one item, before its line is cut.
struct Found {
    uint32_t item;
    uint32_t doc;
    Hit hit;
};

bool han_beside(std::string_view s, size_t pos) {
    const char* begin = s.data();
    const char* at = begin + pos;
    const char* before = at;
    return (pos > 0 && is_unspaced(utf8::prev(before, begin))) ||
           (pos < s.size() && is_unspaced(utf8::next(at, begin + s.size())));
}

// Whether `word` can lie inside one token under `pattern`: its tokens cover it without a gap, and
// where two of them meet a Chinese character stands beside the join (inside a longer run such a
// join is no token edge at all).
bool can_be_in_a_token(std::string_view word, const Tokenizer& tokenizer, TokenVector& tokens) {
    tokenize_into(word, tokenizer, tokens);
    if (tokens.empty() || tokens.front().byte_start != 0 || tokens.back().byte_end != word.size()) return false;
    for (size_t k = 1; k < tokens.size(); ++k)
        if (tokens[k].byte_start != tokens[k - 1].byte_end || !han_beside(word, tokens[k].byte_start)) return false;
    return true;
}

std::string quoted_list(const std::vector<std::string>& items) {
    std::string out;
    const size_t named = std::min(items.size(), NAMED_AT_MOST);
    for (size_t i = 0; i < named; ++i) {
        if (i) out += ", ";
        out += '"' + items[i] + '"';
    }
    if (items.size() > named) out += ", and " + with_thousands(static_cast<int64_t>(items.size() - named)) + " more";
    return out;
}

std::string never_note(const std::vector<std::string>& never) {
    if (never.empty()) return {};
    if (never.size() == 1)
        return " 1 item can never be found, because the token pattern makes no token like it: " + quoted_list(never) +
               ".";
    // Appended rather than concatenated: GCC 12's -Wrestrict misreads a literal + string chain
    // once Debian's hardening flags inline it.
    std::string out = " ";
    out += with_thousands(static_cast<int64_t>(never.size()));
    out += " items can never be found, because the token pattern makes no tokens like them: ";
    out += quoted_list(never);
    out += ".";
    return out;
}

}  // namespace

std::vector<std::string> items_never_tokens(const std::vector<std::string>& items, const Docs& docs,
                                            const AnalysisSettings& cfg) {
    std::vector<Tokenizer> tokenizers;
    for (const auto& d : docs)
        if (Tokenizer t = document_pattern(*d, cfg);
            std::find(tokenizers.begin(), tokenizers.end(), t) == tokenizers.end())
            tokenizers.push_back(std::move(t));
    std::vector<std::string> never;
    TokenVector tokens;
    for (const auto& item : items) {
        const auto words = split_at_whitespace(item);
        const bool possible = std::any_of(tokenizers.begin(), tokenizers.end(), [&](const Tokenizer& tokenizer) {
            // An annotated text's tokens are whatever its file gave, so any word may be one.
            if (tokenizer.kind() == Tokenizer::Kind::Annotated) return !words.empty();
            return !words.empty() && std::all_of(words.begin(), words.end(), [&](const std::string& w) {
                return can_be_in_a_token(w, tokenizer, tokens);
            });
        });
        if (!possible) never.push_back(item);
    }
    return never;
}

namespace {

// The table of a batch search from its hits: lines numbered item by item as one concordance per
// item would number them, then sorted by their hits' texts.
ResultTable batch_table(const Prepared& prepared, std::vector<Found> found, const AnalysisSettings& cfg,
                        const std::string& note_tail) {
    // Found document by document; numbered item by item, as one concordance per item would number them.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.item < b.item; });

    AnalysisSettings lines_cfg = cfg;
    lines_cfg.user_items = std::vector<std::string>{};
    ConcordanceLines lines(lines_cfg);
    for (const Found& f : found) {
        const auto& [doc, tokens] = prepared[f.doc];
        lines.add_hit(*doc, f.doc, *tokens, f.hit);
    }
    std::vector<Found>().swap(found);
    ResultTable table = lines.table();

    struct Key {
        std::string folded;
        const std::string* hit;
        int64_t number;
    };
    std::vector<Key> keys;
    keys.reserve(table.rows.size());
    for (const auto& row : table.rows) {
        const auto& hit = std::get<std::string>(row[HIT_COLUMN]);
        keys.push_back({fold_case(hit), &hit, std::get<int64_t>(row.front())});
    }
    std::vector<size_t> order(table.rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // UTF-8 byte order is code-point order, so plain string comparison serves for the second key.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        const Key& a = keys[x];
        const Key& b = keys[y];
        if (a.folded != b.folded) return a.folded < b.folded;
        if (*a.hit != *b.hit) return *a.hit < *b.hit;
        return a.number < b.number;
    });
    std::vector<Row> sorted;
    sorted.reserve(table.rows.size());
    for (size_t i : order) sorted.push_back(std::move(table.rows[i]));
    return result({"No.", "Left Context", "Search Term", "Right Context", "Subcorpus", "File"}, std::move(sorted),
                  "Batch search; terms sorted alphabetically. Double-click a row for the original context." + note_tail,
                  std::move(table.contexts));
}

// Each item a token query: all read and compiled before any text is tokenized, so a faulty item
// fails first.
ResultTable token_query_batch(const Docs& docs, const AnalysisSettings& cfg, TokenCache* cache,
                              const ProgressReport& progress) {
    const std::vector<TokenQueryPtr> matchers = item_token_queries(cfg);
    const Prepared prepared = prepare(docs, cfg, cache, progress);
    std::vector<std::vector<Found>> by_document(prepared.size());
    parallel_for(prepared.size(), [&](size_t i) {
        const auto& [doc, tokens] = prepared[i];
        for (size_t m = 0; m < matchers.size(); ++m)
            matchers[m]->find(*doc, *tokens, [&](const Hit& h) {
                by_document[i].push_back({static_cast<uint32_t>(m), static_cast<uint32_t>(i), h});
            });
    });
    std::vector<Found> found;
    for (auto& hits : by_document) found.insert(found.end(), hits.begin(), hits.end());
    return batch_table(prepared, std::move(found), cfg, {});
}

}  // namespace

std::vector<TokenQueryPtr> item_token_queries(const AnalysisSettings& cfg) {
    std::vector<TokenQueryPtr> matchers;
    std::set<std::string, std::less<>> seen;
    for (const auto& item : *cfg.user_items) {
        const std::string_view query = trim_whitespace(item);
        if (query.empty() || !seen.emplace(query).second) continue;
        const std::string subject = "The token query of the item \"" + std::string(query) + "\"";
        matchers.push_back(
            std::make_shared<const TokenQueryMatcher>(parse_token_query(query, subject), cfg.get_case(), subject));
    }
    return matchers;
}

ResultTable batch_search(const Docs& docs, const AnalysisSettings& cfg, TokenCache* cache,
                         const ProgressReport& progress) {
    if (cfg.get_token_query()) return token_query_batch(docs, cfg, cache, progress);
    const bool case_sensitive = cfg.get_case();
    // Items that compare equal (under case folding when Case is off) are one item, spelt as first listed.
    std::vector<std::string> items;
    std::vector<std::vector<std::string>> sequences;
    std::set<std::string> seen;
    for (const auto& item : *cfg.user_items) {
        if (!seen.insert(normalized(item, case_sensitive)).second) continue;
        items.push_back(item);
        std::vector<std::string> terms = split_at_whitespace(item);
        for (auto& t : terms) t = normalized(t, case_sensitive);
        sequences.push_back(std::move(terms));
    }

    const Prepared prepared = prepare(docs, cfg, cache, progress);
    const TermMatcher matcher(std::move(sequences), case_sensitive);
    std::vector<Found> found;
    for (size_t i = 0; i < prepared.size(); ++i) {
        const auto& [doc, tokens] = prepared[i];
        matcher.find(doc->text, *tokens,
                     document_pattern(*doc, cfg).makes_words() ? TermEdges::WholeWords : TermEdges::Words,
                     [&](size_t item, const Hit& h) {
                         found.push_back({static_cast<uint32_t>(item), static_cast<uint32_t>(i), h});
                     });
    }
    return batch_table(prepared, std::move(found), cfg, never_note(items_never_tokens(items, docs, cfg)));
}

}  // namespace tess
