/*
 * Builds, restores and writes out texts whose tokens carry a tag and a lemma. Each token is three
 * ids into a vocabulary that holds every distinct string once, with the empty string as its first
 * entry. The text is the words joined by single separators, a space within a sentence and a line
 * feed between sentences, and a mark every MARK_EVERY tokens records where a token starts.
 * Annotations come from words added one by one, from the tab-separated lines, or from received
 * tokens, which are checked against their text before they are accepted.
 */
#include "engine/text/annotation.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <unicode/uchar.h>

#include "engine/records/errors.h"
#include "engine/text/utf8.h"

namespace tess {

namespace {

bool wordlike_char(char32_t c) {
    // ASCII is answered without a lookup in ICU's tables; other characters go by their general
    // category, so a Chinese character counts and a long dash does not.
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// Code points, and whether any of them is a letter, mark or digit.
uint32_t shape_of(std::string_view s, uint32_t wordlike_bit) {
    uint32_t points = 0;
    bool wordlike = false;
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p < end) {
        const char32_t c = utf8::next(p, end);
        wordlike = wordlike || wordlike_char(c);
        ++points;
    }
    // The count and the flag share one number, so neither needs the string decoded again: "cat"
    // gives 3 with the bit set, "..." gives 3 without it.
    return points | (wordlike ? wordlike_bit : 0);
}

uint64_t hash_of(std::string_view s) {
    // FNV-1a over 8-byte words: strings are short and this runs once per string per token.
    uint64_t h = 0xCBF29CE484222325ull ^ s.size();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        // Multiplying carries bits only upwards, while the table picks slots by the lowest bits,
        // so the high bits are folded back down here and at the end.
        h ^= h >> 29;
    }
    for (; i < s.size(); ++i) h = (h ^ static_cast<unsigned char>(s[i])) * 0x100000001B3ull;
    return h ^ (h >> 32);
}

// `why` is the middle of a sentence: it is passed without a capital or a full stop.
[[noreturn]] void refuse(const std::string& why) { throw Error("The annotation of a text is damaged: " + why + "."); }

}  // namespace

// Entry 0 is the empty string, ending at byte 0 with no code points, so added strings get ids from
// 1.
Vocabulary::Vocabulary() : ends_{0}, shapes_{0} {}

size_t Vocabulary::memory_bytes() const {
    return bytes_.capacity() + (ends_.capacity() + shapes_.capacity()) * sizeof(uint32_t);
}

// The number of slots must stay a power of two, because probes wrap with a mask; it only ever
// doubles.
VocabularyBuilder::VocabularyBuilder() : slots_(64, 0) {}

void VocabularyBuilder::grow() {
    std::vector<uint32_t> bigger(slots_.size() * 2, 0);
    const size_t mask = bigger.size() - 1;
    // Rehashes the strings themselves, as slots keep no hash. Ids do not change, and no comparison
    // is needed because the strings are distinct. Id 0 is left out since intern answers the empty
    // string without the table.
    for (uint32_t id = 1; id < v_.size(); ++id) {
        size_t i = hash_of(v_.at(id)) & mask;
        while (bigger[i] != 0) i = (i + 1) & mask;
        bigger[i] = id + 1;
    }
    slots_ = std::move(bigger);
}

void VocabularyBuilder::reserve(size_t strings) {
    size_t slots = slots_.size();
    while (slots < strings * 2) slots *= 2;
    // Takes effect only while nothing has been added, since assigning clears the slots. A reserve
    // of 100 strings goes from 64 to 256 slots.
    if (slots > slots_.size() && v_.size() == 1) slots_.assign(slots, 0);
}

uint32_t VocabularyBuilder::intern(std::string_view s) {
    if (s.empty()) return Vocabulary::EMPTY;
    size_t mask = slots_.size() - 1;
    size_t i = hash_of(s) & mask;
    // Ends at the string or at a free slot, which exists because the table is at most half full.
    // Slots hold id + 1, so that 0 can mean free.
    for (; slots_[i] != 0; i = (i + 1) & mask)
        if (v_.at(slots_[i] - 1) == s) return slots_[i] - 1;
    // Ends are kept in 32 bits. The test comes before anything is changed, so a refused string
    // leaves the vocabulary as it was.
    if (v_.bytes_.size() + s.size() >= std::numeric_limits<uint32_t>::max())
        throw Error(
            "The tags and lemmas of a text take more than 4 GiB and cannot be held. Split it before importing.");
    const auto id = static_cast<uint32_t>(v_.size());
    v_.bytes_.append(s);
    v_.ends_.push_back(static_cast<uint32_t>(v_.bytes_.size()));
    v_.shapes_.push_back(shape_of(s, Vocabulary::WORDLIKE));
    // `i` is a place in the present table, so it is filled before grow() replaces that table. The
    // first 64 slots double when the size reaches 33, the empty string included.
    slots_[i] = id + 1;
    // At most half full, so that probes stay short.
    if (v_.size() * 2 > slots_.size()) grow();
    return id;
}

