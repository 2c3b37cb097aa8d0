#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What every fuzz target shares: checks that stop the run as a finding (libFuzzer keeps the input
// that led there), and files for the parsers that read from a path.
namespace fuzz {

[[noreturn]] void fail(const std::string& what);

inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

// Text that reaches the user, a table or a file is well-formed UTF-8.
void check_utf8(std::string_view text, const char* what);

// A failure reaches the user as one sentence: not empty, well-formed, ending in a full stop.
void check_sentence(std::string_view message);

// Writes `bytes` to a file named `name` in a folder of this process's own (in memory where the
// system offers it) and returns its path. The folder goes when the process ends.
std::string write_file(const std::string& name, std::string_view bytes);

// The parts of `data` between occurrences of `separator`.
std::vector<std::string_view> split(std::string_view data, std::string_view separator);

}  // namespace fuzz
