#include "engine/analysis/search_lines.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/analysis/concordance.h"
#include "engine/records/parallel.h"
#include "engine/text/builtin_scanner.h"

namespace tess {

namespace {

// A block is large enough to keep both cores busy with a few long texts or many short ones, and
// small enough that its places and fresh token lists stay a small share of the texts.
constexpr size_t BLOCK_BYTES = size_t{4} << 20;
constexpr size_t BLOCK_DOCUMENTS = 2048;

// Every block of documents, in order, as [first, last).
template <typename Fn>
void for_each_block(const Docs& docs, Fn fn) {
    for (size_t first = 0; first < docs.size();) {
        const size_t last = block_end(docs, first, BLOCK_DOCUMENTS, BLOCK_BYTES);
        fn(first, last);
        first = last;
    }
}

// Whether the cache would keep the tokens of `d`, that is, whether they are no more than
// `max_tokens`. No tokenizer finds more tokens than the text has bytes, and a built-in pattern's
// tokens are counted by a scan that stops at the bound; other patterns' are taken to fit.
bool cache_keeps(const Document& d, const Tokenizer& tokenizer, int64_t max_tokens) {
    if (d.text.size() <= static_cast<size_t>(max_tokens)) return true;
    const auto builtin = tokenizer.builtin();
    if (!builtin) return true;
    int64_t count = 0;
    scan_builtin(d.text, *builtin, [&](const ScannedToken&) { return ++count <= max_tokens; });
    return count <= max_tokens;
}

// Counts a document read when it goes out of scope, also for one that leaves early.
struct Counted {
    ProgressCount* count;
    ~Counted() {
        if (count) count->step();
    }
};

// The places of the lines of `d` (number `index` of the request) where no token cache is filled:
// none without a match; a built-in pattern's sparse lines are found without tokenizing.
std::vector<LinePlace> uncached_expression_places(const Document& d, int64_t index, const AnalysisSettings& cfg,
                                                  const Regex& compiled) {
    // The walk over the query's matches is the prefilter too: a text without one is not tokenized.
    static const TokenVector none;  // a query's hits need no tokens, only a term's do
    const std::vector<Hit> hits = hit_spans(d, none, cfg, compiled);
    if (hits.empty()) return {};
    const Tokenizer tokenizer = document_pattern(d, cfg);
    // One vector per thread serves every document.
    thread_local TokenVector scratch;
    const auto builtin = tokenizer.builtin();
    if (builtin && !cfg.collocate) return line_places_scanned(d, index, *builtin, hits, cfg, scratch);
    tokenize_into(d.text, tokenizer, scratch);
    return line_places(d, index, scratch, hits, cfg);
}

// The places of the lines of each document of [first, last), found on every core; a document
// without a match has none. The cache is asked and filled in document order afterwards.
// Kept whole: every way a document's lines are found (read outwards, cached, tokenized) side by side.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::vector<std::vector<LinePlace>> expression_block_places(const Docs& docs, size_t first, size_t last,
                                                            const AnalysisSettings& cfg, const Regex& compiled,
                                                            TokenCache* cache, ProgressCount* count) {
    std::vector<std::vector<LinePlace>> places(last - first);
    std::vector<char> matched(last - first, 0);
    std::vector<TokenList> made(last - first);
    std::vector<char> cached_out(last - first, 0);  // too many tokens for the cache
    parallel_for(last - first, [&](size_t k) {
        const Counted counted{count};
        const Document& d = *docs[first + k];
        if (!cache) {
            places[k] = uncached_expression_places(d, static_cast<int64_t>(first + k), cfg, compiled);
            return;
        }
        // The walk over the query's matches is the prefilter too: a text without one is not tokenized.
        static const TokenVector none;  // a query's hits need no tokens, only a term's do
        const std::vector<Hit> hits = hit_spans(d, none, cfg, compiled);
        if (hits.empty()) return;
        matched[k] = 1;
        const Tokenizer tokenizer = document_pattern(d, cfg);
        // One vector per thread serves every document that is not kept for the cache.
        thread_local TokenVector scratch;
        const auto builtin = tokenizer.builtin();
        TokenList held = cache->find(d, tokenizer);
        if (!held && !cache_keeps(d, tokenizer, cache->max_tokens())) {
            // The cache would hand this list back without keeping it, and a long text's tokens
            // take several times its bytes: its lines are read outwards from each hit instead, or
            // made from tokens in the thread's own vector.
            cached_out[k] = 1;
            if (builtin && !cfg.collocate) {
                const auto index = static_cast<int64_t>(first + k);
                places[k].reserve(hits.size());
                for (const Hit& h : hits)
                    places[k].push_back(line_place_scanned(d, index, *builtin, h, cfg.get_span()));
                return;
            }
        }
        const TokenVector* tokens = held.get();
        if (!tokens && !cached_out[k]) {
            made[k] = std::make_shared<const TokenVector>(_tokenize_pattern(d.text, tokenizer));
            tokens = made[k].get();
        } else if (!tokens) {
            tokenize_into(d.text, tokenizer, scratch);
            tokens = &scratch;
        }
        places[k] = line_places(d, static_cast<int64_t>(first + k), *tokens, hits, cfg);
    });
    if (cache)
        for (size_t k = 0; k < last - first; ++k)
            if (matched[k] && !cached_out[k]) cache->get(docs[first + k], cfg, std::move(made[k]));
    return places;
}

// A thread keeps its token vector from text to text, but not one longer than the tokens of a
// block's text, about a million: a long text's tokens, several times its bytes, would stay with
// every thread that met one.
constexpr size_t KEPT_TOKENS = size_t{1} << 20;
void let_go_if_long(TokenVector& tokens) {
    if (tokens.capacity() > KEPT_TOKENS) TokenVector().swap(tokens);
}

// A token query's matches in one document: found from its ids at once when it is annotated, so that
// a text without any is not tokenized; otherwise among its tokens once they are made, unless its
// tags show that no token can begin one.
class TokenMatches {
public:
    TokenMatches(const Document& d, const TokenQueryMatcher& matcher)
        : matcher_(matcher), by_ids_(matcher.finds_by_ids(d)) {
        if (by_ids_) ranges_ = matcher.ranges_by_ids(d);
        possible_ = by_ids_ ? !ranges_.empty() : matcher.may_match(d);
    }
    // Whether the document may hold a match; its tokens are needed only then.
    bool possible() const { return possible_; }
    // The hits among the tokens of `d`, in text order.
    std::vector<Hit> hits(const Document& d, const TokenVector& tokens) const {
        return by_ids_ ? hits_of_ranges(tokens, ranges_) : matcher_.hits(d, tokens);
    }

private:
    const TokenQueryMatcher& matcher_;
    bool by_ids_;
    std::vector<TokenRange> ranges_;
    bool possible_ = false;
};

// The places of the lines of a token query in `d` (number `index` of the request) where no token
// cache is filled: none when its ids or its tags show that no token can begin a match.
std::vector<LinePlace> uncached_token_places(const Document& d, int64_t index, const AnalysisSettings& cfg,
                                             const TokenQueryMatcher& matcher) {
    const TokenMatches matches(d, matcher);
    if (!matches.possible()) return {};
    thread_local TokenVector scratch;  // one vector per thread serves every document
    tokenize_into(d.text, document_pattern(d, cfg), scratch);
    std::vector<LinePlace> places = line_places(d, index, scratch, matches.hits(d, scratch), cfg);
    let_go_if_long(scratch);
    return places;
}

// The places of the lines of `d` where no token cache is filled, by the finder's kind.
std::vector<LinePlace> uncached_places(const Document& d, int64_t index, const AnalysisSettings& cfg,
                                       const HitFinder& finder) {
    if (finder.tokens()) return uncached_token_places(d, index, cfg, *finder.tokens());
    return uncached_expression_places(d, index, cfg, *finder.expression());
}

// The places of the lines of a token query in each document of [first, last), found on every core.
// Every document is tokenized (through the cache when one is given, asked and filled in document
// order afterwards), unless its tags show that no token can begin a match.
std::vector<std::vector<LinePlace>> token_block_places(const Docs& docs, size_t first, size_t last,
                                                       const AnalysisSettings& cfg, const TokenQueryMatcher& matcher,
                                                       TokenCache* cache, ProgressCount* count) {
    std::vector<std::vector<LinePlace>> places(last - first);
    std::vector<TokenList> made(last - first);
    std::vector<char> given(last - first, 0);  // the cache is to hear of the document's tokens
    parallel_for(last - first, [&](size_t k) {
        const Counted counted{count};
        const Document& d = *docs[first + k];
        if (!cache) {
            places[k] = uncached_token_places(d, static_cast<int64_t>(first + k), cfg, matcher);
            return;
        }
        const TokenMatches matches(d, matcher);
        if (!matches.possible()) return;
        const Tokenizer tokenizer = document_pattern(d, cfg);
        thread_local TokenVector scratch;
        const TokenList held = cache->find(d, tokenizer);
        const TokenVector* tokens = held.get();
        given[k] = static_cast<char>(held != nullptr);
        if (!tokens && cache_keeps(d, tokenizer, cache->max_tokens())) {
            made[k] = std::make_shared<const TokenVector>(_tokenize_pattern(d.text, tokenizer));
            tokens = made[k].get();
            given[k] = 1;
        } else if (!tokens) {
            tokenize_into(d.text, tokenizer, scratch);
            tokens = &scratch;
        }
        places[k] = line_places(d, static_cast<int64_t>(first + k), *tokens, matches.hits(d, *tokens), cfg);
        let_go_if_long(scratch);
    });
    if (cache)
        for (size_t k = 0; k < last - first; ++k)
            if (given[k]) cache->get(docs[first + k], cfg, std::move(made[k]));
    return places;
}

std::vector<std::vector<LinePlace>> block_places(const Docs& docs, size_t first, size_t last,
                                                 const AnalysisSettings& cfg, const HitFinder& finder,
                                                 TokenCache* cache, ProgressCount* count = nullptr) {
    if (finder.tokens()) return token_block_places(docs, first, last, cfg, *finder.tokens(), cache, count);
    return expression_block_places(docs, first, last, cfg, *finder.expression(), cache, count);
}

}  // namespace

