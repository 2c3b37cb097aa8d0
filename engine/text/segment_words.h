#pragma once
// A user's list of words that segmentation keeps whole: inside a run that is cut into words, the
// longest of these words that begins at a place is taken first, and the Unicode library's word
// break rules cut the stretches between them. Immutable once made and shared by every copy of the
// settings that carries it, so its key is computed once per list, not once per document.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tess {

class SegmentWords {
public:
    // Keeps the distinct words of `words`, sorted by their bytes. Words that are empty or not
    // valid UTF-8 are left out, so a damaged list can never cut a text inside a character.
    explicit SegmentWords(std::vector<std::string> words);
    SegmentWords(const SegmentWords&) = delete;
    SegmentWords& operator=(const SegmentWords&) = delete;

    const std::vector<std::string>& words() const { return words_; }
    // Tells lists apart in the keys of token lists: "(*user words N digest)" with the number of
    // words and a 128-bit digest of them; equal for lists of the same words in any order.
    const std::string& key() const { return key_; }
    // The byte length of the longest word that `text` (valid UTF-8) begins with; 0 when none.
    // One hash lookup of the first character, and one per distinct word length when it begins one.
    size_t longest_at(std::string_view text) const;

private:
    std::vector<std::string> words_;
    std::string key_;
    std::unordered_set<std::string_view> set_;
    std::unordered_set<char32_t> first_characters_;
    std::vector<size_t> lengths_;  // distinct byte lengths, longest first
};

using SegmentWordsPtr = std::shared_ptr<const SegmentWords>;

}  // namespace tess
