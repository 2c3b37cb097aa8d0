#include "engine/files/levels.h"

#include <filesystem>
#include <unordered_set>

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

namespace {

// Builds a level row by row. The index of each word's place in the mapping is keyed by the
// mapping's own text, so every word is held once however long the list.
class LevelBuilder {
public:
    explicit LevelBuilder(std::string name)
        : level_{std::move(name), {}}, position_(16, Hash{&level_.mapping}, Equal{&level_.mapping}) {}

    void add(const Record& row) {
        std::string head;
        for (const auto& cell : row) {
            const std::string_view word = trim_whitespace(cell);
            if (word.empty()) continue;
            std::string folded = fold_case(word);
            if (head.empty()) head = folded;
            level_.mapping.emplace_back(std::move(folded), head);
            const auto [it, inserted] = position_.insert(level_.mapping.size() - 1);
            if (!inserted) {
                level_.mapping.pop_back();
                level_.mapping[*it].second = head;
            }
        }
    }
    VocabularyLevel take() { return std::move(level_); }

private:
    using Mapping = std::vector<std::pair<std::string, std::string>>;
    struct Hash {
        const Mapping* mapping;
        size_t operator()(size_t i) const { return std::hash<std::string>{}((*mapping)[i].first); }
    };
    struct Equal {
        const Mapping* mapping;
        bool operator()(size_t a, size_t b) const { return (*mapping)[a].first == (*mapping)[b].first; }
    };
    VocabularyLevel level_;
    std::unordered_set<size_t, Hash, Equal> position_;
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
        for_each_record(text, extension == ".csv" ? ',' : '\t', file_name, [&](const Record& row) { builder.add(row); });
    }
    VocabularyLevel level = builder.take();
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
