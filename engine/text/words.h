#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// The parts of `text` between runs of Unicode whitespace (the 29 code points); no empty parts.
std::vector<std::string> split_at_whitespace(std::string_view text);
// `text` with every run of whitespace turned into one space and none at either end.
std::string squeeze_whitespace(std::string_view text);

}  // namespace tess
