#pragma once
#include <string>
#include <string_view>

#include "engine/files/file_read.h"

namespace tess {

// The whole content of a file; fails with "Cannot read {path}: " and the operating system's reason.
std::string read_file_bytes(const std::string& path, FileKinds kinds = FileKinds::RegularOnly);

// Replaces the file at `path` by `bytes` so that it is always either the old file or the complete new
// one: the bytes go to a new file of a unique name beside the target, created exclusively, reach
// the disk, and one rename replaces the target. The replacement keeps the previous file's
// permissions (and owner where the process may set it). A symbolic link at `path` stays, and the
// file it points to is the one replaced. A target that is no regular file (a device, a pipe), or a
// writable file in a folder where no file can be created, is written in place instead. On any
// failure the temporary file is removed, nothing else is touched, and the operating system's
// reason is thrown in a sentence that names `path`.
void replace_file(const std::string& path, std::string_view bytes);

}  // namespace tess
