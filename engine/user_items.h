#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// The items of one user-defined list: one per line (every Unicode line boundary ends a line),
// runs of whitespace squeezed to one space, no whitespace at either end, blank lines dropped.
std::vector<std::string> user_items_from_text(std::string_view text);

// Reads and decodes ("Auto") each file in order and gathers their items, without duplicates,
// in order of first occurrence (compared exactly, with case). Throws tess::Error for a file that
// cannot be read or decoded, and "The selected lists contain no items." when none remains.
std::vector<std::string> load_user_items(const std::vector<std::string>& paths);

// The words of a user item or term: its runs of non-whitespace characters.
std::vector<std::string_view> item_words(std::string_view item);
size_t word_count(std::string_view text);
// The text under which an item is compared with N-gram texts: its words joined by single spaces,
// case-folded unless matching respects case.
std::string item_text(std::string_view item, bool case_sensitive);

}  // namespace tess
