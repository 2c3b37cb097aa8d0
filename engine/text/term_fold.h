#pragma once
#include <string>
#include <string_view>

namespace tess {

// The value `normalized` gives a word, without allocating for the common cases: the word itself
// when case is respected or folding leaves it unchanged, otherwise the folding written into
// `buf` (whose capacity is reused from call to call). ASCII words never reach the Unicode library.
std::string_view fold_into(std::string& buf, std::string_view word, bool case_sensitive);

}  // namespace tess
