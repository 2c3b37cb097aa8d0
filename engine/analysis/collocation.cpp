/*
 * Counts which token values stand near the hits of a search node and turns the counts into a
 * scored table. The constructor compiles the node and checks the window, add() may then run for
 * any number of blocks, and table() reads the counts gathered so far. All blocks write to one
 * tally, whose lists are indexed by the number a value gets when first seen. Overlapping windows
 * count a token again in the slot counts but only once in the union counts, and the scores draw on
 * both.
 */
#include "engine/analysis/collocation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>

#include "engine/analysis/concordance.h"
#include "engine/analysis/collocation_scores.h"
#include "engine/analysis/min_freq.h"
#include "engine/counting/term_index.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/token_values.h"

namespace tess {

namespace {

// Windows wider than this would only waste memory on position columns; the window offers 0 to 30.
constexpr int64_t MAX_WINDOW = 1000;

const char* const NOTE_TAIL =
    ". MI/MI3/T/Z and position counts include repeated overlapping windows; E = window positions "
    "\u00D7 corpus frequency / corpus tokens. Delta P and Log Likelihood use unique tokens inside vs "
    "outside the union of windows. Delta P = P(collocate | inside) \u2212 P(collocate | outside); N/A "
    "when no outside tokens exist. Click a collocate for concordance lines.";

// Counts indexed by value, grown on demand as new values appear.
struct Counts {
    std::vector<int64_t> v;
    int64_t& operator[](uint32_t i) {
        if (i >= v.size()) v.resize(i + 1, 0);
        return v[i];
    }
    // Reading does not grow the list: a value numbered after the last one counted here simply has
    // 0.
    int64_t at(uint32_t i) const { return i < v.size() ? v[i] : 0; }
};

}  // namespace

struct Collocations::Tally {
    TermIndex values;
    Counts f, o, u;
    std::vector<Counts> by_offset;  // one per offset, L, L-1, ..., 1, then 1, ..., R
    std::map<std::string, Counts> by_label;
    int64_t tokens = 0, hits = 0, slots = 0, union_size = 0;
    size_t untagged = 0;  // tokens of the texts counted that have no tag
};

namespace {

using Tally = Collocations::Tally;

void tally_document(const Document& d, const TokenVector& tokens, const std::vector<Hit>& hits,
                    const AnalysisSettings& cfg, int64_t left, int64_t right, Tally& t) {
    const TokenValues values(d, cfg);
    std::string buf;
    // A token without a value (no tag, counting by tag) is left out: no frequency, no slot.
    std::vector<uint32_t> ids(tokens.size(), TermIndex::NONE);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view value = values.of(i, tokens[i], buf);
        if (value.empty()) continue;
        ids[i] = t.values.intern(value);
        ++t.f[ids[i]];
        ++t.tokens;
    }
    if (d.annotation) t.untagged += d.annotation->untagged;

    std::vector<char> in_union(tokens.size(), 0);
    std::vector<int64_t> union_positions;
    const auto count = static_cast<int64_t>(tokens.size());
    // The document's subcorpus column, looked up once and only when a slot first falls on a token,
    // so that a subcorpus without any counted slot still gets no column.
    Counts* label_counts = nullptr;
    for (const Hit& h : hits) {
        // An empty hit is left out of the hit count too, which feeds logDice and the note.
        if (h.start == h.end) continue;
        ++t.hits;
        // Tokens li to ri - 1 overlap the hit: they are the node, never its own collocates.
        const int64_t li =
            std::partition_point(tokens.begin(), tokens.end(), [&](const Token& tok) { return tok.end <= h.start; }) -
            tokens.begin();
        const int64_t ri =
            std::partition_point(tokens.begin(), tokens.end(), [&](const Token& tok) { return tok.start < h.end; }) -
            tokens.begin();
        for (int64_t slot = 0; slot < left + right; ++slot) {
            // With left = right = 2, li = 5 and ri = 6, slots 0 to 3 fall on tokens 3, 4, 6 and 7:
            // L2, L1, R1, R2, the order of the table's columns.
            const int64_t pos = slot < left ? li - (left - slot) : ri + (slot - left);
            // A slot outside the text or on a token without a value is dropped, not replaced by a
            // farther token, so a hit may yield fewer than left + right slots.
            if (pos < 0 || pos >= count || ids[pos] == TermIndex::NONE) continue;
            const uint32_t w = ids[pos];
            ++t.o[w];
            ++t.by_offset[slot][w];
            if (!label_counts) label_counts = &t.by_label[d.group];
            ++(*label_counts)[w];
            ++t.slots;
            // In the tokens x a x, with both x as hits and a window of one token each side, a is
            // counted twice in o but once here.
            if (!in_union[pos]) {
                in_union[pos] = 1;
                union_positions.push_back(pos);
            }
        }
    }
    t.union_size += static_cast<int64_t>(union_positions.size());
    for (int64_t pos : union_positions) ++t.u[ids[pos]];
}

struct Scored {
    uint32_t id;
    CollocationScores s;
};

CollocationCounts counts_of(uint32_t w, const Tally& t) {
    // The values go in by position and all are int64_t, so this order must follow the fields of
    // CollocationCounts; a swap would still compile.
    return {t.o.at(w), t.f.at(w), t.hits, t.slots, t.tokens, t.union_size, t.u.at(w)};
}

}  // namespace

