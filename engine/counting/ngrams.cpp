/*
 * Turns a text's tokens into N-gram texts, handed one by one in text order to a callback. Tokens
 * come from a list already built or straight from a scan of the text or its annotation, and each
 * route passes their values through an NgramWindow, reset at breaks before the next value goes in.
 * The callback gets views into reused buffers, so it must copy what it keeps, as the
 * vector-returning functions do.
 */
#include "engine/counting/ngrams.h"

#include "engine/records/errors.h"
#include "engine/text/annotated_tokens.h"
#include "engine/text/term_fold.h"
#include "engine/text/token_pattern.h"
#include "engine/text/token_values.h"

namespace tess {

// Keeps the last N values in a ring whose oldest sits at head_. With N = 3, the values a b c fill
// slots 0 to 2 and give "a b c"; d then overwrites slot 0, head_ moves to 1, and reading on from
// there gives "b c d".
bool NgramWindow::push(std::string_view value) {
    if (n_ == 1) {
        // Only the view is kept, so text() holds good just while the caller's buffer is unchanged.
        single_ = value;
        return true;
    }
    // The ring grows with the values actually seen, so a huge N costs nothing up front.
    if (count_ < n_) {
        // reset() leaves the strings in the ring, so after a break the slots are refilled from 0
        // and their storage is used again.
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
    // Tested while still signed: a negative N cast to size_t would become a huge length.
    if (n < 1) throw Error("The N-gram length must be at least 1.");
    return static_cast<size_t>(n);
}

namespace {

// Feeds the values of tokens to the window, in order.
class NgramFeed {
public:
    // The values and the callback are held by reference and must outlive the feed.
    NgramFeed(const TokenValues& values, const AnalysisSettings& cfg, const NgramFn& fn)
        : values_(values), window_(ngram_length(cfg)), fn_(fn) {}
    void take(size_t i, std::string_view word, bool break_before) {
        if (break_before) window_.reset();
        const std::string_view value = values_.of(i, word, buf_);
        if (value.empty()) {
            window_.reset();  // a token left out: no N-gram runs across it
            return;
        }
        if (window_.push(value)) fn_(window_.text());
    }

private:
    const TokenValues& values_;
    NgramWindow window_;
    const NgramFn& fn_;
    std::string buf_;
};

}  // namespace

void for_each_ngram(const TokenVector& tokens, const Document& d, const AnalysisSettings& cfg, const NgramFn& fn) {
    const TokenValues values(d, cfg);
    NgramFeed feed(values, cfg, fn);
    const std::string_view text = d.text;
    for (size_t i = 0; i < tokens.size(); ++i) feed.take(i, tokens[i].word(text), tokens[i].break_before);
}

void for_each_ngram(const TokenVector& tokens, std::string_view text, const AnalysisSettings& cfg, const NgramFn& fn) {
    // Mode and N are checked before the early return, so bad settings fail even where no N-gram
    // can come out.
    check_mode(cfg);
    NgramWindow window(ngram_length(cfg));
    // A plain text has no tags to count.
    if (count_by(cfg) == CountBy::pos) return;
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
    if (d.annotation) {
        const TokenValues values(d, cfg);
        NgramFeed feed(values, cfg, fn);
        const std::string_view text = d.text;
        for_each_annotated_token(text, *d.annotation, 0, [&](size_t i, const ScannedToken& t) {
            feed.take(i, text.substr(t.byte_start, t.byte_end - t.byte_start), t.break_before);
        });
        return;
    }
    if (count_by(cfg) == CountBy::pos) return;  // a plain text has no tags to count
    NgramWindow window(ngram_length(cfg));
    const bool case_sensitive = cfg.get_case();
    const std::string_view text = d.text;
    std::string buf;
    token_spans(text, document_pattern(d, cfg), [&](const ScannedToken& s) {
        if (s.break_before) window.reset();
        auto word = text.substr(s.byte_start, s.byte_end - s.byte_start);
        // The next token overwrites buf, so fn has to run before the scan goes on.
        if (window.push(fold_into(buf, word, case_sensitive))) fn(window.text());
    });
}

std::vector<std::string> document_ngrams(const Document& d, const AnalysisSettings& cfg) {
    std::vector<std::string> out;
    for_each_document_ngram(d, cfg, [&](std::string_view g) { out.emplace_back(g); });
    return out;
}

}  // namespace tess
