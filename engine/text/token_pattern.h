#pragma once
// Pattern policy: which tokenizer each document gets under a request's settings, resolved once
// from the settings' texts into a Tokenizer value (tokenizer.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/tokenize.h"
#include "engine/text/tokenizer.h"

namespace tess {

// Letters, marks and digits of any script: a ready pattern for texts neither English nor Chinese.
extern const std::string ANY_SCRIPT_PATTERN;

// Ready token patterns the window offers beside its pattern box, with their labels.
struct PatternChoice {
    std::string label;
    std::string pattern;
};
const std::vector<PatternChoice>& token_pattern_choices();

// The pattern the window shows while the token pattern follows the corpus: CHINESE_PATTERN when a
// document of `docs` is Chinese, otherwise LETTERS_PATTERN when one is neither Chinese nor
// English, otherwise ENGLISH_PATTERN.
std::string default_token_pattern(const Docs& docs);
// The settings' custom token pattern, or ENGLISH_PATTERN when it is absent or empty.
std::string token_pattern(const AnalysisSettings& cfg);
// The tokenizer of `d` under `cfg`: an annotated text's own tokens whatever the settings; else, by
// the document's language: Chinese texts by the Chinese
// pattern (segmented into words when `segment` is on, with the settings' segment_dictionary),
// English texts by the English pattern, and other texts by LETTERS_PATTERN under `auto_pattern`
// (segmented likewise), else by token_pattern(cfg).
Tokenizer document_pattern(const Document& d, const AnalysisSettings& cfg);
// Refuses a custom token pattern that is in force (auto_pattern off) but cannot tokenize: one that
// does not compile, or that matches the empty text. Checked before any text is read, also when no
// text of the request would use it, so that a faulty pattern never passes unnoticed.
void check_token_pattern(const AnalysisSettings& cfg);
// The tokens of a bare text, tokenized as a document holding it would be.
TokenVector tokenize(std::string_view text, const AnalysisSettings& cfg);
// The number of tokens of each document, in order.
std::vector<int64_t> token_counts(const Docs& docs, const AnalysisSettings& cfg);

}  // namespace tess
