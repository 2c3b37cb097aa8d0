#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tess {

// Where a byte string stops being well-formed UTF-8.
struct Utf8Fault {
    size_t offset;        // of the byte that starts the broken sequence
    unsigned char byte;   // that byte
    const char* problem;  // completes "the byte ... at offset ... " into a sentence
};

// The first fault of `bytes` as UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF,
// no sequence cut short by the end. Runs of ASCII are skipped eight bytes at a time.
std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes);

// Whether `bytes` are well-formed UTF-8 as find_utf8_fault judges them.
inline bool is_valid_utf8(std::string_view bytes) { return !find_utf8_fault(bytes); }

// Length of the leading run of ASCII bytes (utf8::skip_ascii).
size_t ascii_prefix(std::string_view bytes);

// The bytes unchanged when they are UTF-8; otherwise each byte of a broken sequence becomes
// U+FFFD. For names that come from outside (file names need not be UTF-8 on every system).
std::string valid_utf8(std::string_view bytes);

}  // namespace tess
