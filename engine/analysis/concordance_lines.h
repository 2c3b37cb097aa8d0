#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/analysis/term_match.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/builtin_scanner.h"
#include "engine/text/expression.h"
#include "engine/text/token_cache.h"

namespace tess {

// Where one concordance line lies in its document: enough to cut the line's cells again from the
// text whenever they are read, so that a line holds no copies of its contexts. Offsets fit 32 bits
// as token offsets do.
struct LinePlace {
    uint32_t doc = 0;   // index of the document in the request
    uint32_t left = 0;  // byte offsets: left context start, hit start and end, right context end
    uint32_t hit_start = 0;
    uint32_t hit_end = 0;
    uint32_t right = 0;
    uint32_t start = 0;  // the hit in code points, the place of the line's original context
    uint32_t end = 0;
    bool operator==(const LinePlace&) const = default;
};

// The functions that make line places, from one hit to a whole document. Each gives the places
// `line_place` gives; they differ in what they start from.

// The place of the line of hit `h`, or nothing when the collocate filter drops it. A caller that
// takes a document's hits in text order passes the same `from` (0 at first) to every call, so each
// hit's tokens are looked for from the last hit's on. `tokens` are `d`'s under its pattern.
std::optional<LinePlace> line_place(const Document& d, int64_t doc_index, const TokenVector& tokens, const Hit& h,
                                    const AnalysisSettings& cfg, size_t* from = nullptr);
// The place of hit `h`'s line read from the text itself, outwards from the hit as far as its
// contexts reach, for a text tokenized by a built-in pattern (whose tokens are the maximal runs of
// its token characters) and a request without collocate: the place line_place gives.
LinePlace line_place_scanned(const Document& d, int64_t doc_index, BuiltinPattern pattern, const Hit& h, int64_t span);
// The places of the lines of `hits` of document `d` (in text order), less those the collocate
// filter drops.
std::vector<LinePlace> line_places(const Document& d, int64_t doc_index, const TokenVector& tokens,
                                   const std::vector<Hit>& hits, const AnalysisSettings& cfg);
// The places of the lines of `hits` of `d` (built-in pattern, no collocate, no term) as line_places
// gives them, found the quicker way for the density of the hits: read outwards from sparse hits, or
// from the tokens of the whole text (made in `scratch`) when the contexts would cover it.
std::vector<LinePlace> line_places_scanned(const Document& d, int64_t doc_index, BuiltinPattern pattern,
                                           const std::vector<Hit>& hits, const AnalysisSettings& cfg,
                                           TokenVector& scratch);

// The cells of a line as the concordance table holds them; `number` is its "Rank". `tagged`: the
// contexts and the hit of an annotated text in the tagged form (tagged_text.h).
Row line_cells(const Document& d, const LinePlace& place, int64_t number, bool tagged = false);
// The same into `row`, whose strings are reused: a caller that cuts line after line into one row
// allocates only when a cell outgrows every earlier one. `place` must fit `d` (`place_fits`).
void line_cells_into(Row& row, const Document& d, const LinePlace& place, int64_t number, bool tagged = false);
// Cell `column` of the line alone into `cell` (a string cell keeps its memory), as line_cells_into
// cuts it; false past the line's six cells.
bool line_cell_into(Cell& cell, const Document& d, const LinePlace& place, size_t column, int64_t number,
                    bool tagged = false);
// The concordance table without rows: its headers and note.
ResultTable concordance_frame();

// The lines of one concordance as held rows, gathered in finding order.
class ConcordanceLines {
public:
    explicit ConcordanceLines(const AnalysisSettings& cfg) : cfg_(cfg) {}
    // Cuts the line of one hit; false when the collocate filter drops it.
    bool add_hit(const Document& d, int64_t doc_index, const TokenVector& tokens, const Hit& h);
    // Cuts the line at a place found beforehand, as add_hit would have.
    void add_place(const Document& d, const LinePlace& place);
    // The table with its headers, note and contexts; the lines are numbered in finding order.
    ResultTable table();

private:
    const AnalysisSettings& cfg_;
    std::vector<Row> rows_;
    std::map<int64_t, ContextRef> contexts_;
};

}  // namespace tess
