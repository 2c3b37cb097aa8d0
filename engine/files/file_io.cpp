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

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Writes all of `bytes` to `fd` and closes it: 0, or the system's error number.
int write_all_and_close(Descriptor& file, std::string_view bytes, bool sync) {
    int error = 0;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Without this a crash right after the rename could leave an empty target on some file systems.
    if (!error && sync && ::fsync(file.fd) != 0) error = errno;
    const int fd = file.fd;
    file.fd = -1;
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

// Writes the target itself, for a device or pipe, or where no file can be created beside it.
void write_in_place(const std::string& path, std::string_view bytes) {
    Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    if (file.fd < 0) fail_to_write(path, errno);
    struct stat info {};
    const bool regular = ::fstat(file.fd, &info) == 0 && S_ISREG(info.st_mode);
    if (const int error = write_all_and_close(file, bytes, regular)) fail_to_write(path, error);
}

// Gives the file the previous file's owner and group, or its group alone when only that is
// allowed; when even that is refused the file keeps the process's own, all an ordinary user can give.
bool keep_owner(int fd, const struct stat& previous) {
    return ::fchown(fd, previous.st_uid, previous.st_gid) == 0 ||
           ::fchown(fd, static_cast<uid_t>(-1), previous.st_gid) == 0;
}

}  // namespace

void replace_file(const std::string& path, std::string_view bytes) {
    // What the name stands for, links followed, decides first: a folder cannot be written at all;
    // a device or a pipe (also /dev/stdout, whose link may name no file) has no content to keep,
    // and renaming over it would swap the device for a plain file.
    struct stat given {};
    if (::stat(path.c_str(), &given) == 0 && !S_ISREG(given.st_mode)) {
        if (S_ISDIR(given.st_mode)) fail_to_write(path, EISDIR);
        write_in_place(path, bytes);
        return;
    }
    int error = 0;
    const fs::path target = final_target(path, error);
    if (error) fail_to_write(path, error);

    struct stat previous {};
    const bool exists = ::stat(target.c_str(), &previous) == 0 && S_ISREG(previous.st_mode);

    fs::path temporary;
    Descriptor file{create_temporary(target, temporary)};
    if (file.fd < 0) {
        const int reason = -file.fd;
        file.fd = -1;
        // A writable file in a folder the user may not write to: the only way left is in place.
        if (reason == EACCES || reason == EPERM) {
            write_in_place(path, bytes);
            return;
        }
        fail_to_write(path, reason);
    }
    if (exists) {
        // The replacement keeps what the previous file had: its permissions and, where the process
        // may set them, its owner and group.
        (void)keep_owner(file.fd, previous);
        (void)::fchmod(file.fd, previous.st_mode & 07777);
    }
    error = write_all_and_close(file, bytes, true);
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (!error) return;
    ::unlink(temporary.c_str());  // ours: created exclusively above
    fail_to_write(path, error);
}

#else

void replace_file(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) fail_to_write(path, errno ? errno : EIO);
    int error = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) error = errno ? errno : EIO;
    if (!error && std::fflush(f) != 0) error = errno ? errno : EIO;
    if (std::fclose(f) != 0 && !error) error = errno ? errno : EIO;
    if (!error) {
        std::error_code ec;
        std::filesystem::rename(temporary, path, ec);
        if (!ec) return;
        error = ec.value();
    }
    std::remove(temporary.c_str());
    fail_to_write(path, error);
}

#endif

}  // namespace tess