std::optional<SearchRoute> search_route(std::string_view action, const AnalysisSettings& cfg) {
    if ((action == "Search" || action == "Collocation") && cfg.has_user_items()) return SearchRoute::batch;
    if (action != "Search") return std::nullopt;
    if (cfg.has_term_tokens()) return SearchRoute::term_tokens;
    return cfg.get_token_query() ? SearchRoute::token_query : SearchRoute::prefilter;
}

SearchOutput search_output(SearchRoute route, const AnalysisSettings& cfg, SearchOutput wanted) {
    if (route == SearchRoute::batch) return SearchOutput::rows;
    if (wanted == SearchOutput::places && cfg.get_filter().empty()) return SearchOutput::places;
    if (wanted == SearchOutput::stream && (route == SearchRoute::prefilter || route == SearchRoute::token_query))
        return SearchOutput::stream;
    return SearchOutput::rows;
}

void for_each_line_place(const Prepared& prepared, const AnalysisSettings& cfg, const HitFinder& compiled,
                         const std::function<void(const Document&, const LinePlace&)>& take) {
    const auto hits = hits_by_document(prepared, cfg, compiled);
    for (size_t i = 0; i < prepared.size(); ++i) {
        static const TokenVector none;
        const auto& [doc, tokens] = prepared[i];
        for (const LinePlace& place : line_places(*doc, static_cast<int64_t>(i), tokens ? *tokens : none, hits[i], cfg))
            take(*doc, place);
    }
}

