#include "engine/files/file_io.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "engine/files/file_read.h"
#include "engine/records/errors.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tess {
namespace {

[[noreturn]] void fail_to_write(const std::string& path, int error) {
    throw Error("Cannot write " + path + ": " + system_message(error));
}

}  // namespace

std::string read_file_bytes(const std::string& path, FileKinds kinds) {
    try {
        return read_whole_file(path, kinds);
    } catch (const Error& e) {
        throw Error("Cannot read " + path + ": " + e.what());
    }
}

#if defined(__unix__) || defined(__APPLE__)
namespace {

namespace fs = std::filesystem;

// Writes all of `bytes` to `fd`: 0, or the system's error number.
int write_all(int fd, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Closes `fd`, first bringing a regular file's content to the disk: without that a crash right
// after the rename could leave an empty target on some file systems. 0, or the system's error number.
int sync_and_close(int fd, bool sync) {
    int error = sync && ::fsync(fd) != 0 ? errno : 0;
    if (::close(fd) != 0 && !error) error = errno;
    return error;
}

// The file a name stands for once every symbolic link in its last component is followed; the
// name itself when it is no link. Relative link targets count from the link's own folder, and a
// link to a name that does not exist yet gives that name, which the write then creates.
fs::path final_target(const fs::path& path, int& error) {
    fs::path at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        std::error_code ec;
        const fs::path target = fs::read_symlink(at, ec);
        if (ec) {
            error = ec.value();
            return {};
        }
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    error = ELOOP;
    return {};
}

// A new file beside `target` under a name of its own, created exclusively, so that no file the
// user keeps there (such as one named like the target plus ".tmp") is ever touched. Created with
// the mode an ordinary new file gets, so the process's umask applies.
int create_temporary(const fs::path& target, fs::path& temporary) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // A prefix of the target's name keeps the file recognisable while staying within the
    // system's limit on one name, whatever the target's length.
    const std::string stem = target.filename().string().substr(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem + ".";
        for (int i = 0; i < 8; ++i) name += LETTERS[random() % (sizeof LETTERS - 1)];
        temporary = target.parent_path() / (name + ".tmp");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -errno;
    }
    return -EEXIST;
}

// Gives the file the previous file's owner and group, or its group alone when only that is
// allowed; when even that is refused the file keeps the process's own, all an ordinary user can give.
bool keep_owner(int fd, const struct stat& previous) {
    return ::fchown(fd, previous.st_uid, previous.st_gid) == 0 ||
           ::fchown(fd, static_cast<uid_t>(-1), previous.st_gid) == 0;
}

}  // namespace

FileReplacement::FileReplacement(const std::string& path) : path_(path) {
    // What the name stands for, links followed, decides first: a folder cannot be written at all;
    // a device or a pipe (also /dev/stdout, whose link may name no file) has no content to keep,
    // and renaming over it would swap the device for a plain file.
    struct stat given {};
    bool in_place = ::stat(path.c_str(), &given) == 0 && !S_ISREG(given.st_mode);
    if (in_place && S_ISDIR(given.st_mode)) fail(EISDIR);
    if (!in_place) {
        int error = 0;
        const fs::path target = final_target(path, error);
        if (error) fail(error);
        struct stat previous {};
        const bool exists = ::stat(target.c_str(), &previous) == 0 && S_ISREG(previous.st_mode);
        fs::path temporary;
        const int fd = create_temporary(target, temporary);
        // A writable file in a folder the user may not write to: the only way left is in place.
        if (fd == -EACCES || fd == -EPERM) {
            in_place = true;
        } else if (fd < 0) {
            fail(-fd);
        } else {
            fd_ = fd;
            sync_ = true;
            temporary_ = temporary.string();
            target_ = target.string();
            if (exists) {
                // The replacement keeps what the previous file had: its permissions and, where the
                // process may set them, its owner and group.
                (void)keep_owner(fd_, previous);
                (void)::fchmod(fd_, previous.st_mode & 07777);
            }
        }
    }
    if (in_place) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) fail(errno);
        struct stat info {};
        sync_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    }
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());  // ours: created exclusively
}

void FileReplacement::fail(int error) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    fail_to_write(path_, error);
}

void FileReplacement::write(std::string_view bytes) {
    if (fd_ < 0) fail(EBADF);
    if (const int error = write_all(fd_, bytes)) fail(error);
}

void FileReplacement::commit() {
    if (fd_ < 0) fail(EBADF);
    const int fd = fd_;
    fd_ = -1;
    if (const int error = sync_and_close(fd, sync_)) fail(error);
    if (temporary_.empty()) return;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
    temporary_.clear();
}

void replace_file(const std::string& path, std::string_view bytes) {
    FileReplacement file(path);
    file.write(bytes);
    file.commit();
}

#else

FileReplacement::FileReplacement(const std::string& path) : path_(path), temporary_(path + ".tmp") {
    stream_ = std::fopen(temporary_.c_str(), "wb");
    if (!stream_) fail(errno ? errno : EIO);
}

FileReplacement::~FileReplacement() {
    if (stream_) std::fclose(stream_);
    if (!temporary_.empty()) std::remove(temporary_.c_str());
}

void FileReplacement::fail(int error) {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
    fail_to_write(path_, error);
}

void FileReplacement::write(std::string_view bytes) {
    if (!stream_) fail(EBADF);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size())
        fail(errno ? errno : EIO);
}

void FileReplacement::commit() {
    if (!stream_) fail(EBADF);
    int error = std::fflush(stream_) != 0 ? (errno ? errno : EIO) : 0;
    if (std::fclose(stream_) != 0 && !error) error = errno ? errno : EIO;
    stream_ = nullptr;
    if (error) fail(error);
    std::error_code ec;
    std::filesystem::rename(temporary_, path_, ec);
    if (ec) fail(ec.value());
    temporary_.clear();
}

void replace_file(const std::string& path, std::string_view bytes) {
    FileReplacement file(path);
    file.write(bytes);
    file.commit();
}

#endif

}  // namespace tess
