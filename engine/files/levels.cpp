#include "engine/files/levels.h"

#include <filesystem>
#include <unordered_map>

#include "engine/files/file_io.h"
#include "engine/files/xlsx.h"
#include "engine/records/errors.h"
#include "engine/text/casefold.h"
#include "engine/text/decode.h"
#include "engine/text/text_trim.h"

namespace tess {
namespace {

std::string lower_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

VocabularyLevel level_from_rows(std::string name, const std::vector<Record>& rows) {
    VocabularyLevel level{std::move(name), {}};
    std::unordered_map<std::string, size_t> position;
    for (const auto& row : rows) {
        std::string head;
        for (const auto& cell : row) {
            const std::string_view word = trim_whitespace(cell);
            if (word.empty()) continue;
            std::string folded = fold_case(word);
            if (head.empty()) head = folded;
            auto [it, inserted] = position.try_emplace(folded, level.mapping.size());
            if (inserted) level.mapping.emplace_back(std::move(folded), head);
            else level.mapping[it->second].second = head;
        }
    }
    return level;
}

VocabularyLevel load_level(const std::string& path) {
    const std::filesystem::path p(path);
    const std::string file_name = p.filename().string();
    const std::string extension = lower_ascii(p.extension().string());
    std::vector<Record> rows;
    if (extension == ".xlsx") {
        rows = read_xlsx_rows(path, file_name);
    } else {
        const std::string text = decode(read_file_bytes(path, FileKinds::PipesToo), file_name);
        rows = read_delimited(text, extension == ".csv" ? ',' : '\t', file_name);
    }
    VocabularyLevel level = level_from_rows(p.stem().string(), rows);
    // An empty level would load without a word and then silently match nothing.
    if (level.mapping.empty())
        throw Error(file_name + " holds no words; a vocabulary list names a word family in the first column of each "
                                "row and its members in the other columns.");
    return level;
}

}  // namespace tess

namespace tess {

std::vector<VocabularyLevel> load_levels(const std::vector<std::string>& paths) {
    std::vector<VocabularyLevel> levels;
    for (const auto& path : paths) {
        VocabularyLevel level = load_level(path);
        for (const auto& loaded : levels)
            if (loaded.name == level.name) throw Error("Duplicate level name: " + level.name);
        levels.push_back(std::move(level));
    }
    return levels;
}

}  // namespace tess