Vocabulary VocabularyBuilder::finish() {
    Vocabulary out = std::move(v_);
    out.bytes_.shrink_to_fit();
    out.ends_.shrink_to_fit();
    out.shapes_.shrink_to_fit();
    // The builder starts over with a fresh vocabulary, which holds the empty entry again, and with
    // cleared slots, whose ids would name strings that have moved away.
    v_ = Vocabulary();
    slots_.assign(64, 0);
    return out;
}

void AnnotatedTextBuilder::reserve(size_t tokens, size_t text_bytes) {
    // A text's distinct strings grow slower than its tokens; a guess on the high side only costs
    // the table's slots while the text is read.
    constexpr size_t MOST_STRINGS_GUESSED = size_t{1} << 16;
    strings_.reserve(std::min(tokens, MOST_STRINGS_GUESSED));
    tokens_.reserve(tokens);
    marks_.reserve(tokens / Annotation::MARK_EVERY + 1);
    text_.reserve(text_bytes);
}

void AnnotatedTextBuilder::add(std::string_view word, std::string_view tag, std::string_view lemma) {
    // The separator is written before a word rather than after it, so the text never ends in one
    // and the mark taken next points at the word's first byte.
    if (!tokens_.empty()) {
        text_ += sentence_open_ ? ' ' : '\n';
        ++points_;
    }
    // Offsets past 32 bits are refused with the text as a whole, when its document is made.
    if (tokens_.size() % Annotation::MARK_EVERY == 0)
        marks_.push_back(TokenMark{static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(points_)});
    text_.append(word);
    sentence_open_ = true;
    // The fields are in the order word, lemma, tag, unlike the parameters.
    const TokenTags t{strings_.intern(word), strings_.intern(lemma), strings_.intern(tag)};
    points_ += strings_.current().points(t.word);
    tokens_.push_back(t);
}

AnnotatedText AnnotatedTextBuilder::finish() {
    auto annotation = std::make_shared<Annotation>();
    annotation->strings = std::make_shared<const Vocabulary>(strings_.finish());
    // Readers reserve the exact count; anything else is trimmed so that no slack lives on.
    if (tokens_.capacity() > tokens_.size()) tokens_.shrink_to_fit();
    annotation->tokens = std::move(tokens_);
    annotation->marks = std::move(marks_);
    annotation->untagged =
        static_cast<size_t>(std::count_if(annotation->tokens.begin(), annotation->tokens.end(),
                                          [](const TokenTags& t) { return t.pos == Vocabulary::EMPTY; }));
    AnnotatedText out{std::move(text_), std::move(annotation)};
    // Trimming may copy the whole text, so slack of up to a sixteenth is left: 1,600 bytes are
    // trimmed only above a capacity of 1,700.
    if (out.text.capacity() > out.text.size() + out.text.size() / 16) out.text.shrink_to_fit();
    // Moved-from members are reset so that the builder can take another text.
    tokens_ = {};
    marks_ = {};
    text_ = {};
    points_ = 0;
    sentence_open_ = false;
    return out;
}

// Moves all the annotations to one merged vocabulary, rewriting their ids in place; texts and
// marks stay valid because the words do not change. An annotation must be listed only once, as its
// own vocabulary is let go after its turn.
void share_vocabulary(const std::vector<Annotation*>& annotations) {
    VocabularyBuilder builder;
    std::vector<uint32_t> ids;
    for (Annotation* a : annotations) {
        const Vocabulary& own = *a->strings;
        ids.resize(own.size());
        for (uint32_t id = 0; id < own.size(); ++id) ids[id] = builder.intern(own.at(id));
        for (TokenTags& t : a->tokens) t = TokenTags{ids[t.word], ids[t.lemma], ids[t.pos]};
        a->strings.reset();
    }
    const auto shared = std::make_shared<const Vocabulary>(builder.finish());
    for (Annotation* a : annotations) a->strings = shared;
}

