#pragma once
// What ICU's charset detector makes of bytes that are not UTF-8: a text that "Auto" could read
// only with its 8-bit fallback, or that no encoding tried could read at all. Only a sample of the
// text's lines goes to the detector, so its cost stays small however large the file; a candidate
// is then checked against the whole text.
#include <cstdint>
#include <string>
#include <string_view>

namespace tess {

// How many points of the detector's confidence (0 to 100) another encoding must score above the
// reading a text was given before it counts as far more plausible. Measured on samples of
// DETECTOR_SAMPLE_BYTES of the Universal Declaration of Human Rights in some 380 languages: the
// Latin-script texts written in Windows-1252, ISO-8859-1 and ISO-8859-15, and Genesis in Finnish,
// French and German, give another code page at most 13 points more than their own; Cyrillic
// (KOI8-R, Windows-1251, ISO-8859-5), Greek, Hebrew, Arabic, Turkish, Polish and Hungarian texts in
// their code pages 34 points or more, Chinese, Japanese and Korean ones 85 or more. (Croatian,
// Slovak and Slovenian in Windows-1250 score like the Latin-1 texts and go unnoticed.)
inline constexpr int32_t FAR_MORE_PLAUSIBLE = 25;

// Bytes of lines the detector reads at most: its cost grows with them (one to two milliseconds for
// these, ten times the decoding of a 200 KB text), while its verdicts on the declarations barely
// change from here up; at 2 KB a Latin-1 text already scores 21 points for another code page.
inline constexpr size_t DETECTOR_SAMPLE_BYTES = size_t{4} << 10;

// The encoding in which `bytes` read far more plausibly than in `reading` (an encoding name, such
// as "Windows-1252"): the detector's most confident candidate other than `reading` that scores at
// least FAR_MORE_PLAUSIBLE points above what it gives `reading` (0 when it does not name it) and
// decodes all of `bytes` strictly into a text without C1 controls. When `reading` read the bytes,
// `read_text` is the text it gave, and the candidate must read them otherwise; null when it
// failed. Its name is the one ENCODING_CHOICES offers where it is there, otherwise the
// detector's. Empty when there is none.
std::string likely_encoding(std::string_view bytes, std::string_view reading, const std::string* read_text);

// The lines of `bytes` that hold a byte of 0x80 or more, in order, up to DETECTOR_SAMPLE_BYTES:
// what tells encodings apart, without the ASCII stretches that every candidate reads alike.
std::string detector_sample(std::string_view bytes);

}  // namespace tess
