#pragma once
#include <string>

#include "engine/records/settings.h"
#include "engine/text/document.h"

namespace tess {

// The sentences that tell the user how the tokenizer treated texts it cannot read well, each
// beginning with a space, ready to follow a table's note; empty when there is nothing to say:
// - how many texts neither English nor Chinese were tokenized with the English pattern (which a
//   user's own pattern may still ask for) although they hold letters it leaves out (Swedish "är"
//   becomes "r", Russian gives no token at all), and how to let the pattern follow the corpus;
// - how many texts in scripts written without spaces (Japanese, Thai, Lao, Khmer, Myanmar) were
//   counted in runs because segmentation is off, and how to turn it on.
std::string tokenization_notes(const Docs& docs, const AnalysisSettings& cfg);

// The same in two halves, for a caller that sees its texts a block at a time: the texts each
// sentence counts, added block by block, and the sentences for the counts.
struct TokenizationCounts {
    int64_t english_pattern = 0;  // texts that lost letters to an English pattern
    int64_t unsegmented = 0;      // texts in scripts without spaces counted in runs
    TokenizationCounts& operator+=(const TokenizationCounts& other);
};
TokenizationCounts tokenization_counts(const Docs& docs, const AnalysisSettings& cfg);
std::string tokenization_notes(const TokenizationCounts& counts);

// Whether `text` (valid UTF-8) holds Japanese kana or a letter of Thai, Lao, Khmer or Myanmar.
bool holds_unspaced_script(std::string_view text);

}  // namespace tess
