#pragma once
#include <string>

namespace tess {

// The version text of the expression library this program runs on, as the library reports it
// (for example "10.42 2022-12-11").
std::string pcre2_version();

}  // namespace tess
