#pragma once
#include <cstdint>
#include <string>

#include "engine/records/settings.h"
#include "engine/text/document.h"

namespace tess {

// The sentence that tells the user how many texts neither English nor Chinese were tokenized with
// the English pattern although they hold letters it leaves out (Swedish "är" becomes "r", Russian
// gives no token at all), and how to choose another pattern; empty when there are none. It begins
// with a space, ready to follow a table's note.
std::string english_pattern_note(const Docs& docs, const AnalysisSettings& cfg);
// The two halves of it, for a caller that sees its texts a block at a time: how many of `docs`
// the sentence counts, and the sentence for a count.
int64_t english_pattern_texts(const Docs& docs, const AnalysisSettings& cfg);
std::string english_pattern_note(int64_t count);

}  // namespace tess
