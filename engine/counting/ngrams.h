#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/tokenize.h"

namespace tess {

// Receives one N-gram text; the view is valid only during the call.
using NgramFn = std::function<void(std::string_view)>;

// The last N token values of a text, joined by single spaces once N have followed the last
// break. Buffers are reused, so feeding a text allocates nothing per token after warm-up.
class NgramWindow {
public:
    explicit NgramWindow(size_t n) : n_(n) {}
    // An N-gram break: the next N-gram needs N fresh values.
    void reset() { head_ = count_ = 0; }
    // Appends a value (dropping the oldest when full); true when an N-gram is ready in text().
    bool push(std::string_view value);
    std::string_view text() const { return n_ == 1 ? single_ : std::string_view(joined_); }

private:
    size_t n_;
    std::vector<std::string> ring_;
    size_t head_ = 0;
    size_t count_ = 0;
    std::string joined_;
    std::string_view single_;
};

// The N of the settings; fails with a sentence when it is below 1.
size_t ngram_length(const AnalysisSettings& cfg);

// The N-gram texts of one document's token list, in text order. Values are those of the settings'
// mode (token_values.h), case-folded unless `case`; a token without a value (no tag, counting by
// tag) breaks the N-grams around it. Fails with a sentence for an unknown mode.
void for_each_ngram(const TokenVector& tokens, const Document& d, const AnalysisSettings& cfg, const NgramFn& fn);
// The same for a plain text's token list.
void for_each_ngram(const TokenVector& tokens, std::string_view text, const AnalysisSettings& cfg, const NgramFn& fn);
std::vector<std::string> ngrams(const TokenVector& tokens, std::string_view text, const AnalysisSettings& cfg);

// The same N-gram texts straight from the document's text under its own token pattern (an annotated
// text's from its annotation), without building token records; breaks come from the gaps between tokens.
void for_each_document_ngram(const Document& d, const AnalysisSettings& cfg, const NgramFn& fn);
std::vector<std::string> document_ngrams(const Document& d, const AnalysisSettings& cfg);

}  // namespace tess
