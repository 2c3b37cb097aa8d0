#include "engine/files/file_io.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/files/file_read.h"
#include "engine/records/errors.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tess {
namespace {

[[noreturn]] void fail_to_write(const std::string& path, int error) {
    throw Error("Cannot write " + path + ": " + system_message(error));
}

}  // namespace

std::string read_file_bytes(const std::string& path) {
    try {
        return read_whole_file(path);
    } catch (const Error& e) {
        throw Error("Cannot read " + path + ": " + e.what());
    }
}

namespace {

#if defined(__unix__) || defined(__APPLE__)
// Writes `bytes` to a file created afresh at `temporary`: 0, or the system's error number once the
// file exists; throws when it cannot be created, so that nothing else is removed. Whatever held
// the name goes first and the new file is created exclusively, without following links: writing
// through a link, or through a second name of another file, would overwrite that other file.
int write_new_file(const std::string& temporary, std::string_view bytes) {
    ::unlink(temporary.c_str());  // a folder stays, and the exclusive create below then fails
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) fail_to_write(temporary, errno);
    int error = 0;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Without this a crash right after the rename could leave an empty target on some file systems.
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    return error;
}
#else
int write_new_file(const std::string& temporary, std::string_view bytes) {
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) fail_to_write(temporary, errno ? errno : EIO);
    int error = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) error = errno ? errno : EIO;
    if (!error && std::fflush(f) != 0) error = errno ? errno : EIO;
    if (std::fclose(f) != 0 && !error) error = errno ? errno : EIO;
    return error;
}
#endif

}  // namespace

void replace_file(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".tmp";
    int error = write_new_file(temporary, bytes);
    if (!error) {
        std::error_code ec;
        std::filesystem::rename(temporary, path, ec);
        if (!ec) return;
        error = ec.value();
    }
    std::remove(temporary.c_str());
    fail_to_write(path, error ? error : EIO);
}

}  // namespace tess