void for_each_line_place(const Docs& docs, const AnalysisSettings& cfg, SearchRoute route, const HitFinder& compiled,
                         TokenCache* cache, const std::function<void(const Document&, const LinePlace&)>& take,
                         const ProgressReport& progress) {
    assert(route != SearchRoute::batch);
    if (route == SearchRoute::term_tokens) {
        for_each_line_place(prepare(docs, cfg, cache, progress), cfg, compiled, take);
        return;
    }
    ProgressCount count(progress, docs.size());
    for_each_block(docs, [&](size_t first, size_t last) {
        const auto places = block_places(docs, first, last, cfg, compiled, cache, &count);
        for (size_t k = 0; k < places.size(); ++k)
            for (const LinePlace& place : places[k]) take(*docs[first + k], place);
    });
}

namespace {

// Rows of text waiting to be written are at most about this many bytes of cells: a search whose
// output is many times its texts holds no more of it than this (and its formatted form) at once.
constexpr size_t PIECE_BYTES = size_t{4} << 20;
// Parts a piece is cut, formatted and filtered in, on every core.
constexpr size_t PIECE_PARTS = 16;

// Takes the lines of a streamed search in table order and writes them a piece at a time: once the
// lines held reach PIECE_BYTES of cells, their cells are cut, filtered and formatted on every
// core, and the texts written in order on the calling thread.
class PieceWriter {
public:
    // `tagged`: annotated texts' cells in the tagged form.
    PieceWriter(const RowStream& stream, const Regex* filter, bool exclude, bool tagged)
        : stream_(stream), filter_(filter), exclude_(exclude), tagged_(tagged) {}

