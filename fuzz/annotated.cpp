// Annotated texts: the inline, vertical and CoNLL-U readers over decoded text (the first byte picks
// the form, the tag column and the separator). What they read is an annotated text whose words make
// its text, whose lines and ids restore it exactly, whose tokens lie inside it, and which every
// mode counts and shows without fault.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/records/errors.h"
#include "engine/text/annotation_formats.h"
#include "engine/text/decode.h"
#include "engine/text/tagged_text.h"
#include "engine/text/token_pattern.h"
#include "fuzz/support.h"

namespace {

// The remainder by 3 picks the form, and the quotients by 3 and by 6 pick the column and the
// separator, so 24 successive bytes cover each combination once. Byte 10 gives vertical, xpos and
// "/".
tess::AnnotationChoice choice_of(uint8_t b) {
    static const char* const separators[] = {"_", "/", "\xC2\xA7", "|"};
    tess::AnnotationChoice how;
    how.kind = b % 3 == 0 ? tess::AnnotationKind::inline_tags
                          : (b % 3 == 1 ? tess::AnnotationKind::vertical : tess::AnnotationKind::conllu);
    how.tag_column = (b / 3) % 2 ? tess::TagColumn::xpos : tess::TagColumn::upos;
    how.tag_separator = separators[(b / 6) % 4];
    return how;
}

// Needs a non-null annotation, which is dereferenced at once.
void check_annotated(const tess::AnnotatedText& read) {
    const tess::Annotation& a = *read.annotation;
    fuzz::check_utf8(read.text, "the text");
    std::vector<std::string> strings;
    for (uint32_t id = 0; id < a.strings->size(); ++id) {
        // Collected in id order, so that a string's position in the vector is its id when the
        // vocabulary is rebuilt.
        strings.emplace_back(a.strings->at(id));
        fuzz::check_utf8(strings.back(), "a string of the annotation");
    }
    // The marks are not handed over, so comparing them afterwards tests that they can be derived
    // again from the text, strings and tokens.
    const tess::AnnotationPtr restored =
        tess::restore_annotation(read.text, tess::restore_vocabulary(strings), a.tokens);
    fuzz::check(restored->tokens == a.tokens && restored->marks == a.marks, "the ids restore another annotation");
    std::string lines;
    tess::append_annotation_lines(lines, read.text, a);
    const tess::AnnotatedText again = tess::annotation_from_lines(lines);
    fuzz::check(again.text == read.text && again.annotation->tokens.size() == a.tokens.size(),
                "the lines read back otherwise");

    const auto d = tess::make_annotated_document("f", "", read);
    const tess::TokenVector tokens = tess::_tokenize_pattern(d->text, tess::document_pattern(*d, {}));
    // Compared before the loop, which uses one index for both token lists.
    fuzz::check(tokens.size() == a.tokens.size(), "the tokens are not the annotated ones");
    for (size_t i = 0; i < tokens.size(); ++i) {
        fuzz::check(tokens[i].word(d->text) == a.word(i), "a token is not its word");
        // The line above finds the word through the text's bytes, this one through code-point
        // offsets. The two part after any non-ASCII character: in "é a" the second word starts at
        // code point 2 but byte 3.
        fuzz::check(d->slice(tokens[i].start, tokens[i].end) == a.word(i), "a token's code points miss its word");
    }
    std::string shown;
    tess::append_tagged(shown, *d, 0, d->text.size());
    fuzz::check_utf8(shown, "the tagged text");
    // An empty list has no middle token to index. Otherwise the range from that token's first byte
    // to the end holds at least that token, so its words cannot be empty.
    if (!tokens.empty()) {
        const size_t middle = tokens[tokens.size() / 2].byte_start;
        shown.clear();
        tess::append_tagged(shown, *d, middle, d->text.size());
        fuzz::check(!tess::annotated_words(*d, middle, d->text.size()).empty(), "no word after a token's start");
    }
    for (const char* mode : {"Word", "Lemma", "POS", "Word+POS"}) {
        tess::AnalysisSettings cfg;
        cfg.mode = mode;
        cfg.n = 2;
        const tess::ResultTable list = tess::analyze("List", {d}, {}, cfg);
        // std::get throws if the term column holds anything but a string.
        for (const auto& row : list.rows) fuzz::check_utf8(std::get<std::string>(row[1]), "a term");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // The first byte is the choice, so it must exist; a single byte leaves an empty text to
    // decode.
    if (size == 0) return 0;
    const tess::AnnotationChoice how = choice_of(bytes[0]);
    std::string text;
    try {
        text = tess::decode(std::string_view(reinterpret_cast<const char*>(bytes) + 1, size - 1), "f");
    } catch (const tess::Error& e) {
        fuzz::check_sentence(e.what());
        // A refused text is a valid outcome once its message has passed the sentence check.
        return 0;
    }
    tess::AnnotatedText read;
    try {
        read = tess::read_annotated(text, how, "f");
    } catch (const tess::Error& e) {
        fuzz::check_sentence(e.what());
        return 0;
    }
    // Outside both try blocks: once a text has been read, an error from any later step escapes to
    // the fuzzer instead of counting as a refusal.
    check_annotated(read);
    return 0;
}
