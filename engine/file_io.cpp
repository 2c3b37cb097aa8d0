/*
 * Reads files whole and replaces files by way of a temporary one, reporting failures as Error with
 * the path. replace_file finishes and closes the temporary file before renaming it over the
 * target, so a failure before the rename leaves the old content in place.
 */
#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "errors.h"
#include "file_read.h"

#if defined(__unix__) || defined(__APPLE__)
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

void replace_file(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) fail_to_write(temporary, errno);
    int error = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) error = errno;
    if (!error && std::fflush(f) != 0) error = errno;
#if defined(__unix__) || defined(__APPLE__)
    // Without this a crash right after the rename could leave an empty target on some file systems.
    if (!error && ::fsync(fileno(f)) != 0) error = errno;
#endif
    // Runs after an earlier failure too, so the handle is always released; the first error is the
    // one kept.
    if (std::fclose(f) != 0 && !error) error = errno;
    if (!error) {
        std::error_code ec;
        std::filesystem::rename(temporary, path, ec);
        if (!ec) return;
        error = ec.value();
    }
    // The cause is already saved in `error`, so whatever this call does to errno cannot change the
    // message.
    std::remove(temporary.c_str());
    fail_to_write(path, error ? error : EIO);
}

}  // namespace tess
