#pragma once
#include <string>
#include <string_view>

namespace tess {

// Appends `s` as a JSON string: escapes exactly what JSON requires; every other character, ASCII or
// not, is written as itself (UTF-8), so project files and command-line output stay readable.
void append_json_string(std::string& out, std::string_view s);

}  // namespace tess
