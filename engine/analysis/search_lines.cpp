#include "engine/analysis/search_lines.h"

#include <cassert>
#include <optional>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/analysis/concordance.h"
#include "engine/records/parallel.h"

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

// The places of the lines of each document of [first, last), found on every core; a document
// without a match has none. The cache is asked and filled in document order afterwards.
std::vector<std::vector<LinePlace>> block_places(const Docs& docs, size_t first, size_t last,
                                                 const AnalysisSettings& cfg, const Regex& compiled, TokenCache* cache,
                                                 ProgressCount* count = nullptr) {
    std::vector<std::vector<LinePlace>> places(last - first);
    std::vector<char> matched(last - first, 0);
    std::vector<TokenList> made(last - first);
    parallel_for(last - first, [&](size_t k) {
        struct Counted {
            ProgressCount* count;
            ~Counted() {
                if (count) count->step();
            }
        } counted{count};  // also for a document without a match, which leaves early
        const Document& d = *docs[first + k];
        if (!compiled.search(d.text)) return;
        matched[k] = 1;
        const Tokenizer tokenizer = document_pattern(d, cfg);
        // One vector per thread serves every document that is not kept for the cache.
        thread_local TokenVector scratch;
        // Without a cache to fill, a built-in pattern's sparse lines are found without tokenizing.
        const auto builtin = tokenizer.builtin();
        if (!cache && builtin && !cfg.collocate) {
            places[k] = line_places_scanned(d, static_cast<int64_t>(first + k), *builtin, cfg, compiled, scratch);
            return;
        }
        TokenList held = cache ? cache->find(d, tokenizer) : nullptr;
        const TokenVector* tokens = held.get();
        if (!tokens && cache) {
            made[k] = std::make_shared<const TokenVector>(_tokenize_pattern(d.text, tokenizer));
            tokens = made[k].get();
        } else if (!tokens) {
            tokenize_into(d.text, tokenizer, scratch);
            tokens = &scratch;
        }
        places[k] = line_places(d, static_cast<int64_t>(first + k), *tokens, hit_spans(d, *tokens, cfg, compiled), cfg);
    });
    if (cache)
        for (size_t k = 0; k < last - first; ++k)
            if (matched[k]) cache->get(docs[first + k], cfg, std::move(made[k]));
    return places;
}

}  // namespace

std::optional<SearchRoute> search_route(std::string_view action, const AnalysisSettings& cfg) {
    if ((action == "Search" || action == "Collocation") && cfg.has_user_items()) return SearchRoute::batch;
    if (action != "Search") return std::nullopt;
    return cfg.has_term_tokens() ? SearchRoute::term_tokens : SearchRoute::prefilter;
}

SearchOutput search_output(SearchRoute route, const AnalysisSettings& cfg, SearchOutput wanted) {
    if (route == SearchRoute::batch) return SearchOutput::rows;
    if (wanted == SearchOutput::places && cfg.get_filter().empty()) return SearchOutput::places;
    if (wanted == SearchOutput::stream && route == SearchRoute::prefilter) return SearchOutput::stream;
    return SearchOutput::rows;
}

void for_each_line_place(const Prepared& prepared, const AnalysisSettings& cfg, const Regex& compiled,
                         const std::function<void(const Document&, const LinePlace&)>& take) {
    const auto hits = hits_by_document(prepared, cfg, compiled);
    for (size_t i = 0; i < prepared.size(); ++i) {
        static const TokenVector none;
        const auto& [doc, tokens] = prepared[i];
        for (const LinePlace& place : line_places(*doc, static_cast<int64_t>(i), tokens ? *tokens : none, hits[i], cfg))
            take(*doc, place);
    }
}

void for_each_line_place(const Docs& docs, const AnalysisSettings& cfg, SearchRoute route, const Regex& compiled,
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

void stream_lines(const Docs& docs, const AnalysisSettings& cfg, const Regex& compiled, const RowStream& stream) {
    const std::string& filter = cfg.get_filter();
    const RegexPtr filter_compiled = filter.empty() ? nullptr : rx(filter, cfg.get_case());
    const bool exclude = cfg.get_exclude();
    const RowFormat& format = stream.format;
    // Each line knows its number from the lines of the documents before it, so its cells can be
    // cut, filtered and formatted away from the calling thread, which only writes.
    int64_t before = 0;  // lines of the blocks before
    for_each_block(docs, [&](size_t first, size_t last) {
        const auto places = block_places(docs, first, last, cfg, compiled, nullptr);
        std::vector<int64_t> numbers(places.size() + 1, before);
        for (size_t k = 0; k < places.size(); ++k) numbers[k + 1] = numbers[k] + static_cast<int64_t>(places[k].size());
        before = numbers.back();
        std::vector<std::string> texts(places.size());
        std::vector<size_t> counts(places.size(), 0);
        parallel_for(places.size(), [&](size_t k) {
            thread_local Row row;  // its strings keep their memory from line to line
            thread_local std::string joined;
            int64_t number = numbers[k];
            // Room for every line at once: its cells' bytes and a few for numbers and separators.
            const Document& d = *docs[first + k];
            size_t bytes = 0;
            for (const LinePlace& place : places[k])
                bytes += place.right - place.left + d.group.size() + d.name.size() + 16;
            texts[k].reserve(bytes);
            for (const LinePlace& place : places[k]) {
                line_cells_into(row, d, place, ++number, cfg.get_show_tags());
                if (filter_compiled && !row_kept(*filter_compiled, row, exclude, joined)) continue;
                format(row, texts[k]);
                ++counts[k];
            }
        });
        for (size_t k = 0; k < places.size(); ++k) {
            stream.write(texts[k], counts[k]);
            std::string().swap(texts[k]);
        }
    });
}

}  // namespace tess
