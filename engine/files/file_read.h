#pragma once
#include <filesystem>
#include <string>

namespace tess {

// Reads a regular file whole. Fails with tess::Error carrying the operating system's description
// of the fault as one sentence without the file's name, so each caller names the file its own way.
// Folders, pipes and devices are refused before any read: a pipe could block and a device never end.
std::string read_whole_file(const std::filesystem::path& path);

// The operating system's description of an error number, as a sentence ("No such file or directory.").
std::string system_message(int error_number);

}  // namespace tess
