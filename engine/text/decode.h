#pragma once
#include <array>
#include <string>
#include <string_view>

#include "engine/records/errors.h"

namespace tess {

// Decodes the bytes of a file strictly into UTF-8 text. `encoding` is "Auto" (UTF-8, then
// Windows-1252), "UTF-8", "GB18030 / GB2312", "ANSI", "Windows-1252" or a converter name such as
// "GB18030", "Big5" or "IBM850". A leading UTF-8 byte-order mark is dropped and the rest must be
// UTF-8. Under "Auto", a UTF-16 or UTF-32 byte-order mark (either byte order) decides the
// encoding too, and a text without one that holds NUL bytes is refused: no 8-bit reading of it
// would be the text. Throws tess::Error.
std::string decode(std::string_view data, std::string_view name, std::string_view encoding = "Auto");
// The same, for bytes the caller gives up: UTF-8 bytes become the text without a copy, which
// matters for files of hundreds of megabytes.
std::string decode_owned(std::string data, std::string_view name, std::string_view encoding = "Auto");

// The encodings offered where users open texts, "Auto" first; each name goes to `decode` as it is.
inline constexpr std::array<std::string_view, 13> ENCODING_CHOICES = {
    "Auto",         "UTF-8",      "GB18030",     "Big5",   "Shift_JIS", "EUC-KR", "Windows-1252",
    "Windows-1251", "ISO-8859-1", "ISO-8859-15", "KOI8-R", "IBM850",    "UTF-16"};

// The bytes begin with a UTF-8 byte-order mark but the rest is not UTF-8. The message names the
// offending byte and its offset, not the file: callers that list failures put the name in front.
struct MalformedText : Error {
    using Error::Error;
};

// The encoding name is neither one of ours nor one the converter offers; the message names it.
struct UnknownEncoding : Error {
    using Error::Error;
};

}  // namespace tess
