/*
 * Reads a segmentation dictionary, a UTF-8 text with one word per line, into a shared, constant
 * word list. read_segment_dictionary loads the file and hands its bytes to
 * segment_words_from_text, which checks the encoding, cuts the text into lines and has
 * word_of_line check each one. The encoding check must come first, since the lines are then
 * decoded character by character. The first bad line throws an Error with its number, so no
 * partial list is returned.
 */
#include "engine/files/segment_dictionary.h"

#include <optional>
#include <vector>

#include "engine/files/file_read.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/letters.h"
#include "engine/text/utf8.h"
#include "engine/text/utf8_check.h"

namespace tess {

namespace {

// Full stop, hyphen and the percent sign, ASCII or fullwidth (U+FF05), count as well, so "3.5%" is
// one word.
bool word_character(char32_t c) {
    if (c == '.' || c == '%' || c == 0xFF05 || c == '-') return true;
    return is_letter_mark_or_digit(c);
}

std::string line_number(size_t n) { return with_thousands(static_cast<int64_t>(n)); }

}  // namespace

namespace {

// The word of one line (numbered `number`) of the dictionary `quoted`, or nothing for a blank
// line. Whitespace at the ends of a line, a carriage return among it, is no part of the word.
std::optional<std::string> word_of_line(std::string_view line, size_t number, const std::string& quoted) {
    // `first` and `last` enclose the word, and `last` moves only past word characters, so trailing
    // whitespace stays out: "  ab \r" gives "ab". Whitespace sets `gap` only once a word has
    // begun; in "ab cd" the "c" then throws.
    const char* p = line.data();
    const char* const stop = p + line.size();
    const char* first = nullptr;
    const char* last = p;
    bool gap = false;
    while (p < stop) {
        const char* at = p;
        const char32_t c = utf8::next(p, stop);
        if (utf8::is_whitespace(c)) {
            gap = first != nullptr;
            continue;
        }
        if (gap)
            throw Error("Line " + line_number(number) + " of the segmentation dictionary " + quoted +
                        " holds more than one word; give one word per line.");
        if (!word_character(c))
            throw Error("Line " + line_number(number) + " of the segmentation dictionary " + quoted + " holds \"" +
                        std::string(at, p) +
                        "\", which is no letter or digit; a word of the list holds only letters, marks and digits.");
        if (!first) first = at;
        last = p;
    }
    if (!first) return std::nullopt;
    return std::string(first, last);
}

}  // namespace

SegmentWordsPtr segment_words_from_text(std::string_view bytes, std::string_view name) {
    // Appended piece by piece: GCC 12's -Wrestrict misreads a literal + string chain once inlined.
    std::string quoted = "\"";
    quoted += name;
    quoted += '"';
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (auto fault = find_utf8_fault(bytes))
        throw Error("The segmentation dictionary " + quoted + " is not UTF-8 text (the byte at offset " +
                    with_thousands(static_cast<int64_t>(fault->offset)) + " " + fault->problem +
                    "); save it as UTF-8 and choose it again.");
    std::vector<std::string> words;
    size_t number = 0;
    // `<=` lets an empty last line through, which adds no word; the loop ends because `start`
    // becomes size + 1. For "ab\ncd" it takes the values 0, 3 and 6. Blank lines are counted too,
    // so the numbers in messages match the file's lines.
    for (size_t start = 0; start <= bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        if (auto word = word_of_line(bytes.substr(start, end - start), ++number, quoted))
            words.push_back(std::move(*word));
        start = end + 1;
    }
    if (words.empty()) throw Error("The segmentation dictionary " + quoted + " holds no word; give one word per line.");
    return std::make_shared<const SegmentWords>(std::move(words));
}

SegmentWordsPtr read_segment_dictionary(const std::string& path) {
    std::string bytes;
    try {
        bytes = read_whole_file(path, FileKinds::PipesToo);
    } catch (const Error& e) {
        // Only the reading is inside the try: errors from the parsing below already quote the
        // path.
        throw Error(path + ": " + e.what());
    }
    return segment_words_from_text(bytes, path);
}

}  // namespace tess
