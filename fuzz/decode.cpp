// decode under every encoding name the program offers and a few the converter adds: the text is
// UTF-8, the owned and the copying forms agree, and what each name promises holds; the import's
// checked reading agrees with it and doubts only what it may.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/records/errors.h"
#include "engine/text/decode.h"
#include "engine/text/utf8.h"
#include "engine/text/utf8_check.h"
#include "fuzz/support.h"

namespace {

// Besides every name the program offers: the window's older names, converter names in other
// spellings, and names no converter knows.
const char* const OTHER_NAMES[] = {"GB18030 / GB2312", "ANSI", "UTF-16LE", "UTF-32", "ISO-2022-JP",
                                   "no such encoding", ""};

constexpr std::string_view BOM = "\xEF\xBB\xBF";
constexpr std::string_view UNDECODABLE =
    "input.txt: cannot decode this text. Save the file as UTF-8 or Windows ANSI and open it again.";

bool cp1252_defines_all(std::string_view data) {
    for (const char c : data) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) return false;
    }
    return true;
}

// The UTF-16 and UTF-32 byte-order marks that "Auto" follows, longest first.
struct Mark {
    std::string_view bytes;
    const char* form;
};
const Mark MARKS[] = {{std::string_view("\xFF\xFE\0\0", 4), "UTF-32"},
                      {std::string_view("\0\0\xFE\xFF", 4), "UTF-32"},
                      {std::string_view("\xFF\xFE", 2), "UTF-16"},
                      {std::string_view("\xFE\xFF", 2), "UTF-16"}};

// What "Auto" makes of a text behind a UTF-16 or UTF-32 mark: the first reading that the named
// form (whose converter takes the mark as a mark) gives, or the failure's sentence naming the first
// mark's form. Nothing for a text without one.
struct MarkedReading {
    bool ok = false;
    std::string result;  // the text, or the sentence
};
std::optional<MarkedReading> marked_reading(std::string_view data) {
    std::optional<MarkedReading> failed;
    for (const Mark& mark : MARKS) {
        if (!data.starts_with(mark.bytes)) continue;
        try {
            return MarkedReading{true, tess::decode(data, "input.txt", mark.form)};
        } catch (const tess::Error&) {
            if (!failed)
                failed =
                    MarkedReading{false, std::string("input.txt: cannot decode this text. Its byte-order mark says ") +
                                             mark.form + ", but the text is not valid " + mark.form + "."};
        }
    }
    return failed;
}

void decode_as(std::string_view data, std::string_view encoding) {
    const bool bom = data.starts_with(BOM);
    const bool automatic = encoding == "Auto";
    // Under "Auto" a UTF-16 or UTF-32 mark decides, and otherwise NUL bytes are refused.
    const std::optional<MarkedReading> marked = automatic && !bom ? marked_reading(data) : std::nullopt;
    const bool nul_refused = automatic && !bom && !marked && data.find('\0') != std::string_view::npos;
    std::string text;
    try {
        text = tess::decode(data, "input.txt", encoding);
    } catch (const tess::MalformedText& e) {
        fuzz::check(bom, "a malformed-text failure without a byte-order mark");
        fuzz::check_sentence(e.what());
        return;
    } catch (const tess::UnknownEncoding& e) {
        fuzz::check(!bom && !marked && !nul_refused, "an encoding name checked although the text's bytes decide");
        fuzz::check_sentence(e.what());
        return;
    } catch (const tess::Error& e) {
        fuzz::check(!bom, "a byte-order mark that did not decide the encoding");
        const std::string message = e.what();
        const std::string expected =
            marked        ? marked->result
            : nul_refused ? "input.txt: cannot read this text, because it holds NUL bytes, as binary data and "
                            "UTF-16 text without a byte-order mark do; choose its encoding (such as UTF-16) "
                            "when opening it."
                          : std::string(UNDECODABLE);
        if (message != expected || (marked && marked->ok))
            fuzz::fail("a decoding failure with another message under " + std::string(encoding) + ": " + message);
        fuzz::check(encoding != "Windows-1252" || !cp1252_defines_all(data), "Windows-1252 refused defined bytes");
        return;
    }
    fuzz::check_utf8(text, "decoded text");
    fuzz::check(tess::decode_owned(std::string(data), "input.txt", encoding) == text,
                "the owned and the copying decode differ");
    fuzz::check(!nul_refused, "a text holding NUL bytes without a mark read under Auto");
    const bool utf8 = !tess::find_utf8_fault(data);
    if (bom) {
        fuzz::check(text == data.substr(BOM.size()), "text after a byte-order mark changed");
    } else if (marked) {
        fuzz::check(marked->ok && text == marked->result, "a text behind a UTF-16 or UTF-32 mark read otherwise");
    } else if (encoding == "UTF-8" || (automatic && utf8)) {
        fuzz::check(text == data, "UTF-8 text changed by decoding");
    } else if (encoding == "Windows-1252" || encoding == "ANSI" || automatic) {
        // One character per byte, ASCII unchanged.
        fuzz::check(tess::utf8::count(text) == static_cast<int64_t>(data.size()), "Windows-1252 length differs");
        fuzz::check(cp1252_defines_all(data), "Windows-1252 took an undefined byte");
    }
}

// The import's reading: the same text or the same failure as decode, and a doubt only where "Auto"
// fell back to Windows-1252, naming an encoding that reads the bytes.
void decode_checked_as(std::string_view data) {
    std::string plain;
    try {
        plain = tess::decode(data, "input.txt");
    } catch (const tess::Error& e) {
        try {
            tess::decode_checked(std::string(data), "input.txt");
        } catch (const tess::Undecodable& u) {
            fuzz::check(std::string(u.what()) == e.what(), "the checked reading fails with another sentence");
            fuzz::check(u.tried == "UTF-8 or Windows-1252", "a failure that names other encodings tried");
            fuzz::check(u.looks_like.empty() || tess::decode_strictly(data, u.looks_like).has_value(),
                        "a candidate that cannot read the text");
            return;
        } catch (const tess::Error& other) {
            fuzz::check(std::string(other.what()) == e.what(), "the checked reading fails otherwise");
            return;
        }
        fuzz::fail("the checked reading took a text that decode refused");
    }
    const tess::DecodedText checked = tess::decode_checked(std::string(data), "input.txt");
    fuzz::check(checked.text == plain, "the checked reading gives another text");
    fuzz::check(checked.looks_like.empty() == checked.read_as.empty(), "a doubt without its reading");
    if (checked.looks_like.empty()) return;
    fuzz::check(tess::find_utf8_fault(data).has_value(), "a UTF-8 text doubted");
    const auto other = tess::decode_strictly(data, checked.looks_like);
    fuzz::check(other && *other != plain, "a doubt naming an encoding that reads the text alike or not at all");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);
    decode_checked_as(data);
    for (const std::string_view encoding : tess::ENCODING_CHOICES) decode_as(data, encoding);
    for (const char* encoding : OTHER_NAMES) decode_as(data, encoding);
    return 0;
}
