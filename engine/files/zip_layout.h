#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tess {

// For each entry of a ZIP archive's central directory, in directory order: whether its data
// overlaps the data of another entry. A sound archive never does; an archive made to exhaust
// memory lets many entries point at one large member, so that a few hundred kilobytes ask for
// gigabytes. Empty when the directory cannot be read here (the archive reader then reports why).
std::vector<bool> entries_sharing_data(const std::string& path);

}  // namespace tess
