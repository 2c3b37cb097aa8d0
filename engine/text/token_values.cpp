/*
 * Gives each token the value it counts under, and brings text typed by the user into the same form
 * for comparison. Every function here that takes settings reads the mode through count_by, so an
 * unknown mode throws the same error from each. TokenValues resolves mode and case once, then
 * answers token by token through views into the document, which must outlive it.
 */
#include "engine/text/token_values.h"

#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/casefold.h"
#include "engine/text/term_fold.h"

namespace tess {

CountBy count_by(const AnalysisSettings& cfg) {
    if (!cfg.mode || *cfg.mode == "Word") return CountBy::word;
    const std::string& mode = *cfg.mode;
    if (mode == "Lemma") return CountBy::lemma;
    if (mode == "POS") return CountBy::pos;
    if (mode == "Word+POS") return CountBy::word_pos;
    throw Error("Count by takes Word, Lemma, POS or Word+POS, not \"" + mode + "\".");
}

void check_mode(const AnalysisSettings& cfg) { count_by(cfg); }

void check_tagged(const Docs& docs, const AnalysisSettings& cfg) {
    // Only counting by tag is refused, since the other modes fall back to the word where a text
    // has no annotation.
    if (count_by(cfg) != CountBy::pos) return;
    for (const DocPtr& d : docs)
        if (!d->annotation)
            throw Error("Count by \"POS\" needs tagged texts, but \"" + d->name +
                        "\" was opened without an annotation; open it again with an annotation, or count by Word.");
}

TokenValues::TokenValues(const Document& d, const AnalysisSettings& cfg)
    : text_(d.text), annotation_(d.annotation.get()), by_(count_by(cfg)), case_sensitive_(cfg.get_case()) {}

// The result may view buf, so it holds only until buf is changed or passed in for another token.
std::string_view TokenValues::of(size_t i, std::string_view word, std::string& buf) const {
    switch (by_) {
    case CountBy::word: break;
    case CountBy::lemma:
        if (annotation_) {
            const std::string_view lemma = annotation_->lemma(i);
            if (!lemma.empty()) return fold_into(buf, lemma, case_sensitive_);
        }
        break;
    case CountBy::pos: return annotation_ ? annotation_->pos(i) : std::string_view();
    case CountBy::word_pos: {
        const std::string_view tag = annotation_ ? annotation_->pos(i) : std::string_view();
        const std::string_view folded = fold_into(buf, word, case_sensitive_);
        if (tag.empty()) return folded;
        // The folding may already be in buf; the word itself is copied there.
        if (folded.data() != buf.data()) buf.assign(folded);
        buf += TAG_JOIN;
        buf += tag;
        return buf;
    }
    }
    return fold_into(buf, word, case_sensitive_);
}

std::string typed_value(std::string_view typed, const AnalysisSettings& cfg) {
    const CountBy by = count_by(cfg);
    const bool case_sensitive = cfg.get_case();
    if (by == CountBy::pos) return std::string(typed);
    if (by != CountBy::word_pos) return normalized(typed, case_sensitive);
    std::string out;
    // With case off, "The_DT Cat_NN" is cut at index 6 and again at its end, giving "the_DT
    // cat_NN". The space is put back only between parts, and at = size + 1 ends the loop.
    for (size_t at = 0; at <= typed.size();) {
        size_t end = typed.find(' ', at);
        if (end == std::string_view::npos) end = typed.size();
        const std::string_view part = typed.substr(at, end - at);
        const size_t join = part.rfind(TAG_JOIN);
        // The last join splits, so "a_b_NN" is the word "a_b" and the tail "_NN", copied unfolded.
        // A join at index 0 has no word before it, so "_NN" is folded whole.
        const size_t word_end = join == std::string_view::npos || join == 0 ? part.size() : join;
        out += normalized(part.substr(0, word_end), case_sensitive);
        out += part.substr(word_end);
        if (end < typed.size()) out += ' ';
        at = end + 1;
    }
    return out;
}

size_t untagged_tokens(const Docs& docs) {
    size_t n = 0;
    // A text without an annotation adds 0, though none of its tokens has a tag; check_tagged
    // refuses such texts when counting by tag.
    for (const DocPtr& d : docs) n += d->annotation ? d->annotation->untagged : 0;
    return n;
}

std::string count_by_note(size_t untagged, const AnalysisSettings& cfg) {
    switch (count_by(cfg)) {
    case CountBy::word: return {};
    case CountBy::lemma: return " Counted by lemma; a token without one counts as its word.";
    case CountBy::word_pos: return " Counted by word and tag, as word_TAG.";
    case CountBy::pos: break;
    }
    std::string out = " Counted by part-of-speech tag.";
    if (untagged == 1) out += " 1 token without a tag is left out.";
    // Appended piece by piece: GCC 12's -Wrestrict misreads a literal + string chain once inlined.
    if (untagged > 1) {
        out += ' ';
        out += with_thousands(static_cast<int64_t>(untagged));
        out += " tokens without a tag are left out.";
    }
    return out;
}

}  // namespace tess
