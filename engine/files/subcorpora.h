#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/text/document.h"

namespace tess {

// Sets the subcorpus of every document that a two-column mapping table (file name, subcorpus) names.
// Names match without regard to case, with either slash, with or without the folder and the last
// extension. The whole table is checked before any document changes; on failure nothing changes.
// Returns (documents set, table names that matched no document).
std::pair<int64_t, int64_t> apply_subcorpora(const Docs& docs, const std::string& path,
                                             std::string_view encoding = "Auto");

// What a mapping table did: the documents it set, and the names of the table that matched no
// document, as the table writes them, in its order (each name once).
struct SubcorpusMapping {
    int64_t matched = 0;
    std::vector<std::string> unmatched;
};

// apply_subcorpora, naming the table's names that matched nothing.
SubcorpusMapping map_subcorpora(const Docs& docs, const std::string& path, std::string_view encoding = "Auto");

}  // namespace tess
