#pragma once
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

// The shared real corpora, read in place and never copied.
std::filesystem::path corpora_dir();
// The path of a corpus archive such as "inaugural.zip"; empty when the corpora are absent.
std::filesystem::path corpus(const std::string& file);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& p);

}  // namespace testing_support

// Skips the current test with a clear message when a shared corpus is missing.
#define REQUIRE_CORPUS(var, file)                   \
    const auto var = testing_support::corpus(file); \
    if (var.empty()) GTEST_SKIP() << "shared corpus " << (file) << " is not present"
