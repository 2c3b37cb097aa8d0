#pragma once
#include <array>
#include <optional>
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

// A decoded text and what the charset detector made of it.
struct DecodedText {
    std::string text;
    // Set when "Auto" found no UTF-8 and read the text with its 8-bit fallback (`read_as`, such as
    // "Windows-1252") although ICU's charset detector finds it far more plausible in another
    // encoding (`looks_like`, a name of ENCODING_CHOICES where it has one). Both empty otherwise.
    std::string read_as;
    std::string looks_like;
};

// decode_owned, and for a text that is not UTF-8 also the detector's doubt about its reading (see
// DecodedText). A text that fits no candidate fails with an Undecodable that names the detector's
// candidate for it, if any. The detector only ever sees texts that are not valid UTF-8, and a
// sample of at most 64 KiB of their lines.
DecodedText decode_checked(std::string data, std::string_view name, std::string_view encoding = "Auto");

// The text of `data` in exactly the converter encoding `encoding`, strictly, or nothing when the
// bytes do not fit it or the name is unknown. No byte-order mark is looked at and nothing detected.
std::optional<std::string> decode_strictly(std::string_view data, std::string_view encoding);

// The encodings offered where users open texts, "Auto" first; each name goes to `decode` as it is.
// Besides the common ones, every 8-bit and multi-byte encoding that the charset detector can name.
inline constexpr std::array<std::string_view, 25> ENCODING_CHOICES = {
    "Auto",         "UTF-8",        "GB18030",      "Big5",         "Shift_JIS",    "EUC-JP",       "EUC-KR",
    "Windows-1252", "Windows-1250", "Windows-1251", "Windows-1253", "Windows-1254", "Windows-1255", "Windows-1256",
    "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-9",
    "ISO-8859-15",  "KOI8-R",       "IBM850",       "UTF-16"};

// The bytes begin with a UTF-8 byte-order mark but the rest is not UTF-8. The message names the
// offending byte and its offset, not the file: callers that list failures put the name in front.
struct MalformedText : Error {
    using Error::Error;
};

// The bytes fit none of the encodings tried. The message is decode's own sentence for readers
// that offer no choice of encoding; importers word their own line from the fields.
struct Undecodable : Error {
    Undecodable(const std::string& message, std::string tried_phrase, std::string candidate)
        : Error(message), tried(std::move(tried_phrase)), looks_like(std::move(candidate)) {}
    std::string tried;       // the encodings tried, as a phrase: "UTF-8 or Windows-1252", "GB18030"
    std::string looks_like;  // what the charset detector finds plausible instead (decode_checked only)
};

// The encoding name is neither one of ours nor one the converter offers; the message names it.
struct UnknownEncoding : Error {
    using Error::Error;
};

}  // namespace tess
