#include "engine/analysis/concordance.h"

#include <string>

#include "engine/analysis/concordance_lines.h"
#include "engine/records/errors.h"
#include "engine/records/parallel.h"
#include "engine/text/casefold.h"
#include "engine/text/token_values.h"

namespace tess {

namespace {

// The term tokens as the values they must equal: folded as the case rule says when counting by
// word or lemma (a term typed on the command line may carry capitals); as they are under the
// tag modes, whose terms come from a table's rows, which already hold values.
std::vector<std::string> term_values(const AnalysisSettings& cfg) {
    std::vector<std::string> terms;
    const CountBy by = count_by(cfg);
    for (const auto& t : *cfg.term_tokens)
        terms.push_back(by == CountBy::word || by == CountBy::lemma ? normalized(t, cfg.get_case()) : t);
    return terms;
}

// Hits of the terms among tokens valued under the settings' mode: consecutive tokens whose values
// equal the terms, with no N-gram break between them. An annotated text's tokens are whole words
// given with the text, so no word edge is asked for.
std::vector<Hit> valued_term_hits(const Document& d, const TokenVector& tokens, const AnalysisSettings& cfg,
                                  const std::vector<std::string>& terms) {
    std::vector<Hit> hits;
    if (terms.empty()) return hits;
    const TokenValues values(d, cfg);
    std::string buf;
    for (size_t i = 0; i + terms.size() <= tokens.size(); ++i) {
        size_t m = 0;
        while (m < terms.size() && (m == 0 || !tokens[i + m].break_before) &&
               values.of(i + m, tokens[i + m], buf) == terms[m])
            ++m;
        if (m < terms.size()) continue;
        const Token& first = tokens[i];
        const Token& last = tokens[i + terms.size() - 1];
        hits.push_back(Hit{first.start, last.end, first.byte_start, last.byte_end});
    }
    return hits;
}

std::vector<Hit> term_hits(const Document& d, const TokenVector& tokens, const AnalysisSettings& cfg) {
    std::vector<std::string> terms = term_values(cfg);
    if (d.annotation) return valued_term_hits(d, tokens, cfg, terms);
    // A plain text has no tags: its tokens are worth their words, or nothing by tag.
    if (count_by(cfg) == CountBy::pos) return {};
    const bool case_sensitive = cfg.get_case();
    const TermMatcher matcher({std::move(terms)}, case_sensitive);
    std::vector<Hit> hits;
    // A drilled-down term is a row of a list, keyword table or profile, which counted whole
    // tokens: its lines are exactly the tokens counted.
    matcher.find(d.text, tokens, TermEdges::Tokens, [&](size_t, const Hit& h) { hits.push_back(h); });
    return hits;
}

}  // namespace

RegexPtr query(const AnalysisSettings& cfg) {
    const std::string& q = cfg.get_query();
    if (q.empty()) throw Error("Enter a search query.");
    const bool case_sensitive = cfg.get_case();
    // The user's expression is compiled on its own first, so that it is refused as typed, with
    // positions in the user's text: inside the word edges, an unbalanced "a)(" would close the
    // edges' group and run as some other expression.
    if (cfg.get_regex()) rx(q, case_sensitive);
    try {
        return rx(BoundedQuery::of(q, cfg.get_regex(), case_sensitive));
    } catch (const PatternError& e) {
        // An expression whose options reach past its end (a comment in extended mode, a verb that
        // only the start of a pattern may hold) compiles alone but not between the edges.
        throw Error("The regular expression cannot be searched between word boundaries: " + e.reason + ".");
    }
}

SearchNode search_node(const AnalysisSettings& cfg) {
    if (cfg.get_token_query()) return {nullptr, token_query_of(cfg)};
    return {query(cfg), nullptr};
}

std::vector<Hit> hit_spans(const Document& d, const TokenVector& tokens, const AnalysisSettings& cfg,
                           const HitFinder& finder) {
    if (cfg.has_term_tokens()) return term_hits(d, tokens, cfg);
    if (finder.tokens()) return finder.tokens()->hits(d, tokens);
    const Regex& compiled = *finder.expression();
    std::vector<Hit> hits;
    const std::string_view text = d.text;
    for_each_span(
        compiled, text,
        [&](const Span& s) {
            auto byte_start = static_cast<size_t>(s.text.data() - text.data());
            hits.push_back({s.start, s.end, byte_start, byte_start + s.text.size()});
            return true;
        },
        d.is_ascii());
    return hits;
}

std::vector<std::vector<Hit>> hits_by_document(const Prepared& prepared, const AnalysisSettings& cfg,
                                               const HitFinder& finder) {
    std::vector<std::vector<Hit>> hits(prepared.size());
    parallel_for(prepared.size(), [&](size_t i) {
        static const TokenVector none;
        const auto& [doc, tokens] = prepared[i];
        hits[i] = hit_spans(*doc, tokens ? *tokens : none, cfg, finder);
    });
    return hits;
}

ResultTable concordance(const Prepared& prepared, const AnalysisSettings& cfg) {
    const SearchNode node = search_node(cfg);
    const auto hits = hits_by_document(prepared, cfg, node.finder());
    ConcordanceLines lines(cfg);
    for (size_t i = 0; i < prepared.size(); ++i) {
        static const TokenVector none;
        const auto& [doc, tokens] = prepared[i];
        for (const LinePlace& place : line_places(*doc, static_cast<int64_t>(i), tokens ? *tokens : none, hits[i], cfg))
            lines.add_place(*doc, place);
    }
    return lines.table();
}

}  // namespace tess
