/*
 * Serves concordance rows by cutting them from the texts on each read. The constructor copies
 * every document's group, and reads put that copy over the subcorpus cell after the cut. Reads do
 * not check the row index or the place, so callers must pass an index below size() and places that
 * satisfy place_fits.
 */
#include "engine/analysis/concordance_source.h"

#include <algorithm>
#include <cassert>

namespace tess {

// The column of the subcorpus in a line's cells, and their number.
constexpr size_t SUBCORPUS = 4;
constexpr size_t CELLS = 6;

ConcordanceSource::ConcordanceSource(Docs documents, std::vector<LinePlace> places, bool tagged)
    : documents_(std::move(documents)), places_(std::move(places)), tagged_(tagged) {
    groups_.reserve(documents_.size());
    // A null document gets an empty group, so place.doc indexes both vectors alike.
    for (const auto& d : documents_) groups_.push_back(d ? d->group : std::string());
    assert(std::all_of(places_.begin(), places_.end(), [&](const LinePlace& p) { return place_fits(documents_, p); }));
}

void ConcordanceSource::row_into(size_t i, Row& row) const {
    const LinePlace& place = places_[i];
    line_cells_into(row, *documents_[place.doc], place, static_cast<int64_t>(i) + 1, tagged_);
    std::get<std::string>(row[SUBCORPUS]).assign(groups_[place.doc]);
}

const Cell* ConcordanceSource::cell_into(size_t i, size_t column, Row& scratch) const {
    if (column >= CELLS) return nullptr;
    const LinePlace& place = places_[i];
    if (scratch.size() < CELLS) scratch.resize(CELLS);
    Cell& cell = scratch[column];
    line_cell_into(cell, *documents_[place.doc], place, column, static_cast<int64_t>(i) + 1, tagged_);
    if (column == SUBCORPUS) std::get<std::string>(cell).assign(groups_[place.doc]);
    // Points into `scratch`, so it holds only until that row is resized or the cell rewritten.
    return &cell;
}

ContextRef ConcordanceSource::context(size_t i) const {
    const LinePlace& place = places_[i];
    return {place.doc, place.start, place.end};
}

bool place_fits(const Docs& documents, const LinePlace& p) {
    if (p.doc >= documents.size() || !documents[p.doc]) return false;
    const Document& d = *documents[p.doc];
    const bool bytes =
        p.left <= p.hit_start && p.hit_start <= p.hit_end && p.hit_end <= p.right && p.right <= d.text.size();
    // A cell cut inside a character would not be text.
    const auto starts_character = [&](uint32_t at) {
        // UTF-8 continuation bytes start with bits 10: in "é" (C3 A9) offset 1 fails, as A9 & C0
        // is 80.
        return at == d.text.size() || (static_cast<unsigned char>(d.text[at]) & 0xC0) != 0x80;
    };
    // `bytes` goes first: starts_character may index the text only at offsets within it.
    return bytes && starts_character(p.left) && starts_character(p.hit_start) && starts_character(p.hit_end) &&
           starts_character(p.right) && p.start <= p.end && p.end <= d.length();
}

}  // namespace tess
