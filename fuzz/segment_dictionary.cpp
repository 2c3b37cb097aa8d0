// The user's dictionary for segmentation: a list is refused with a sentence or gives words that are
// UTF-8 without whitespace; segmenting a text that holds them, under both segmenting tokenizers,
// gives tokens in order, on character boundaries, each inside the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/files/segment_dictionary.h"
#include "engine/records/errors.h"
#include "engine/text/tokenize.h"
#include "engine/text/utf8.h"
#include "engine/text/utf8_check.h"
#include "fuzz/support.h"

namespace {

// `end` and `point` hold where the previous token stopped, in bytes and in code points. Gaps
// between tokens are allowed, overlaps are not.
void check_tokens(const std::string& text, const tess::Tokenizer& tokenizer) {
    size_t end = 0;
    int64_t point = 0;
    tess::token_spans(text, tokenizer, [&](const tess::ScannedToken& t) {
        fuzz::check(t.byte_start >= end && t.byte_start < t.byte_end && t.byte_end <= text.size(),
                    "a token out of order or outside the text");
        // Relies on the bounds checked just above to index the text. A token ending at text.size()
        // has no following byte to look at, hence the separate case.
        fuzz::check(!tess::utf8::is_continuation(text[t.byte_start]) &&
                        (t.byte_end == text.size() || !tess::utf8::is_continuation(text[t.byte_end])),
                    "a token cut inside a character");
        const std::string_view word = std::string_view(text).substr(t.byte_start, t.byte_end - t.byte_start);
        // Ties the two kinds of offset together: a token of 人工 spans 6 bytes, so its end minus
        // start must be 2.
        fuzz::check(t.start >= point && t.end - t.start == tess::utf8::count(word), "a token's code points are off");
        end = t.byte_end;
        point = t.end;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);
    tess::SegmentWordsPtr words;
    try {
        words = tess::segment_words_from_text(data, "terms.txt");
    } catch (const tess::Error& e) {
        fuzz::check_sentence(e.what());
        return 0;
    }
    fuzz::check(!words->words().empty(), "a list without words taken");
    std::string text = "我们研究人工智能。ภาษาไทย ありがとう Ελληνικά\n";
    for (const auto& w : words->words()) {
        fuzz::check_utf8(w, "a word");
        const char* p = w.data();
        // The word was checked as UTF-8 first, so this steps through whole characters.
        while (p < w.data() + w.size())
            fuzz::check(!tess::utf8::is_whitespace(tess::utf8::next(p, w.data() + w.size())), "a word with a space");
        // Sets each word against Chinese, Thai and a space: for "ab" it adds "ab中abไทยab ", so
        // dictionary words also turn up inside unbroken runs.
        text += w + "中" + w + "ไทย" + w + " ";
    }
    check_tokens(text, tess::Tokenizer::segmented_chinese(words));
    check_tokens(text, tess::Tokenizer::segmented_letters(words));
    return 0;
}
