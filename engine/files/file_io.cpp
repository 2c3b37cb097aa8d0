#include "engine/files/file_io.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "engine/files/link_follow.h"
#include "engine/files/removed_on_stop.h"
#include "engine/records/errors.h"

namespace tess {

namespace fs = std::filesystem;

std::string read_file_bytes(const std::string& path, FileKinds kinds) {
    try {
        return read_whole_file(path, kinds);
    } catch (const Error& e) {
        throw Error("Cannot read " + path + ": " + e.what());
    }
}

namespace {

// As long as reading a named pipe waits for its writer (file_read.cpp).
constexpr auto READER_WAIT = std::chrono::seconds(5);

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

// Copies all of `from`, from its start, over `to` from its start, and cuts `to` to that length:
// 0, or the system's error number. Neither file's offset moves.
int copy_over(int from, int to) {
    std::vector<char> buffer(size_t{1} << 20);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, buffer.data() + done, static_cast<size_t>(n - done), at + done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return w < 0 ? errno : EIO;
            done += w;
        }
        at += n;
    }
    return ::ftruncate(to, at) == 0 ? 0 : errno;
}

fs::path folder_of(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// A name beside `target` that is not likely taken: a prefix of the target's name (recognisable, and
// within the system's limit on one name whatever the target's length) and eight random letters.
fs::path unique_name(const fs::path& target) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = target.filename().string().substr(0, 200) + ".";
    for (int i = 0; i < 8; ++i) name += LETTERS[random() % (sizeof LETTERS - 1)];
    return folder_of(target) / (name + ".tmp");
}

// A new file of a unique name beside `target`, created exclusively (so nothing of the user's is
// ever written through) with the mode an ordinary new file gets under the process's umask: its
// descriptor, or the negated error number.
int create_named(const fs::path& target, fs::path& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = unique_name(target);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -errno;
    }
    return -EEXIST;
}

// A new file in `folder` that the folder does not list (O_TMPFILE), open for reading and writing,
// with the mode an ordinary new file gets: its descriptor, the negated error number, or
// -EOPNOTSUPP where the system or the file system makes none.
int open_unnamed(const fs::path& folder) {
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    // Kernels and file systems without unnamed files say so in several ways.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return -EOPNOTSUPP;
    return -errno;
#else
    (void)folder;
    return -EOPNOTSUPP;
#endif
}

// A file for holding bytes a while in `folder`, gone when closed: unnamed where the system offers
// it, else created under a unique name and unlinked at once. Its descriptor or the negated error number.
int open_scratch(const fs::path& folder) {
    const int fd = open_unnamed(folder);
    if (fd != -EOPNOTSUPP) return fd;
    fs::path name;
    const int named = create_named(folder / "tessarow", name);
    if (named >= 0) ::unlink(name.c_str());
    return named;
}

// Gives the unnamed file `fd` the name `name`: 0, or the system's error number. Linking an open
// file needs either the privilege to link any (AT_EMPTY_PATH) or the process's own view in /proc.
int link_unnamed(int fd, const fs::path& name) {
#if defined(AT_EMPTY_PATH) && defined(O_TMPFILE)
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    const std::string own = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, own.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
#else
    (void)fd;
    (void)name;
    return EOPNOTSUPP;
#endif
}

// Gives the content of the scratch file `fd` a lasting name of its own beside `like`: true when it has one.
bool lasting_name(int fd, const fs::path& like, fs::path& name) {
    name = unique_name(like);
    if (link_unnamed(fd, name) == 0) return true;
    const int named = create_named(like, name);
    if (named < 0) return false;
    const bool copied = copy_over(fd, named) == 0 && ::fsync(named) == 0;
    ::close(named);
    if (!copied) ::unlink(name.c_str());
    return copied;
}

// Gives the file the previous file's owner and group, or its group alone when only that is
// allowed; when even that is refused the file keeps the process's own, all an ordinary user can give.
void keep_owner(int fd, const struct stat& previous) {
    if (::fchown(fd, previous.st_uid, previous.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), previous.st_gid);
}

}  // namespace

FileReplacement::FileReplacement(const std::string& path, Staging staging) : path_(path) {
    const FollowedLinks followed = follow_links(path);
    if (followed.refused)
        fail(
            "It is a symbolic link that another user made in a folder every user may write to, and such a link "
            "is not followed, since it could make the program replace any file of yours; remove it or choose "
            "another name.");
    if (followed.error) fail(followed.error);
    target_ = followed.file.string();
    // What the name stands for, links followed, decides first: a folder cannot be written at all;
    // a device or a pipe (also /dev/stdout, whose link may name no file) has no content to keep,
    // and renaming over it would swap the device for a plain file.
    struct stat given {};
    if (::stat(path.c_str(), &given) == 0 && !S_ISREG(given.st_mode)) {
        if (S_ISDIR(given.st_mode)) fail(EISDIR);
        open_direct(S_ISFIFO(given.st_mode));
        return;
    }
    struct stat previous {};
    const bool exists = ::stat(target_.c_str(), &previous) == 0 && S_ISREG(previous.st_mode);
    // A rename would give only this name the new content and leave the others the old file.
    if (exists && previous.st_nlink > 1) {
        open_in_place();
        return;
    }
    open_replacement(staging, exists ? &previous : nullptr);
}

FileReplacement::~FileReplacement() { release(); }

