#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/text/document.h"

namespace tess {

// Sets the subcorpus of every document that a two-column mapping table (file name, subcorpus) names.
// Names match without regard to case, with either slash, with or without the folder and the last
// extension. The whole table is checked before any document changes; on failure nothing changes.
// Returns (documents set, table names that matched no document).
std::pair<int64_t, int64_t> apply_subcorpora(const Docs& docs, const std::string& path,
                                             std::string_view encoding = "Auto");

}  // namespace tess
