#pragma once
#include <string>
#include <string_view>

namespace tess {

// Text from outside the program (a file or member name, a task's bytes) as it may be shown on a
// terminal or in a message box: a name holding escape sequences must not retitle or recolour the
// user's terminal, nor a line feed fake a line of its own. Every control character becomes a
// visible stand-in: C0 controls and DEL their Control Pictures (U+2400 to U+241F and U+2421, so NUL
// shows as U+2400), C1 controls (U+0080 to U+009F) "<U+0080>" and so on; each byte that begins no
// well-formed UTF-8 sequence becomes U+FFFD. Everything else stays, so text that needs none of this
// comes back unchanged, and a shown text shows as itself. Two passes over the bytes (the first
// checks them as UTF-8).
std::string shown_text(std::string_view text);

}  // namespace tess
