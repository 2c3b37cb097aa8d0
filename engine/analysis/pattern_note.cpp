#include "engine/analysis/pattern_note.h"

#include "engine/records/format.h"
#include "engine/text/letters.h"
#include "engine/text/han.h"
#include "engine/text/token_pattern.h"
#include "engine/text/utf8.h"

namespace tess {

namespace {

// A sentence about `count` texts, beginning with a space: "#" stands for the count, and each
// "{one|many}" for the form that the count takes. Appended piece by piece rather than
// concatenated: GCC 12's -Wrestrict misreads a literal + string chain once Debian's hardening
// flags inline it.
std::string counted_sentence(int64_t count, std::string_view form) {
    std::string out = " ";
    for (size_t i = 0; i < form.size(); ++i) {
        if (form[i] == '#') {
            out += with_thousands(count);
        } else if (form[i] == '{') {
            const size_t bar = form.find('|', i), close = form.find('}', i);
            out += count == 1 ? form.substr(i + 1, bar - i - 1) : form.substr(bar + 1, close - bar - 1);
            i = close;
        } else {
            out += form[i];
        }
    }
    return out;
}

constexpr std::string_view ENGLISH_PATTERN_NOTE =
    "# {text that is|texts that are} neither English nor Chinese {was|were} tokenized with the English pattern, "
    "which keeps only the letters A to Z, digits and hyphens: let the token pattern follow the corpus, which takes "
    "the letters of every script (Follow the corpus among the Ready Patterns under Show Settings, or leave out "
    "--token-pattern).";

constexpr std::string_view SEGMENTATION_NOTE =
    "# {text is written in a script|texts are written in scripts} without spaces between words (Japanese, Thai, "
    "Lao, Khmer or Myanmar) and {was|were} counted in runs between spaces and punctuation, not in words: turn on "
    "Segment into words (under Show Settings, or --segment) to cut {it|them} into words.";

}  // namespace

bool holds_unspaced_script(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    for (utf8::skip_ascii(p, end); p < end; utf8::skip_ascii(p, end)) {
        const char32_t c = utf8::next(p, end);
        if ((is_kana(c) || is_southeast_asian_unspaced(c)) && is_letter_mark_or_digit(c)) return true;
    }
    return false;
}

TokenizationCounts& TokenizationCounts::operator+=(const TokenizationCounts& other) {
    english_pattern += other.english_pattern;
    unsegmented += other.unsegmented;
    return *this;
}

TokenizationCounts tokenization_counts(const Docs& docs, const AnalysisSettings& cfg) {
    TokenizationCounts counts;
    for (const auto& d : docs) {
        const Tokenizer::Kind kind = document_pattern(*d, cfg).kind();
        if (d->language() == "Other" && kind == Tokenizer::Kind::English && has_letters_beyond_ascii(d->text))
            ++counts.english_pattern;
        if ((kind == Tokenizer::Kind::Letters || kind == Tokenizer::Kind::Chinese) && holds_unspaced_script(d->text))
            ++counts.unsegmented;
    }
    return counts;
}

std::string tokenization_notes(const TokenizationCounts& counts) {
    std::string out;
    if (counts.english_pattern) out += counted_sentence(counts.english_pattern, ENGLISH_PATTERN_NOTE);
    if (counts.unsegmented) out += counted_sentence(counts.unsegmented, SEGMENTATION_NOTE);
    return out;
}

std::string tokenization_notes(const Docs& docs, const AnalysisSettings& cfg) {
    return tokenization_notes(tokenization_counts(docs, cfg));
}

}  // namespace tess
