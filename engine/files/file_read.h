#pragma once
#include <filesystem>
#include <string>

namespace tess {

// Which kinds of file a read accepts besides regular files.
enum class FileKinds {
    RegularOnly,  // folder scans and imports: a pipe there could block and a device never end
    PipesToo,     // a list or table the user named, such as a shell's process substitution
};

// Reads a file whole. Fails with tess::Error carrying the operating system's description of the
// fault as one sentence without the file's name, so each caller names the file its own way.
// Folders and devices are refused before any read, and pipes unless `kinds` allows them.
std::string read_whole_file(const std::filesystem::path& path, FileKinds kinds = FileKinds::RegularOnly);
// The same for a path held as text, which an import of thousands of files need not make a path
// of (splitting it into components) for each.
std::string read_whole_file(const char* path, FileKinds kinds = FileKinds::RegularOnly);

// The operating system's description of an error number, as a sentence ("No such file or directory.").
std::string system_message(int error_number);

}  // namespace tess
