#pragma once
#include <string>
#include <string_view>

namespace tess {

// Decodes the bytes of a file strictly into UTF-8 text. `encoding` is "Auto" (UTF-8, then
// Windows-1252), "UTF-8", "GB18030 / GB2312", "ANSI", "Windows-1252" or a converter name.
// A leading UTF-8 byte-order mark is dropped and the rest must be UTF-8. Throws tess::Error.
std::string decode(std::string_view data, std::string_view name, std::string_view encoding = "Auto");

}  // namespace tess
