#include "engine/text/encoding_guess.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/text/decode.h"
#include "engine/text/utf8_check.h"

namespace tess {

namespace {

struct DetectorCloser {
    void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};

bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Whether the detector's `name` is the reading itself: ISO-8859-1 is the part of Windows-1252
// that the detector names so when no byte from 0x80 to 0x9F occurs.
bool is_reading(std::string_view name, std::string_view reading) {
    if (reading.empty()) return false;
    if (same_name(name, reading)) return true;
    return same_name(reading, "Windows-1252") && same_name(name, "ISO-8859-1");
}

// Whether UTF-8 `text` holds a C1 control (U+0080 to U+009F): the converters of the Windows code
// pages give one for each byte the code page leaves unassigned, and no real text has them.
bool holds_c1_control(std::string_view text) {
    for (size_t at = text.find('\xC2'); at != std::string_view::npos; at = text.find('\xC2', at + 1))
        if (at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) < 0xA0) return true;
    return false;
}

// The name users find in the encoding list, where it is there.
std::string choice_name(std::string_view detected) {
    // The logical and the visual form of Hebrew share their bytes.
    if (same_name(detected, "ISO-8859-8-I")) detected = "ISO-8859-8";
    for (std::string_view choice : ENCODING_CHOICES)
        if (same_name(choice, detected)) return std::string(choice);
    return std::string(detected);
}

}  // namespace

std::string detector_sample(std::string_view bytes) {
    std::string sample;
    size_t i = 0;
    while (i < bytes.size() && sample.size() < DETECTOR_SAMPLE_BYTES) {
        i += ascii_prefix(bytes.substr(i));
        if (i >= bytes.size()) break;
        // No multi-byte encoding the detector knows uses the line feed inside a character, so
        // lines cut nothing apart.
        const size_t line_end = bytes.find('\n', i);
        const size_t start = i == 0 ? 0 : bytes.rfind('\n', i - 1) + 1;  // npos + 1 is 0
        const size_t end = line_end == std::string_view::npos ? bytes.size() : line_end + 1;
        sample.append(bytes.substr(start, std::min(end - start, DETECTOR_SAMPLE_BYTES - sample.size())));
        i = end;
    }
    return sample;
}

std::string likely_encoding(std::string_view bytes, std::string_view reading, const std::string* read_text) {
    const std::string sample = detector_sample(bytes);
    if (sample.empty()) return {};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    if (U_FAILURE(status)) return {};
    ucsdet_setText(detector.get(), sample.data(), static_cast<int32_t>(sample.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status) || !matches) return {};

    struct Match {
        std::string_view name;
        int32_t confidence;
    };
    std::vector<Match> found;
    for (int32_t i = 0; i < count; ++i) {
        status = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[i], &status);
        const int32_t confidence = ucsdet_getConfidence(matches[i], &status);
        if (U_SUCCESS(status) && name) found.push_back({name, confidence});
    }
    // What the detector thinks of the reading counts even when the reading failed: a detector
    // that liked it best knows no better one.
    int32_t baseline = 0;
    for (const Match& m : found)
        if (is_reading(m.name, reading)) baseline = std::max(baseline, m.confidence);

    // The matches come most confident first.
    for (const Match& m : found) {
        if (m.confidence < baseline + FAR_MORE_PLAUSIBLE) break;
        // Not UTF-8 is why the detector is asked; UTF-16 and UTF-32 without a byte-order mark
        // hold NUL bytes, which "Auto" refuses before it gets here.
        if (is_reading(m.name, reading) || m.name.starts_with("UTF-")) continue;
        const std::optional<std::string> text = decode_strictly(bytes, m.name);
        if (!text || holds_c1_control(*text) || (read_text && *text == *read_text)) continue;
        return choice_name(m.name);
    }
    return {};
}

}  // namespace tess