void FileReplacement::release() {
    for (int* fd : {&fd_, &target_fd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (!named_.empty()) ::unlink(named_.c_str());  // ours: created exclusively, or linked by us
    named_.clear();
    removed_on_stop_.reset();
}

void FileReplacement::fail(int error) { fail(system_message(error)); }

void FileReplacement::fail(const std::string& reason) {
    release();
    throw Error("Cannot write " + path_ + ": " + reason);
}

void FileReplacement::open_direct(bool fifo) {
    way_ = Way::Direct;
    if (!fifo) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) fail(errno);
        return;
    }
    // Opening a pipe to write waits for a reader for ever; opened without waiting, it says that
    // there is none yet, and is tried again until one comes.
    const auto deadline = std::chrono::steady_clock::now() + READER_WAIT;
    for (;;) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) break;
        if (errno != ENXIO && errno != EINTR) fail(errno);
        if (std::chrono::steady_clock::now() >= deadline)
            fail("No program opened this named pipe for reading within 5 seconds.");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // From here on a write waits while the reader takes the data.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) fail(errno);
}

void FileReplacement::open_replacement(Staging staging, const struct stat* previous) {
    way_ = Way::Replace;
    int fd = staging == Staging::Unnamed ? open_unnamed(folder_of(target_)) : -EOPNOTSUPP;
    if (fd == -EOPNOTSUPP) {
        fs::path name;
        fd = create_named(target_, name);
        if (fd >= 0) {
            named_ = name.string();
            removed_on_stop_ = std::make_unique<RemovedOnStop>(named_);
        }
    }
    // A writable file in a folder the user may not write to: the only way left is in place.
    if ((fd == -EACCES || fd == -EPERM) && previous) {
        open_in_place();
        return;
    }
    if (fd < 0) fail(-fd);
    fd_ = fd;
    if (previous) {
        // The replacement keeps what the previous file had: its permissions and, where the process
        // may set them, its owner and group.
        keep_owner(fd_, *previous);
        (void)::fchmod(fd_, previous->st_mode & 07777);
    }
}

void FileReplacement::open_in_place() {
    way_ = Way::InPlace;
    // Opened before anything is written, so that a file that cannot be written is refused at once;
    // for reading too, since its previous content is kept while it is overwritten.
    target_fd_ = ::open(target_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (target_fd_ < 0) {
        const int error = errno;
        const int writable = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (writable < 0) fail(error);
        ::close(writable);
        fail(
            "It can be written only in place, and since it cannot be read, its previous content cannot be kept "
            "safe meanwhile.");
    }
    int fd = open_scratch(folder_of(target_));
    if (fd < 0) {
        std::error_code ec;
        const fs::path temporary = fs::temp_directory_path(ec);
        if (!ec) fd = open_scratch(temporary);
    }
    if (fd < 0)
        fail(
            "It can be written only in place, and no file can be made beside it or in the temporary folder to "
            "keep its previous content safe meanwhile (" +
            system_message(-fd) + ")");
    fd_ = fd;
}

void FileReplacement::write(std::string_view bytes) {
    if (fd_ < 0) fail(EBADF);
    if (const int error = write_all(fd_, bytes)) fail(error);
}

void FileReplacement::commit() {
    if (fd_ < 0) fail(EBADF);
    switch (way_) {
    case Way::Direct: {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) fail(errno);
        return;
    }
    case Way::Replace: give_target_name(); return;
    case Way::InPlace: overwrite_target(); return;
    }
}

void FileReplacement::give_target_name() {
    // On the disk first: without that a crash right after the rename could leave an empty target
    // on some file systems.
    if (::fsync(fd_) != 0) fail(errno);
    if (named_.empty()) {
        fs::path name;
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            name = unique_name(target_);
            error = link_unnamed(fd_, name);
        }
        if (error == EEXIST) fail(EEXIST);
        if (!error) {
            named_ = name.string();
            removed_on_stop_ = std::make_unique<RemovedOnStop>(named_);
        } else {
            // Without /proc (a bare chroot) an unnamed file cannot be linked: its content goes into a
            // named file instead.
            const int named = create_named(target_, name);
            if (named < 0) fail(-named);
            named_ = name.string();
            removed_on_stop_ = std::make_unique<RemovedOnStop>(named_);
            error = copy_over(fd_, named);
            if (!error && ::fsync(named) != 0) error = errno;
            ::close(named);
            if (error) fail(error);
        }
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    if (::rename(named_.c_str(), target_.c_str()) != 0) fail(errno);
    named_.clear();
    removed_on_stop_.reset();
}

void FileReplacement::overwrite_target() {
    // The previous content is kept beside the new one until the target holds the new content whole.
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    const fs::path elsewhere = ec ? folder_of(target_) : temporary;
    int kept = open_scratch(folder_of(target_));
    if (kept < 0) kept = open_scratch(elsewhere);
    if (kept < 0) fail(-kept);
    if (const int error = copy_over(target_fd_, kept)) {
        ::close(kept);
        fail(error);  // the target is as it was
    }
    int error = copy_over(fd_, target_fd_);
    if (!error && ::fsync(target_fd_) != 0) error = errno;
    if (error) {
        const bool restored = copy_over(kept, target_fd_) == 0 && ::fsync(target_fd_) == 0;
        fs::path name;
        // Even the previous content could not be put back: the kept copy gets a name the user can find.
        const bool named =
            !restored && lasting_name(kept, elsewhere / (fs::path(target_).filename().string() + ".previous"), name);
        ::close(kept);
        if (restored) fail(error);
        if (named)
            fail(system_message(error) + " Its previous content could not be put back, and is kept as " +
                 name.string() + ".");
        fail(system_message(error) + " Its previous content could not be put back either.");
    }
    ::close(kept);
    const int fd = fd_;
    fd_ = -1;
    ::close(fd);
    const int target = target_fd_;
    target_fd_ = -1;
    if (::close(target) != 0) fail(errno);
}

void replace_file(const std::string& path, std::string_view bytes) {
    FileReplacement file(path);
    file.write(bytes);
    file.commit();
}

}  // namespace tess
