#pragma once
#include <string>
#include <vector>

#include "engine/analysis/concordance_lines.h"
#include "engine/records/result.h"
#include "engine/text/document.h"

namespace tess {

// The rows of a concordance as the places of its lines in the texts, cut into cells whenever they
// are read: 28 bytes a line instead of the line's text in six cells. Holds the documents, so the
// texts live as long as the rows do, and their subcorpora as they were when the lines were found:
// a text relabelled afterwards does not change the rows, as it would not change held cells.
class ConcordanceSource : public RowSource {
public:
    // Every place must fit its document (`place_fits`). `tagged`: the cells of annotated texts
    // in the tagged form (line_cells).
    ConcordanceSource(Docs documents, std::vector<LinePlace> places, bool tagged = false);

    size_t size() const override { return places_.size(); }
    void row_into(size_t i, Row& row) const override;
    ContextRef context(size_t i) const override;
    const Cell* cell_into(size_t i, size_t column, Row& scratch) const override;

    const Docs& documents() const { return documents_; }
    const std::vector<LinePlace>& places() const { return places_; }
    bool tagged() const { return tagged_; }

private:
    Docs documents_;
    std::vector<std::string> groups_;
    std::vector<LinePlace> places_;
    bool tagged_;
};

// Whether `place` names one of `documents` and lies wholly inside its text, in bytes and in code
// points, with its parts in order and every byte offset at the start of a character: a place that
// does not could not be cut into cells of text.
bool place_fits(const Docs& documents, const LinePlace& place);

}  // namespace tess
