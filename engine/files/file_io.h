#pragma once
#include <string>
#include <string_view>

namespace tess {

// The whole content of a file; fails with the operating system's reason in one sentence.
std::string read_file_bytes(const std::string& path);

// Replaces the file at `path` by `bytes` so that it is always either the old file or the complete new
// one: the bytes go to `path` + ".tmp" in the same folder, reach the disk, and one rename replaces the
// target. On any failure the temporary file is removed, the target is untouched, and the operating
// system's reason is thrown.
void replace_file(const std::string& path, std::string_view bytes);

}  // namespace tess
