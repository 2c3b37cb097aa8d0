#include "engine/text/decode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include "engine/text/encoding_guess.h"
#include "engine/text/utf8.h"
#include "engine/text/utf8_check.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tess {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// Windows-1252 bytes 0x80 to 0x9F; zero marks the five bytes the code page leaves unassigned.
// Every other byte maps to the code point of the same value.
constexpr std::array<char16_t, 32> CP1252_HIGH = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<std::string> decode_cp1252(std::string_view data) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const size_t n = data.size();
    std::string out;
    out.reserve(n + n / 16);
    size_t i = 0;
    while (i < n) {
        const size_t run = ascii_prefix(data.substr(i));
        out.append(data.data() + i, run);
        i += run;
        if (i >= n) break;
        const unsigned char b = p[i++];
        char32_t c = b;
        if (b < 0xA0) {
            c = CP1252_HIGH[b - 0x80];
            if (c == 0) return std::nullopt;
        }
        utf8::append(out, c);
    }
    return out;
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Opens one of the platform converter's encodings, or nothing when it has no such name.
Converter open_converter(const std::string& name) {
    // An empty name would give the converter's default encoding, and an embedded NUL would cut
    // the name short: neither is the encoding the caller named.
    if (name.empty() || name.find('\0') != std::string::npos) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status)) return nullptr;
    return c;
}

// Strict conversion through the platform's converters: the stop callbacks make any undefined,
// illegal or truncated sequence fail the whole conversion instead of being substituted.
std::optional<std::string> decode_with(UConverter* source, std::string_view data) {
    UErrorCode status = U_ZERO_ERROR;
    Converter target(ucnv_open("UTF-8", &status));
    if (U_FAILURE(status)) return std::nullopt;
    ucnv_reset(source);
    ucnv_setToUCallBack(source, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(target.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;

    std::string out;
    out.reserve(data.size() + data.size() / 2);
    std::vector<char> chunk(1 << 16);
    std::array<UChar, 1024> pivot{};
    UChar* pivot_source = pivot.data();
    UChar* pivot_target = pivot.data();
    const char* src = data.data();
    const char* src_end = src + data.size();
    bool first = true;
    for (;;) {
        char* dst = chunk.data();
        status = U_ZERO_ERROR;
        ucnv_convertEx(target.get(), source, &dst, chunk.data() + chunk.size(), &src, src_end, pivot.data(),
                       &pivot_source, &pivot_target, pivot.data() + pivot.size(), static_cast<UBool>(first), true,
                       &status);
        first = false;
        out.append(chunk.data(), static_cast<size_t>(dst - chunk.data()));
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(status)) return std::nullopt;
        return out;
    }
}

enum class Candidate { Utf8, Cp1252, Icu };

// At most two candidates, held in place: a plan is made for every text an import reads.
struct Candidates {
    std::array<Candidate, 2> items{};
    size_t count = 0;
    void push_back(Candidate c) { items[count++] = c; }
    Candidate back() const { return items[count - 1]; }
    const Candidate* begin() const { return items.data(); }
    const Candidate* end() const { return items.data() + count; }
};

struct Plan {
    Candidates candidates;
    std::string converter_name;  // for Candidate::Icu
};

Plan plan_of(Candidate only, std::string converter_name = {}) {
    Plan plan;
    plan.candidates.push_back(only);
    plan.converter_name = std::move(converter_name);
    return plan;
}

std::string ansi_converter_name() {
#ifdef _WIN32
    const UINT page = GetACP();
    return page == 1252 ? std::string() : "windows-" + std::to_string(page);
#else
    return {};
#endif
}

Plan plan_for(std::string_view encoding) {
    if (encoding == "UTF-8") return plan_of(Candidate::Utf8);
    if (encoding == "Windows-1252") return plan_of(Candidate::Cp1252);
    if (encoding == "GB18030 / GB2312") return plan_of(Candidate::Icu, "GB18030");
    if (encoding == "Auto" || encoding == "ANSI") {
        Plan plan;
        if (encoding == "Auto") plan.candidates.push_back(Candidate::Utf8);
        plan.converter_name = ansi_converter_name();
        plan.candidates.push_back(plan.converter_name.empty() ? Candidate::Cp1252 : Candidate::Icu);
        return plan;
    }
    return plan_of(Candidate::Icu, std::string(encoding));
}

// A text that a UTF-16 or UTF-32 byte-order mark introduces, decoded, or whether it failed.
struct MarkedText {
    std::string form;  // "UTF-16" or "UTF-32", for the message
    bool ok = false;
    std::string text;
};

// The UTF-16 and UTF-32 byte-order marks, longest first: the UTF-32 little-endian mark begins
// with the UTF-16 one, and a UTF-16 text whose first character is U+0000 is the rarer reading.
std::optional<MarkedText> decode_marked_unicode(std::string_view data) {
    struct Mark {
        std::string_view bytes;
        const char* converter;
        const char* form;
    };
    static constexpr Mark MARKS[] = {
        {std::string_view("\xFF\xFE\0\0", 4), "UTF-32LE", "UTF-32"},
        {std::string_view("\0\0\xFE\xFF", 4), "UTF-32BE", "UTF-32"},
        {std::string_view("\xFF\xFE", 2), "UTF-16LE", "UTF-16"},
        {std::string_view("\xFE\xFF", 2), "UTF-16BE", "UTF-16"},
    };
    std::optional<MarkedText> failed;
    for (const auto& mark : MARKS) {
        if (!data.starts_with(mark.bytes)) continue;
        Converter converter = open_converter(mark.converter);
        if (!converter) continue;
        if (auto text = decode_with(converter.get(), data.substr(mark.bytes.size())))
            return MarkedText{mark.form, true, std::move(*text)};
        if (!failed) failed = MarkedText{mark.form, false, {}};
    }
    return failed;
}

std::string hex_byte(unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

}  // namespace

namespace {

// The last encoding that a plan tries: the one that reads the most bytes.
std::string last_reading(const Plan& plan) {
    switch (plan.candidates.back()) {
    case Candidate::Utf8: return "UTF-8";
    case Candidate::Cp1252: return "Windows-1252";
    case Candidate::Icu: break;
    }
    return plan.converter_name;
}

// The encodings a plan tries, as the failure names them.
std::string tried_phrase(const Plan& plan, std::string_view encoding) {
    if (encoding == "Auto") return "UTF-8 or " + last_reading(plan);
    if (encoding == "ANSI" || encoding == "GB18030 / GB2312") return last_reading(plan);
    return std::string(encoding);
}

// The text of `data`; where the bytes already are the text (UTF-8) and the caller handed them over
// in `owned`, they become the result without a copy. `fell_back` learns whether "Auto" found no
// UTF-8 and took its 8-bit candidate.
// Kept whole: the encoding candidates in the order they are tried.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::string decode_bytes(std::string_view data, std::string* owned, std::string_view name, std::string_view encoding,
                         bool* fell_back = nullptr) {
    const auto as_is = [&](size_t skip) {
        if (!owned) return std::string(data.substr(skip));
        owned->erase(0, skip);
        return std::move(*owned);
    };
    if (data.starts_with(BYTE_ORDER_MARK)) {
        if (auto fault = find_utf8_fault(data.substr(BYTE_ORDER_MARK.size()))) {
            // Offsets count from the start of the file, byte-order mark included, so they match
            // what a byte viewer shows.
            throw MalformedText("The text is not valid UTF-8: the byte " + hex_byte(fault->byte) + " at offset " +
                                std::to_string(fault->offset + BYTE_ORDER_MARK.size()) + " " + fault->problem + ".");
        }
        return as_is(BYTE_ORDER_MARK.size());
    }

    if (encoding == "Auto") {
        if (auto text = decode_marked_unicode(data)) {
            if (!text->ok)
                throw Error(std::string(name) + ": cannot decode this text. Its byte-order mark says " + text->form +
                            ", but the text is not valid " + text->form + ".");
            return std::move(text->text);
        }
        // UTF-8 and the 8-bit code pages would take NUL bytes as characters: the text would load
        // as garbage that matches nothing.
        if (data.find('\0') != std::string_view::npos)
            throw Error(std::string(name) +
                        ": cannot read this text, because it holds NUL bytes, as binary data and UTF-16 text "
                        "without a byte-order mark do; choose its encoding (such as UTF-16) when opening it.");
    }

    Plan plan = plan_for(encoding);
    Converter converter;
    if (std::find(plan.candidates.begin(), plan.candidates.end(), Candidate::Icu) != plan.candidates.end()) {
        converter = open_converter(plan.converter_name);
        if (!converter) throw UnknownEncoding("The text encoding \"" + std::string(encoding) + "\" is not known.");
    }
    for (Candidate candidate : plan.candidates) {
        if (fell_back) *fell_back = encoding == "Auto" && candidate != Candidate::Utf8;
        switch (candidate) {
        case Candidate::Utf8:
            if (!find_utf8_fault(data)) return as_is(0);
            break;
        case Candidate::Cp1252:
            if (auto text = decode_cp1252(data)) return std::move(*text);
            break;
        case Candidate::Icu:
            if (auto text = decode_with(converter.get(), data)) return std::move(*text);
            break;
        }
    }
    throw Undecodable(
        std::string(name) + ": cannot decode this text. Save the file as UTF-8 or Windows ANSI and open it again.",
        tried_phrase(plan, encoding), {});
}

}  // namespace

