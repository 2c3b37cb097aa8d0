#pragma once
#include <functional>
#include <string_view>

#include "engine/text/builtin_scanner.h"

namespace tess {

// Chinese word segmentation: the runs of the Chinese pattern's token characters, each cut into
// words by the Unicode library's dictionary-based word break rules. Calls fn for each word, in
// text order; the first word of a run carries the run's break_before, the others follow without
// a gap and so never break an N-gram. Offsets are those of `text` (valid UTF-8). Throws
// tess::Error when the library's word break rules cannot be loaded.
void segment_chinese(std::string_view text, const std::function<void(const ScannedToken&)>& fn);

}  // namespace tess