    void add(const Document& d, const LinePlace& place) {
        lines_.push_back({&d, place});
        held_ += place.right - place.left + d.group.size() + d.name.size() + 16;
        if (held_ >= PIECE_BYTES) flush();
    }

    // Writes every line held.
    void flush() {
        if (lines_.empty()) return;
        const size_t parts = std::min(PIECE_PARTS, lines_.size());
        parts_.resize(parts);
        parallel_for(parts, [&](size_t k) {
            thread_local Row row;  // its strings keep their memory from line to line
            thread_local std::string joined;
            const size_t first = lines_.size() * k / parts;
            const size_t last = lines_.size() * (k + 1) / parts;
            Part& part = parts_[k];
            part.text.clear();
            part.rows = 0;
            for (size_t i = first; i < last; ++i) {
                const auto& [d, place] = lines_[i];
                line_cells_into(row, *d, place, numbered_ + static_cast<int64_t>(i) + 1, tagged_);
                if (filter_ && !row_kept(*filter_, row, exclude_, joined)) continue;
                stream_.format(row, part.text);
                ++part.rows;
            }
        });
        for (size_t k = 0; k < parts; ++k) stream_.write(parts_[k].text, parts_[k].rows);
        numbered_ += static_cast<int64_t>(lines_.size());
        lines_.clear();
        held_ = 0;
    }

private:
    struct Line {
        const Document* doc;
        LinePlace place;
    };
    const RowStream& stream_;
    const Regex* filter_;
    bool exclude_;
    bool tagged_;
    std::vector<Line> lines_;
    size_t held_ = 0;       // bytes of cells of the lines held
    int64_t numbered_ = 0;  // lines written before them
    // One part's text, on a cache line of its own: the threads append to their parts at once, and
    // parts whose sizes shared a line would make every append wait for the other thread's.
    struct alignas(64) Part {
        std::string text;
        size_t rows = 0;
    };
    std::vector<Part> parts_;  // kept from piece to piece, so their memory is made once
};

// The lines of one long text in text order, each handed to `out` as soon as it is found: neither
// its hits nor its lines are gathered. The calling thread walks the matches; a built-in pattern's
// contexts are read outwards from each hit, so the text is not tokenized either, unless a
// collocate filter or a custom pattern needs its tokens.
void stream_document(const Document& d, size_t doc_index, const AnalysisSettings& cfg, const Regex& compiled,
                     PieceWriter& out) {
    const Tokenizer tokenizer = document_pattern(d, cfg);
    const auto builtin = tokenizer.builtin();
    const bool scanned = builtin && !cfg.collocate;
    const int64_t span = cfg.get_span();
    const auto index = static_cast<int64_t>(doc_index);
    require_token_offsets_fit(d.text);
    TokenVector tokens;
    bool tokenized = false;
    size_t from = 0;
    for_each_span(
        compiled, d.text,
        [&](const Span& s) {
            const auto byte_start = static_cast<size_t>(s.text.data() - d.text.data());
            const Hit h{s.start, s.end, byte_start, byte_start + s.text.size()};
            if (scanned) {
                out.add(d, line_place_scanned(d, index, *builtin, h, span));
                return true;
            }
            // Tokenized at the first hit, as a text without one never is.
            if (!tokenized) tokenize_into(d.text, tokenizer, tokens);
            tokenized = true;
            if (const auto place = line_place(d, index, tokens, h, cfg, &from)) out.add(d, *place);
            return true;
        },
        d.is_ascii());
}

}  // namespace

