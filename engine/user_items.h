#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// The words of a user item or term: its runs of non-whitespace characters.
std::vector<std::string_view> item_words(std::string_view item);
size_t word_count(std::string_view text);
// The text under which an item is compared with N-gram texts: its words joined by single spaces,
// case-folded unless matching respects case.
std::string item_text(std::string_view item, bool case_sensitive);

}  // namespace tess
