#include "engine/analysis/concordance_source.h"

namespace tess {

void ConcordanceSource::row_into(size_t i, Row& row) const {
    const LinePlace& place = places_[i];
    line_cells_into(row, *documents_[place.doc], place, static_cast<int64_t>(i) + 1);
}

ContextRef ConcordanceSource::context(size_t i) const {
    const LinePlace& place = places_[i];
    return {place.doc, place.start, place.end};
}

bool place_fits(const Docs& documents, const LinePlace& p) {
    if (p.doc >= documents.size() || !documents[p.doc]) return false;
    const Document& d = *documents[p.doc];
    const bool bytes = p.left <= p.hit_start && p.hit_start <= p.hit_end && p.hit_end <= p.right &&
                       p.right <= d.text.size();
    return bytes && p.start <= p.end && p.end <= d.length();
}

}  // namespace tess
