#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// A concordance line as its category knows it: its text, by a key the holder chooses (the window
// and the command line take `Document::id`, which is never reused; a project file the text's place
// in its corpus), and its hit in code points of that text. Neither the query, the span, the order
// nor the filter of a table change it, so a line keeps its category in every table that shows it.
struct LineKey {
    uint64_t text = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    auto operator<=>(const LineKey&) const = default;
};

// The categories a user sorts concordance lines into: nine, numbered 1 to 9, each called by its
// number until the user names it, and which lines each holds (a line is in one category at most).
// A value: a change gives a new one that shares the lines of every text it left alone with the one
// before, so that the Back history keeps many steps over many categorised lines cheaply.
// Looking a line up is one search among the texts with categorised lines and one binary search
// among that text's lines; a caller that looks up many lines of one text takes `lines_of` once.
class LineCategories {
public:
    static constexpr int COUNT = 9;

    // One categorised line of a text: its hit as `span_of` packs it, and its category (1 to 9).
    struct Entry {
        uint64_t span = 0;
        uint8_t category = 0;
        bool operator==(const Entry&) const = default;
    };
    // The categorised lines of one text, by span; never empty.
    using TextLines = std::vector<Entry>;

    static constexpr uint64_t span_of(uint32_t start, uint32_t end) { return (uint64_t{start} << 32) | end; }

    // The categorised lines of text `text`, or null when none of its lines has a category.
    const TextLines* lines_of(uint64_t text) const;
    // The category (1 to 9) of the line whose hit is [start, end) among `lines`, or 0 for none.
    static int category_in(const TextLines* lines, uint32_t start, uint32_t end);
    int category(const LineKey& line) const;

    // How many lines have a category.
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Whether nothing at all is set: no line in a category and no category named.
    bool blank() const;
    // How many lines each category holds; entry 0 is unused.
    std::array<size_t, COUNT + 1> counts() const;

    // The name a category (1 to 9) is shown by: the user's, or its number.
    std::string name(int category) const;
    // The name the user gave, or an empty text.
    const std::string& given_name(int category) const;
    const std::array<std::string, COUNT>& given_names() const { return names_; }

    // The same categories with every one of `lines` in `category`, or in none for 0.
    LineCategories with_lines(std::vector<LineKey> lines, int category) const;
    // The same categories with `category` named `name` (as `category_name` gives it; empty gives
    // the category its number again).
    LineCategories with_name(int category, std::string name) const;
    // Categories built whole: the lines of each text (by span, unique, categories 1 to 9) and the
    // names. Texts without lines are left out.
    static LineCategories of(std::map<uint64_t, TextLines>&& texts, std::array<std::string, COUNT> names);

    // Every text with categorised lines, by key.
    const std::map<uint64_t, std::shared_ptr<const TextLines>>& texts() const { return texts_; }

    // The same names and the same lines in the same categories.
    bool operator==(const LineCategories& other) const;

private:
    std::map<uint64_t, std::shared_ptr<const TextLines>> texts_;
    std::array<std::string, COUNT> names_;
    size_t size_ = 0;
};

// A typed name as a category takes it: each run of white space one space, none at either end.
std::string category_name(std::string_view typed);
// Why `name` (as category_name gives it) cannot name `category`: the sentence when another
// category is shown by the same name, or nothing.
std::optional<std::string> name_refusal(const LineCategories& categories, int category, const std::string& name);

}  // namespace tess