// The documents whose places a stream waits for at most, beyond the one it writes next, and the
// bytes of their places.
constexpr size_t AHEAD_DOCUMENTS = 2048;
constexpr size_t AHEAD_PLACE_BYTES = size_t{16} << 20;

struct LineStream::State {
    const AnalysisSettings& cfg;
    HitFinder compiled;
    RegexPtr filter;
    PieceWriter out;
    // The places found ahead, by document identity, with their document index still 0.
    std::mutex guard;
    std::unordered_map<uint64_t, std::vector<LinePlace>> ahead;
    State(const AnalysisSettings& c, const HitFinder& q, const RowStream& stream)
        : cfg(c),
          compiled(q),
          filter(c.get_filter().empty() ? nullptr : rx(c.get_filter(), c.get_case())),
          out(stream, filter.get(), c.get_exclude(), c.get_show_tags()) {}
    // Whether `d` is streamed within itself when its turn comes: a text longer than a block, searched
    // for an expression. A token query's matches are found from the text's whole token list, on any
    // thread like a short text's.
    bool streamed_within(const Document& d) const { return d.text.size() > BLOCK_BYTES && compiled.expression(); }
    std::optional<std::vector<LinePlace>> found_ahead(const Document& d) {
        const std::lock_guard<std::mutex> hold(guard);
        const auto at = ahead.find(d.id());
        if (at == ahead.end()) return std::nullopt;
        std::optional<std::vector<LinePlace>> out_places(std::move(at->second));
        ahead.erase(at);
        return out_places;
    }
};

LineStream::LineStream(const AnalysisSettings& cfg, const HitFinder& compiled, const RowStream& stream)
    : state_(std::make_unique<State>(cfg, compiled, stream)) {}

LineStream::~LineStream() = default;

void LineStream::ahead(const Document& d) {
    State& s = *state_;
    if (s.streamed_within(d)) return;
    std::vector<LinePlace> places;
    try {
        places = uncached_places(d, 0, s.cfg, s.compiled);
    } catch (...) {
        return;  // found again in turn, where the failure is met as a plain search meets it
    }
    const std::lock_guard<std::mutex> hold(s.guard);
    s.ahead[d.id()] = std::move(places);
}

void LineStream::add(const Docs& docs) {
    State& s = *state_;
    // Each document's places are found on every core (or were found ahead) and written in order
    // on the calling thread, while the other threads find the places of the documents after it.
    const OrderedAhead ahead{AHEAD_DOCUMENTS, AHEAD_PLACE_BYTES};
    std::vector<std::vector<LinePlace>> slots(std::min(docs.size(), ahead.indexes));
    parallel_ordered(
        docs.size(),
        [&](size_t k) {
            auto& slot = slots[k % ahead.indexes];
            const Document& d = *docs[k];
            if (s.streamed_within(d)) {
                slot.clear();
                return size_t{0};
            }
            if (auto found = s.found_ahead(d)) {
                slot = std::move(*found);
                for (LinePlace& p : slot) p.doc = static_cast<uint32_t>(k);
            } else {
                slot = uncached_places(d, static_cast<int64_t>(k), s.cfg, s.compiled);
            }
            return slot.size() * sizeof(LinePlace);
        },
        [&](size_t k) {
            const Document& d = *docs[k];
            if (s.streamed_within(d)) {
                stream_document(d, k, s.cfg, *s.compiled.expression(), s.out);
                return;
            }
            auto& slot = slots[k % ahead.indexes];
            for (const LinePlace& place : slot) s.out.add(d, place);
            std::vector<LinePlace>().swap(slot);
        });
    s.out.flush();
}

void stream_lines(const Docs& docs, const AnalysisSettings& cfg, const HitFinder& compiled, const RowStream& stream) {
    LineStream(cfg, compiled, stream).add(docs);
}

}  // namespace tess
