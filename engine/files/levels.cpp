/*
 * Turns vocabulary lists into levels that map each word to the head of its family. Rows go one by
 * one from the workbook reader, or from the decoded text split at its delimiter, into a
 * LevelBuilder, which hands the finished level over at the end. Several files are loaded in order,
 * and a repeated level name stops the whole load.
 */
#include "engine/files/levels.h"

#include <filesystem>

#include "engine/counting/term_index.h"
#include "engine/files/file_io.h"
#include "engine/files/xlsx.h"
#include "engine/records/errors.h"
#include "engine/text/casefold.h"
#include "engine/text/decode.h"
#include "engine/text/text_trim.h"

namespace tess {
namespace {

// Changes ASCII letters only, so comparing extensions does not depend on the locale and the bytes
// of other characters stay as they are.
std::string lower_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

namespace {

// Builds a level row by row. The dictionary numbers words in first-seen order, which is their
// place in the mapping, so a word is found without a node per word however long the list.
class LevelBuilder {
public:
    explicit LevelBuilder(std::string name) : level_{std::move(name), {}} {}

    // With the rows "lie, lay" and "lay, laid", the second row finds "lay" at place 1 and changes
    // its head from "lie" to "lay", then adds "laid" at place 2.
    void add(const Record& row) {
        std::string head;
        for (const auto& cell : row) {
            const std::string_view word = trim_whitespace(cell);
            if (word.empty()) continue;
            std::string folded = fold_case(word);
            if (head.empty()) head = folded;
            const uint32_t place = words_.intern(folded);
            // The dictionary and the mapping grow together, so a place equal to the mapping's size
            // means a new word. Adding to one without the other would attach heads to the wrong
            // words.
            if (place == level_.mapping.size())
                level_.mapping.emplace_back(std::move(folded), head);
            else
                level_.mapping[place].second = head;
        }
    }
    // Call it once, after the last row: it moves the mapping out while the dictionary keeps its
    // numbers, so later rows would no longer match.
    VocabularyLevel take() { return std::move(level_); }

private:
    VocabularyLevel level_;
    TermIndex words_;
};

}  // namespace

VocabularyLevel level_from_rows(std::string name, const std::vector<Record>& rows) {
    LevelBuilder builder(std::move(name));
    for (const auto& row : rows) builder.add(row);
    return builder.take();
}

VocabularyLevel load_level(const std::string& path) {
    const std::filesystem::path p(path);
    const std::string file_name = p.filename().string();
    const std::string extension = lower_ascii(p.extension().string());
    LevelBuilder builder(p.stem().string());
    if (extension == ".xlsx") {
        for (const auto& row : read_xlsx_rows(path, file_name)) builder.add(row);
    } else {
        const std::string text = decode(read_file_bytes(path, FileKinds::PipesToo), file_name);
        for_each_record(text, extension == ".csv" ? ',' : '\t', file_name,
                        [&](const Record& row) { builder.add(row); });
    }
    VocabularyLevel level = builder.take();
    // An empty level would load without a word and then silently match nothing.
    if (level.mapping.empty())
        throw Error(file_name +
                    " holds no words; a vocabulary list names a word family in the first column of each "
                    "row and its members in the other columns.");
    return level;
}

}  // namespace tess

namespace tess {

std::vector<VocabularyLevel> load_levels(const std::vector<std::string>& paths) {
    std::vector<VocabularyLevel> levels;
    for (const auto& path : paths) {
        VocabularyLevel level = load_level(path);
        // Names are compared exactly and come without folder or extension, so "x/A1.csv" and
        // "y/A1.xlsx" clash while "a1.csv" and "A1.csv" do not.
        for (const auto& loaded : levels)
            if (loaded.name == level.name) throw Error("Duplicate level name: " + level.name);
        levels.push_back(std::move(level));
    }
    return levels;
}

}  // namespace tess
