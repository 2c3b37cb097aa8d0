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

}  // namespace tess