Collocations::Collocations(const AnalysisSettings& cfg)
    : cfg_(cfg),
      node_(search_node(cfg)),
      left_(cfg.get_left()),
      right_(cfg.get_right()),
      tally_(std::make_unique<Tally>()) {
    check_mode(cfg);
    // Checked before the resize below, where a negative sum would become a huge size.
    // tally_document indexes `by_offset` by slot without a check and relies on there being left +
    // right lists.
    if (left_ < 0 || right_ < 0 || left_ > MAX_WINDOW || right_ > MAX_WINDOW)
        throw Error("The collocation window must reach 0 to 1,000 tokens on each side.");
    tally_->by_offset.resize(static_cast<size_t>(left_ + right_));
}

// Defined here, where Tally is complete, as std::unique_ptr needs in order to delete it.
Collocations::~Collocations() = default;

void Collocations::add(const Prepared& block) {
    // The node's hits are found on every core; the tally takes them in document order.
    const auto hits = hits_by_document(block, cfg_, node_.finder());
    for (size_t i = 0; i < block.size(); ++i)
        tally_document(*block[i].first, *block[i].second, hits[i], cfg_, left_, right_, *tally_);
}

ResultTable collocations(const Prepared& prepared, const AnalysisSettings& cfg) {
    Collocations c(cfg);
    c.add(prepared);
    return c.table();
}

ResultTable Collocations::table() const {
    const Tally& t = *tally_;
    const int64_t left = left_, right = right_;
    std::vector<Scored> scored;
    // The minimum applies to the co-occurrences, not the corpus frequency. A value that no window
    // held has o = 0 and is skipped first, since its scores would take the logarithm of 0 and
    // divide by 0.
    for (uint32_t w = 0; w < t.values.size(); ++w)
        if (t.o.at(w) > 0 && reaches_min_freq(t.o.at(w), cfg_))
            scored.push_back({w, collocation_scores(counts_of(w, t))});
    // The scores compared are the rounded ones, so values equal to five places count as ties; the
    // term comes last and makes the order independent of the numbering.
    std::sort(scored.begin(), scored.end(), [&](const Scored& x, const Scored& y) {
        const double lx = x.s.log_likelihood, ly = y.s.log_likelihood;
        if (lx != ly) return lx > ly;
        if (t.o.at(x.id) != t.o.at(y.id)) return t.o.at(x.id) > t.o.at(y.id);
        return t.values.term(x.id) < t.values.term(y.id);
    });

    const bool extra = cfg_.get_extra_stats();
    std::vector<std::string> headers{"Collocate", "Log Likelihood", "Delta P", "MI", "MI3", "T-score", "Z-score"};
    if (extra) headers.insert(headers.end(), {"logDice", "Log Ratio"});
    headers.insert(headers.end(), {"Corpus Frequency", "Co-occurrence Frequency"});
    // Appended rather than "L" + text: GCC 12 warns falsely about that form when optimizing.
    auto offset_header = [](char side, int64_t k) { return std::string(1, side).append(std::to_string(k)); };
    for (int64_t k = left; k >= 1; --k) headers.push_back(offset_header('L', k));
    for (int64_t k = 1; k <= right; ++k) headers.push_back(offset_header('R', k));
    for (const auto& [label, counts] : t.by_label) headers.push_back(label);

    std::vector<Row> rows;
    rows.reserve(scored.size());
    TableBasis basis;
    basis.totals = {{"T", t.tokens}, {"U", t.union_size}, {"S", t.slots}, {"hits", t.hits}};
    basis.per_row.reserve(scored.size());
    // Cells must follow the order of the headers above, and `per_row` must grow with `rows`, entry
    // for entry. With the basis totals and the row's two frequencies, its entry gives back every
    // count behind the scores.
    for (const auto& [id, s] : scored) {
        Row row{std::string(t.values.term(id)), s.log_likelihood, s.delta_p, s.mi, s.mi3, s.t_score, s.z_score};
        if (extra) {
            row.emplace_back(s.log_dice);
            row.push_back(s.log_ratio);
        }
        row.emplace_back(t.f.at(id));
        row.emplace_back(t.o.at(id));
        for (const Counts& c : t.by_offset) row.emplace_back(c.at(id));
        for (const auto& [label, counts] : t.by_label) row.emplace_back(counts.at(id));
        rows.push_back(std::move(row));
        basis.per_row.push_back(t.u.at(id));
    }
    std::string note =
        "Node hits: " + std::to_string(t.hits) + "; valid window positions: " + std::to_string(t.slots) + NOTE_TAIL;
    note += count_by_note(t.untagged, cfg_);
    ResultTable table = result(std::move(headers), std::move(rows), std::move(note));
    table.basis = std::move(basis);
    return table;
}

}  // namespace tess
