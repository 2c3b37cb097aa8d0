#pragma once
#include <string>
#include <vector>

#include "engine/files/delimited.h"
#include "engine/records/settings.h"

namespace tess {

// One graded word list from a ".xlsx" workbook (its first sheet), a ".csv" file (comma-separated) or
// any other file (tab-separated text, also from a named pipe); no header row. Named after the file
// without its last extension. A file that yields no word is refused with a sentence naming it.
VocabularyLevel load_level(const std::string& path);

// The levels of several files, in order. Fails with "Duplicate level name: {name}" when two files
// give levels of the same name.
std::vector<VocabularyLevel> load_levels(const std::vector<std::string>& paths);

// The level of rows read from a file: each row's trimmed, non-empty cells map, case-folded, to the
// first of them; a word in several rows keeps its first place and the head of its last row.
VocabularyLevel level_from_rows(std::string name, const std::vector<Record>& rows);

}  // namespace tess
