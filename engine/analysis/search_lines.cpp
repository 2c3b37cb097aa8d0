#include "engine/analysis/search_lines.h"

#include <optional>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/analysis/concordance.h"
#include "engine/analysis/pattern_note.h"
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
        const std::string pattern = document_pattern(d, cfg);
        // One vector per thread serves every document that is not kept for the cache.
        thread_local TokenVector scratch;
        // Without a cache to fill, a built-in pattern's sparse lines are found without tokenizing.
        const auto builtin = builtin_pattern(pattern);
        if (!cache && builtin && !cfg.collocate) {
            places[k] = quick_line_places(d, static_cast<int64_t>(first + k), *builtin, cfg, compiled, scratch);
            return;
        }
        TokenList held = cache ? cache->find(d, pattern) : nullptr;
        const TokenVector* tokens = held.get();
        if (!tokens && cache) {
            made[k] = std::make_shared<const TokenVector>(tokenize_document(d, pattern));
            tokens = made[k].get();
        } else if (!tokens) {
            tokenize_document_into(d, pattern, scratch);
            tokens = &scratch;
        }
        places[k] = document_line_places(d, static_cast<int64_t>(first + k), *tokens, cfg, compiled);
    });
    if (cache)
        for (size_t k = 0; k < last - first; ++k)
            if (matched[k]) cache->get(docs[first + k], cfg, std::move(made[k]));
    return places;
}

}  // namespace

void for_each_line_place(const Docs& docs, const AnalysisSettings& cfg, const Regex& compiled, TokenCache* cache,
                         const std::function<void(const Document&, const LinePlace&)>& take,
                         const ProgressReport& progress) {
    ProgressCount count(progress, docs.size());
    for_each_block(docs, [&](size_t first, size_t last) {
        const auto places = block_places(docs, first, last, cfg, compiled, cache, &count);
        for (size_t k = 0; k < places.size(); ++k)
            for (const LinePlace& place : places[k]) take(*docs[first + k], place);
    });
}

bool streams_rows(std::string_view action, const AnalysisSettings& cfg) {
    return action == "Search" && !cfg.has_user_items() && !cfg.has_term_tokens();
}

ResultTable search_streamed(const Docs& docs, const AnalysisSettings& cfg, const RowFormat& format,
                            const RowsWrite& write) {
    check_request(docs, cfg);
    const RegexPtr compiled = query(cfg);
    const std::string& filter = cfg.get_filter();
    const RegexPtr filter_compiled = filter.empty() ? nullptr : rx(filter, cfg.get_case());
    const bool exclude = cfg.get_exclude();
    // Each line knows its number from the lines of the documents before it, so its cells can be
    // cut, filtered and formatted away from the calling thread, which only writes.
    int64_t before = 0;  // lines of the blocks before
    for_each_block(docs, [&](size_t first, size_t last) {
        const auto places = block_places(docs, first, last, cfg, *compiled, nullptr);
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
            write(texts[k], counts[k]);
            std::string().swap(texts[k]);
        }
    });
    ResultTable table = concordance_frame();
    table.note += english_pattern_note(docs, cfg);
    return table;
}

}  // namespace tess
