#include "engine/analysis/pattern_note.h"

#include <cstdint>
#include <cstring>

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

namespace {

// Every character the question is about is written in three bytes led by E0 or E1 (Thai, Lao,
// Myanmar, Khmer), E3 (kana), EA (the Myanmar and Khmer extensions) or EF (half-width kana), never
// by E4 to E9, which lead the ideographs that fill a Chinese text. A lead byte is never a
// continuation byte, so the scan may look at bytes without knowing where characters begin.
bool may_lead_unspaced(unsigned char b) { return b == 0xE0 || b == 0xE1 || b == 0xE3 || b == 0xEA || b == 0xEF; }

using Bytes16 = unsigned char __attribute__((vector_size(16)));

// Whether one of the 16 bytes at p may lead such a character, all 16 compared at once.
bool block_may_lead_unspaced(const char* p) {
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    const auto hit = (v == 0xE0) | (v == 0xE1) | (v == 0xE3) | (v == 0xEA) | (v == 0xEF);
    uint64_t halves[2];
    std::memcpy(halves, &hit, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

bool is_unspaced_letter(char32_t c) {
    return (is_kana(c) || is_southeast_asian_unspaced(c)) && is_letter_mark_or_digit(c);
}

}  // namespace

bool holds_unspaced_script(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        if (end - p >= 16 && !block_may_lead_unspaced(p)) {
            p += 16;
            continue;
        }
        // A block with a candidate (or the last few bytes): each candidate is decoded and asked.
        const char* const stop = end - p >= 16 ? p + 16 : end;
        while (p < stop) {
            if (!may_lead_unspaced(static_cast<unsigned char>(*p))) {
                ++p;
                continue;
            }
            if (is_unspaced_letter(utf8::next(p, end))) return true;
        }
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
