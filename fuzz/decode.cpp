// decode under every encoding name the program offers and a few the converter adds: the text is
// UTF-8, the owned and the copying forms agree, and what each name promises holds.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/records/errors.h"
#include "engine/text/decode.h"
#include "engine/text/utf8.h"
#include "engine/text/utf8_check.h"
#include "fuzz/support.h"

namespace {

const char* const ENCODINGS[] = {"Auto",       "UTF-8",     "GB18030 / GB2312", "ANSI",  "Windows-1252",
                                 "ISO-8859-1", "Shift_JIS", "EUC-KR",           "Big5",  "UTF-16LE",
                                 "UTF-32",     "KOI8-R",    "ISO-2022-JP",      "no such encoding", ""};

constexpr std::string_view BOM = "\xEF\xBB\xBF";

bool cp1252_defines_all(std::string_view data) {
    for (const char c : data) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) return false;
    }
    return true;
}

void decode_as(std::string_view data, std::string_view encoding) {
    const bool bom = data.starts_with(BOM);
    std::string text;
    try {
        text = tess::decode(data, "input.txt", encoding);
    } catch (const tess::MalformedText& e) {
        fuzz::check(bom, "a malformed-text failure without a byte-order mark");
        fuzz::check_sentence(e.what());
        return;
    } catch (const tess::UnknownEncoding& e) {
        fuzz::check(!bom, "an encoding name checked although a byte-order mark decides");
        fuzz::check_sentence(e.what());
        return;
    } catch (const tess::Error& e) {
        fuzz::check(!bom, "a byte-order mark that did not decide the encoding");
        const std::string message = e.what();
        fuzz::check(message == "input.txt: cannot decode this text. Save the file as UTF-8 or Windows ANSI and open it again.",
                    "a decoding failure with another message");
        fuzz::check(encoding != "Windows-1252" || !cp1252_defines_all(data), "Windows-1252 refused defined bytes");
        return;
    }
    fuzz::check_utf8(text, "decoded text");
    fuzz::check(tess::decode_owned(std::string(data), "input.txt", encoding) == text,
                "the owned and the copying decode differ");
    const bool utf8 = !tess::find_utf8_fault(data);
    if (bom) {
        fuzz::check(text == data.substr(BOM.size()), "text after a byte-order mark changed");
    } else if (encoding == "UTF-8" || (encoding == "Auto" && utf8)) {
        fuzz::check(text == data, "UTF-8 text changed by decoding");
    } else if (encoding == "Windows-1252" || encoding == "ANSI" || encoding == "Auto") {
        // One character per byte, ASCII unchanged.
        fuzz::check(tess::utf8::count(text) == static_cast<int64_t>(data.size()), "Windows-1252 length differs");
        fuzz::check(cp1252_defines_all(data), "Windows-1252 took an undefined byte");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);
    for (const char* encoding : ENCODINGS) decode_as(data, encoding);
    return 0;
}
