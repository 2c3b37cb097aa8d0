/*
 * Gives tests their corpus paths, temporary folders that vanish with their TempDir object, and
 * byte-exact file writing and reading.
 */
#include "test_support.h"

#include <fstream>
#include <random>
#include <sstream>

namespace testing_support {

std::filesystem::path corpora_dir() { return std::filesystem::path(TESSAROW_CORPORA); }

// A missing corpus gives an empty path instead of an error, so callers can check for it.
std::filesystem::path corpus(const std::string& file) {
    auto p = corpora_dir() / file;
    return std::filesystem::exists(p) ? p : std::filesystem::path();
}

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        auto p = std::filesystem::temp_directory_path() / ("tessarow-test-" + std::to_string(rd()));
        // Returns false when the folder already exists, so a name in use leads to another draw.
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            break;
        }
    }
}

TempDir::~TempDir() {
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& bytes) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace testing_support
