#pragma once
// The decoding of one imported text (a file, or a member of an archive) into its document's text,
// or into the line that tells the user why not and what to do.
#include <optional>
#include <string>

#include "engine/files/import.h"

namespace tess {

// The text of `bytes`, decoded as `encoding` asks. A failure becomes one line in `out.errors`,
// naming `display` once, and nothing is returned: a text that fits no encoding tried names the
// charset detector's candidate, if any, and where the user can choose it. A text that "Auto" read
// as Windows-1252 although it looks far more like another encoding is returned, and its line goes
// to `out.notices`. Throws UnknownEncoding, which ends the whole import.
std::optional<std::string> decode_imported(std::string bytes, const std::string& display, const TextEncoding& encoding,
                                           ImportResult& out);

}  // namespace tess
