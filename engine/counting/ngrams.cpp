#include "engine/counting/ngrams.h"

#include "engine/records/errors.h"
#include "engine/text/term_fold.h"
#include "engine/text/token_pattern.h"

namespace tess {

bool NgramWindow::push(std::string_view value) {
    if (n_ == 1) {
        single_ = value;
        return true;
    }
    // The ring grows with the values actually seen, so a huge N costs nothing up front.
    if (count_ < n_) {
        if (ring_.size() <= count_) ring_.emplace_back();
        ring_[count_++].assign(value);
    } else {
        ring_[head_].assign(value);
        head_ = (head_ + 1) % n_;
    }
    if (count_ < n_) return false;
    joined_.clear();
    for (size_t j = 0; j < n_; ++j) {
        if (j) joined_ += ' ';
        joined_ += ring_[(head_ + j) % n_];
    }
    return true;
}

size_t ngram_length(const AnalysisSettings& cfg) {
    int64_t n = cfg.get_n();
    if (n < 1) throw Error("The N-gram length must be at least 1.");
    return static_cast<size_t>(n);
}

void for_each_ngram(const TokenVector& tokens, std::string_view text, const AnalysisSettings& cfg, const NgramFn& fn) {
    if (cfg.get_mode() != "Word") throw Error("Only word representations are supported.");
    NgramWindow window(ngram_length(cfg));
    const bool case_sensitive = cfg.get_case();
    std::string buf;
    for (const Token& t : tokens) {
        if (t.break_before) window.reset();
        if (window.push(fold_into(buf, t.word(text), case_sensitive))) fn(window.text());
    }
}

std::vector<std::string> ngrams(const TokenVector& tokens, std::string_view text, const AnalysisSettings& cfg) {
    std::vector<std::string> out;
    for_each_ngram(tokens, text, cfg, [&](std::string_view g) { out.emplace_back(g); });
    return out;
}

void for_each_document_ngram(const Document& d, const AnalysisSettings& cfg, const NgramFn& fn) {
    NgramWindow window(ngram_length(cfg));
    const bool case_sensitive = cfg.get_case();
    const std::string_view text = d.text;
    std::string buf;
    token_spans(text, document_pattern(d, cfg), [&](const ScannedToken& s) {
        if (s.break_before) window.reset();
        auto word = text.substr(s.byte_start, s.byte_end - s.byte_start);
        if (window.push(fold_into(buf, word, case_sensitive))) fn(window.text());
    });
}

std::vector<std::string> document_ngrams(const Document& d, const AnalysisSettings& cfg) {
    std::vector<std::string> out;
    for_each_document_ngram(d, cfg, [&](std::string_view g) { out.emplace_back(g); });
    return out;
}

}  // namespace tess
