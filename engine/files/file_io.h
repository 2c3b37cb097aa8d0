#pragma once
#include <cstdio>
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

// The same replacement written a piece at a time, for content too large to hold at once: nothing
// changes at `path` before commit(), and a replacement dropped without commit() (a failure part-way)
// removes its temporary file, leaving the previous file as it was. In place (a device, a pipe, a
// folder where nothing can be created), pieces go straight to the target. Every failure throws the
// sentence replace_file throws.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void write(std::string_view bytes);
    void commit();

private:
    [[noreturn]] void fail(int error);
    std::string path_;
    std::string temporary_;  // empty when writing in place
    std::string target_;     // what the temporary file replaces: `path` with its links followed
    int fd_ = -1;
    bool sync_ = false;
#if !(defined(__unix__) || defined(__APPLE__))
    std::FILE* stream_ = nullptr;  // where files are written through the C library instead
#endif
};

}  // namespace tess
