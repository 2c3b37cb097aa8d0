#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "engine/files/file_read.h"

namespace tess {

class RemovedOnStop;

// The whole content of a file; fails with "Cannot read {path}: " and the operating system's reason.
std::string read_file_bytes(const std::string& path, FileKinds kinds = FileKinds::RegularOnly);

// Every file the program writes for the user (an export, a project, a report) is written through
// one FileReplacement, a piece at a time, so that content too large to hold at once never has to
// be. Whatever fails or stops the process, the user's previous file is either kept whole or
// replaced by the complete new one:
//
// - The new content goes to a new file in the target's folder, unnamed where the system offers it
//   (Linux's O_TMPFILE: nothing is left beside the target whatever ends the process, kill -9
//   included), and commit() gives it the target's name in one step. Where no unnamed file can be
//   made, the new file has a unique name of its own, created exclusively (so that no file the user
//   keeps beside the target, such as one named like it plus ".tmp", is ever touched), and SIGINT,
//   SIGTERM and SIGHUP remove it. The replacement keeps the previous file's permissions, and its
//   owner and group where the process may set them.
// - A symbolic link at the target stays, and the file it names is the one replaced; a link is
//   followed only where the kernel's rule for links in shared folders would follow it
//   (link_follow.h), and otherwise refused with a sentence.
// - A file with several names (hard links), or a writable file in a folder where nothing can be
//   created, is written in place, so that every name keeps it: the new content is first written
//   whole elsewhere (in the target's folder, else the temporary folder, unnamed), a copy of the
//   previous content is kept beside it, and only then is the target overwritten; a failure while
//   overwriting puts the previous content back (and, should even that fail, names the kept copy).
//   Only a kill during that last copy can leave the target part-written.
// - A device (/dev/stdout, a terminal) is written directly. A named pipe is written directly once
//   a reader has opened it; as reading waits for a writer, a pipe nobody opens for 5 seconds fails.
//
// A replacement dropped without commit() changes nothing at the target and leaves nothing behind.
// Every failure throws tess::Error "Cannot write {path}: " and the reason.
class FileReplacement {
public:
    // How the new content is held until commit(): unnamed where the system offers it, or under a
    // name of its own beside the target (what systems without unnamed files get; also for tests).
    enum class Staging { Unnamed, Named };

    explicit FileReplacement(const std::string& path, Staging staging = Staging::Unnamed);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void write(std::string_view bytes);
    void commit();

private:
    enum class Way { Replace, InPlace, Direct };
    [[noreturn]] void fail(int error);
    [[noreturn]] void fail(const std::string& reason);
    void release();
    void open_direct(bool fifo);
    void open_replacement(Staging staging, const struct stat* previous);
    void open_in_place();
    void give_target_name();
    void overwrite_target();

    std::string path_;    // as given: what messages name
    std::string target_;  // the file replaced or written: `path_` with its links followed
    Way way_ = Way::Replace;
    int fd_ = -1;         // where write() goes: the new file, or the target itself when direct
    int target_fd_ = -1;  // in place: the target, opened before anything is written
    std::string named_;   // the new file's name, when it has one before commit()
    std::unique_ptr<RemovedOnStop> removed_on_stop_;
};

// Replaces the file at `path` by `bytes` through one FileReplacement.
void replace_file(const std::string& path, std::string_view bytes);

}  // namespace tess
