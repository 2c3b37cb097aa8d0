#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "errors.h"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace tess {
namespace {

[[noreturn]] void fail(const std::string& action, const std::string& path, int error) {
    throw Error("Cannot " + action + " " + path + ": " + std::strerror(error) + ".");
}

}  // namespace

std::string read_file_bytes(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) fail("read", path, EISDIR);
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("read", path, errno ? errno : ENOENT);
    std::string bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) bytes.reserve(static_cast<size_t>(size));
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) fail("read", path, errno ? errno : EIO);
    return bytes;
}

void replace_file(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) fail("write", temporary, errno);
    int error = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) error = errno;
    if (!error && std::fflush(f) != 0) error = errno;
#if defined(__unix__) || defined(__APPLE__)
    // Without this a crash right after the rename could leave an empty target on some file systems.
    if (!error && ::fsync(fileno(f)) != 0) error = errno;
#endif
    if (std::fclose(f) != 0 && !error) error = errno;
    if (!error) {
        std::error_code ec;
        std::filesystem::rename(temporary, path, ec);
        if (!ec) return;
        error = ec.value();
    }
    std::remove(temporary.c_str());
    fail("write", path, error ? error : EIO);
}

}  // namespace tess