std::string decode(std::string_view data, std::string_view name, std::string_view encoding) {
    return decode_bytes(data, nullptr, name, encoding);
}

std::string decode_owned(std::string data, std::string_view name, std::string_view encoding) {
    const std::string_view view = data;
    return decode_bytes(view, &data, name, encoding);
}

DecodedText decode_checked(std::string data, std::string_view name, std::string_view encoding) {
    // The bytes stay apart from the text only where the detector is asked: UTF-8 still becomes
    // the text without a copy, and then `view` is not used again.
    const std::string_view view = data;
    bool fell_back = false;
    DecodedText out;
    try {
        out.text = decode_bytes(view, &data, name, encoding, &fell_back);
    } catch (Undecodable& e) {
        throw Undecodable(e.what(), e.tried, likely_encoding(view, last_reading(plan_for(encoding)), nullptr));
    }
    if (fell_back) {
        const std::string reading = last_reading(plan_for(encoding));
        out.looks_like = likely_encoding(view, reading, &out.text);
        if (!out.looks_like.empty()) out.read_as = reading;
    }
    return out;
}

std::optional<std::string> decode_strictly(std::string_view data, std::string_view encoding) {
    Converter converter = open_converter(std::string(encoding));
    if (!converter) return std::nullopt;
    return decode_with(converter.get(), data);
}

}  // namespace tess
