#include "engine/analysis/pattern_note.h"

#include "engine/records/format.h"
#include "engine/text/letters.h"
#include "engine/text/token_pattern.h"

namespace tess {

std::string english_pattern_note(const Docs& docs, const AnalysisSettings& cfg) {
    return english_pattern_note(english_pattern_texts(docs, cfg));
}

int64_t english_pattern_texts(const Docs& docs, const AnalysisSettings& cfg) {
    int64_t count = 0;
    for (const auto& d : docs)
        if (d->language() == "Other" && document_pattern(*d, cfg).kind() == Tokenizer::Kind::English &&
            has_letters_beyond_ascii(d->text))
            ++count;
    return count;
}

std::string english_pattern_note(int64_t count) {
    if (count == 0) return {};
    const bool one = count == 1;
    // Appended rather than concatenated: GCC 12's -Wrestrict misreads a literal + string chain
    // once Debian's hardening flags inline it.
    std::string out = " ";
    out += with_thousands(count);
    out += one ? " text that is" : " texts that are";
    out += " neither English nor Chinese ";
    out += one ? "was" : "were";
    out +=
        " tokenized with the English pattern, which keeps only the letters A to Z, digits and hyphens: choose "
        "a token pattern for ";
    out += one ? "it" : "them";
    out += ", such as letters and digits of any script (Tokenization under Show Settings, or --token-pattern '";
    out += ANY_SCRIPT_PATTERN;
    out += "').";
    return out;
}

}  // namespace tess