RestoredVocabulary restore_vocabulary(const std::vector<std::string>& strings) {
    if (strings.empty() || !strings.front().empty()) refuse("its first string is not the empty one");
    // Interned again rather than taken as given, so that equal strings share one id whatever
    // the sender did; the ids are mapped over.
    VocabularyBuilder builder;
    RestoredVocabulary out;
    // Indexed by the sender's ids: the strings "", "a", "b", "a" give 0, 1, 2, 1.
    out.ids.resize(strings.size());
    for (size_t i = 1; i < strings.size(); ++i) {
        // Both characters separate fields or lines in the written form, and a line feed in the
        // text marks a new sentence.
        if (strings[i].find_first_of("\t\n") != std::string::npos) refuse("a string holds a tab or a line feed");
        out.ids[i] = builder.intern(strings[i]);
    }
    out.strings = std::make_shared<const Vocabulary>(builder.finish());
    return out;
}

AnnotationPtr restore_annotation(std::string_view text, const RestoredVocabulary& strings,
                                 std::vector<TokenTags> tokens) {
    const Vocabulary& v = *strings.strings;
    const size_t given = strings.ids.size();
    size_t at = 0;
    uint64_t points = 0;
    std::vector<TokenMark> marks;
    marks.reserve(tokens.size() / Annotation::MARK_EVERY + 1);
    size_t untagged = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        TokenTags& t = tokens[i];
        // Checked against the number of strings sent, not the merged count, because these ids
        // index the map on the next line.
        if (t.word >= given || t.lemma >= given || t.pos >= given) refuse("a token names a string it does not hold");
        t = TokenTags{strings.ids[t.word], strings.ids[t.lemma], strings.ids[t.pos]};
        const std::string_view word = v.at(t.word);
        if (word.empty()) refuse("a token has no word");
        if (i > 0) {
            if (at >= text.size() || (text[at] != ' ' && text[at] != '\n')) refuse("its words do not make its text");
            ++at;
            ++points;
        }
        // Words are matched by length, so one may contain a space. `at` never passes the end of
        // the text, which keeps substr from throwing.
        if (text.substr(at, word.size()) != word) refuse("its words do not make its text");
        // Must come before the narrowing casts. It covers `points` too, since a code point takes
        // at least one byte.
        if (at >= std::numeric_limits<uint32_t>::max()) refuse("its text is too long");
        if (i % Annotation::MARK_EVERY == 0)
            marks.push_back(TokenMark{static_cast<uint32_t>(at), static_cast<uint32_t>(points)});
        at += word.size();
        points += v.points(t.word);
        untagged += t.pos == Vocabulary::EMPTY;
    }
    // Text left over after the last word is refused; without tokens only an empty text passes.
    if (at != text.size()) refuse("its words do not make its text");
    auto annotation = std::make_shared<Annotation>();
    annotation->strings = strings.strings;
    annotation->tokens = std::move(tokens);
    annotation->marks = std::move(marks);
    annotation->untagged = untagged;
    return annotation;
}

void append_annotation_lines(std::string& out, std::string_view text, const Annotation& a) {
    size_t at = 0;
    for (size_t i = 0; i < a.tokens.size(); ++i) {
        const std::string_view word = a.word(i);
        if (i > 0) {
            // `at` stands on the separator after the previous word. A line feed there becomes an
            // empty line, which annotation_from_lines reads as the end of a sentence.
            if (text[at] == '\n') out += '\n';
            ++at;
        }
        at += word.size();
        out.append(word);
        out += '\t';
        out.append(a.pos(i));
        out += '\t';
        out.append(a.lemma(i));
        out += '\n';
    }
}

AnnotatedText annotation_from_lines(std::string_view lines) {
    AnnotatedTextBuilder builder;
    size_t number = 0;
    for (size_t at = 0; at < lines.size();) {
        // Empty lines are counted too, so that the number in a message is the line's place in the
        // input.
        ++number;
        const size_t end = lines.find('\n', at);
        if (end == std::string_view::npos) refuse("its last line does not end");
        const std::string_view line = lines.substr(at, end - at);
        at = end + 1;
        if (line.empty()) {
            builder.end_sentence();
            continue;
        }
        const size_t first = line.find('\t');
        const size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
        // Exactly two tabs and a word are required, but the tag and the lemma may be empty: "cat"
        // followed by two tabs is accepted.
        if (second == std::string_view::npos || line.find('\t', second + 1) != std::string_view::npos || first == 0)
            refuse("line " + std::to_string(number) + " is not a word, a tag and a lemma");
        builder.add(line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1));
    }
    return builder.finish();
}

}  // namespace tess
