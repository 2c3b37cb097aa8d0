/*
 * Stops a fuzz run at the first broken expectation and gives parsers that need a path a scratch
 * file. The text checks end in fail, which aborts, so nothing after a failed check runs. Scratch
 * files share one folder per process, made on the first write and reused by later ones.
 */
#include "fuzz/support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "engine/text/utf8_check.h"

namespace fuzz {

namespace {

class Folder {
public:
    Folder() {
        std::error_code ec;
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
        // The process id keeps fuzzers running side by side out of each other's files.
        path_ = base / ("tessarow-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        // The error_code form does not report failure by throwing, which would terminate the
        // process from a destructor.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

void fail(const std::string& what) {
    std::fprintf(stderr, "\nFINDING: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void check_utf8(std::string_view text, const char* what) {
    if (auto fault = tess::find_utf8_fault(text))
        fail(std::string(what) + " is not UTF-8 at byte " + std::to_string(fault->offset));
}

void check_sentence(std::string_view message) {
    // Must precede back(), which is undefined on an empty view.
    check(!message.empty(), "a failure without a message");
    check_utf8(message, "a failure's message");
    if (message.back() != '.') fail("a failure's message does not end in a full stop: " + std::string(message));
}

std::string write_file(const std::string& name, std::string_view bytes) {
    static Folder folder;
    const std::filesystem::path path = folder.path() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Tested after close, whose flush can be the first write to fail.
    if (!out) fail("cannot write the scratch file " + path.string());
    return path.string();
}

// The parts are views into data, which must outlive them. "a,b," split at "," gives "a", "b" and
// "". The separator must not be empty: it would match at 0 forever.
std::vector<std::string_view> split(std::string_view data, std::string_view separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = data.find(separator);
        if (at == std::string_view::npos) break;
        parts.push_back(data.substr(0, at));
        data.remove_prefix(at + separator.size());
    }
    parts.push_back(data);
    return parts;
}

}  // namespace fuzz
