#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/text/decode.h"
#include "engine/text/document.h"
#include "encoded.h"
#include "error_message.h"

using namespace tess;

namespace {

const std::string BOM = "\xEF\xBB\xBF";

std::string undecodable(const std::string& name) {
    return name + ": cannot decode this text. Save the file as UTF-8 or Windows ANSI and open it again.";
}

}  // namespace

TEST(Decode, DecodesEachEncodingStrictly) {
    struct Case {
        std::string bytes, encoding, text;
    };
    const Case cases[] = {
        {"", "Auto", ""},
        {"plain ascii\r\nline\rend\n", "Auto", "plain ascii\r\nline\rend\n"},
        // A leading byte-order mark is dropped; a second one stays as U+FEFF.
        {BOM, "Auto", ""},
        {BOM + BOM + "x", "Auto", "\xEF\xBB\xBFx"},
        {BOM + "caf\xC3\xA9", "UTF-8", "caf\xC3\xA9"},
        // The mark decides even when another encoding is named, an unknown one included.
        {BOM + "caf\xC3\xA9", "Windows-1252", "caf\xC3\xA9"},
        {BOM + "x", "No-Such-Encoding", "x"},
        // A mark that is not at the start is an ordinary character.
        {"a" + BOM, "UTF-8", "a\xEF\xBB\xBF"},
        // café in Windows-1252 is not UTF-8, so Auto falls back.
        {"caf\xE9", "Auto", "caf\xC3\xA9"},
        {"caf\xE9", "ANSI", "caf\xC3\xA9"},
        {"\x80\x8E\x9F\xA0\xFF", "Windows-1252", "\xE2\x82\xAC\xC5\xBD\xC5\xB8\xC2\xA0\xC3\xBF"},
        // Valid UTF-8 stays UTF-8 under Auto, even where Windows-1252 would also accept the bytes.
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "Auto", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        // 中文 in GB18030, also a four-byte sequence (U+0080); Auto never tries GB18030.
        {"\xD6\xD0\xCE\xC4", "GB18030 / GB2312", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"\x81\x30\x81\x30", "GB18030 / GB2312", "\xC2\x80"},
        {"\xD6\xD0\xCE\xC4", "Auto", "\xC3\x96\xC3\x90\xC3\x8E\xC3\x84"},
        // Any other name goes to the platform's converters.
        {"\x82\xA0", "Shift_JIS", "\xE3\x81\x82"},
        {"\xE1", "ISO-8859-7", "\xCE\xB1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding + " / " + c.bytes);
        EXPECT_EQ(decode(c.bytes, "f.txt", c.encoding), c.text);
        EXPECT_EQ(decode_owned(c.bytes, "f.txt", c.encoding), c.text);
    }
}

TEST(Decode, RejectsWhatTheEncodingDoesNotDefine) {
    struct Case {
        std::string bytes, encoding;
    };
    const Case cases[] = {
        // The five bytes Windows-1252 leaves unassigned.
        {"\x81", "Auto"},
        {"a\x8D", "Windows-1252"},
        {"\x8F", "ANSI"},
        {"\x90", "Auto"},
        {"\x9D", "Windows-1252"},
        // Malformed UTF-8: overlong, surrogate, above U+10FFFF, bad lead, stray continuation, cut short.
        {"\xC0\x80", "UTF-8"},
        {"\xE0\x80\x80", "UTF-8"},
        {"\xF0\x80\x80\x80", "UTF-8"},
        {"\xED\xA0\x80", "UTF-8"},
        {"\xF4\x90\x80\x80", "UTF-8"},
        {"\xF5\x80\x80\x80", "UTF-8"},
        {"\xFF", "UTF-8"},
        {"abc\x80", "UTF-8"},
        {"\xC3(", "UTF-8"},
        {"\xE2\x82", "UTF-8"},
        {"0123456789\xF0\x9F\x98", "UTF-8"},
        // A truncated GB18030 sequence, an undefined Shift_JIS one.
        {"\xD6", "GB18030 / GB2312"},
        {"\x81\x30\x81", "GB18030 / GB2312"},
        {"\x85\x40", "Shift_JIS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding + " / " + c.bytes);
        EXPECT_EQ(testing_support::error_message([&] { decode(c.bytes, "f.txt", c.encoding); }), undecodable("f.txt"));
    }
}

TEST(Decode, UndecodableMessageKeepsTheNameUnchanged) {
    try {
        decode("\x81", "sub/dir/Ä name.txt");
        FAIL() << "decoded an unassigned byte";
    } catch (const MalformedText&) {
        FAIL() << "not a byte-order-mark case";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), undecodable("sub/dir/Ä name.txt"));
    }
}

// The validator skips ASCII eight bytes at a time; a fault at every alignment must still be found
// at its own offset, which the byte-order-mark message reports counting from the file's start.
TEST(Decode, MalformedTextAfterMarkNamesByteAndOffset) {
    for (size_t at = 0; at < 20; ++at) {
        std::string bytes = BOM + std::string(at, 'a') + "\xC3" + "(tail of the text";
        try {
            decode(bytes, "secret-name.txt", "Auto");
            ADD_FAILURE() << "accepted malformed text at " << at;
        } catch (const MalformedText& e) {
            std::string message = e.what();
            EXPECT_NE(message.find("0xC3"), std::string::npos) << message;
            EXPECT_NE(message.find("offset " + std::to_string(at + 3) + " "), std::string::npos) << message;
            EXPECT_EQ(message.find("secret-name"), std::string::npos) << message;
            EXPECT_EQ(message.back(), '.');
        }
    }
    // Cut short by the end: still a byte-order-mark failure, never Windows-1252.
    EXPECT_THROW(decode(BOM + "\xE2\x82", "f.txt", "Auto"), MalformedText);
    EXPECT_THROW(decode(BOM + "caf\xE9", "f.txt", "Windows-1252"), MalformedText);
}

TEST(Decode, UnknownEncodingNamesIt) {
    for (const std::string name : {"Klingon-8", ""}) {
        try {
            decode("abc", "f.txt", name);
            ADD_FAILURE() << "accepted encoding " << name;
        } catch (const UnknownEncoding& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + name + "\""), std::string::npos) << e.what();
        }
    }
    // A NUL inside the name must not shorten it to a name the converter knows.
    EXPECT_THROW(decode("abc", "f.txt", std::string("UTF-8\0x", 7)), UnknownEncoding);
}

// Converter output arrives in chunks; characters that straddle a chunk's end must survive whole.
TEST(Decode, LongTextsDecodeWhole) {
    struct Case {
        std::string unit, encoding, expected_unit;
    };
    const Case cases[] = {
        {"\xD6\xD0\xCE\xC4"
         "ab\x81\x30\x81\x30",
         "GB18030 / GB2312",
         "\xE4\xB8\xAD\xE6\x96\x87"
         "ab\xC2\x80"},
        {"caf\xE9 \x80 ", "Auto", "caf\xC3\xA9 \xE2\x82\xAC "},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80x", "UTF-8", "\xE2\x82\xAC\xF0\x9F\x98\x80x"},
    };
    for (const auto& c : cases) {
        std::string bytes, expected;
        for (int i = 0; i < 40000; ++i) {
            bytes += c.unit;
            expected += c.expected_unit;
        }
        EXPECT_EQ(decode(bytes, "f.txt", c.encoding), expected) << c.encoding;
        // One bad byte at the very end still fails the whole text.
        EXPECT_THROW(decode(bytes + "\x81", "f.txt", c.encoding), Error);
    }
}

TEST(Decode, ResultClassifiesAsExpected) {
    EXPECT_EQ(identify_language(decode("caf\xE9", "f.txt")), "Other");
    EXPECT_EQ(identify_language(decode(BOM, "f.txt")), "Other");
    EXPECT_EQ(identify_language(decode("\xD6\xD0\xCE\xC4", "f.txt", "GB18030 / GB2312")), "Chinese");
}

// Texts saved as "Unicode text" carry a UTF-16 (or UTF-32) byte-order mark; under Auto the mark
// decides, so they read like their UTF-8 twins instead of as 8-bit garbage full of NULs.
TEST(Decode, AutoFollowsUnicodeByteOrderMarks) {
    using testing_support::encoded;
    const std::string text = "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80\r\nline\t2\n";
    struct Case {
        std::string mark;
        const char* encoding;
    };
    const Case cases[] = {
        {"\xFF\xFE", "UTF-16LE"},
        {"\xFE\xFF", "UTF-16BE"},
        {std::string("\xFF\xFE\0\0", 4), "UTF-32LE"},
        {std::string("\0\0\xFE\xFF", 4), "UTF-32BE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        EXPECT_EQ(decode(c.mark + encoded(text, c.encoding), "f.txt"), text);
        EXPECT_EQ(decode_owned(c.mark + encoded(text, c.encoding), "f.txt"), text);
        // Only the one leading mark goes; a second one is a character of the text.
        EXPECT_EQ(decode(c.mark + encoded("\xEF\xBB\xBFx", c.encoding), "f.txt"), "\xEF\xBB\xBFx");
        EXPECT_EQ(decode(c.mark, "f.txt"), "");
    }
    // A mark followed by what that form cannot be: an odd byte, a lone surrogate.
    for (const std::string& bad : {std::string("\xFF\xFE"
                                               "a"),
                                   std::string("\xFE\xFF\xD8\x00\x00"
                                               "a")})
        EXPECT_EQ(testing_support::error_message([&] { decode(bad, "u.txt"); }),
                  "u.txt: cannot decode this text. Its byte-order mark says UTF-16, but the text is not valid UTF-16.");
    // Named encodings other than Auto take the bytes as that encoding says.
    EXPECT_THROW(decode("\xFF\xFE" + encoded("x", "UTF-16LE"), "f.txt", "UTF-8"), Error);
    EXPECT_EQ(decode("\xFF\xFE" + encoded("x", "UTF-16LE"), "f.txt", "UTF-16"), "x");
}

TEST(Decode, AutoRefusesTextsWithNulBytes) {
    const std::string refusal =
        "f.txt: cannot read this text, because it holds NUL bytes, as binary data and UTF-16 text without a "
        "byte-order mark do; choose its encoding (such as UTF-16) when opening it.";
    for (const std::string& bytes :
         {std::string("a\0b", 3), std::string("\0h\0i", 4), std::string("\x89PNG\r\n\x1A\n\0\0", 10)})
        EXPECT_EQ(testing_support::error_message([&] { decode(bytes, "f.txt"); }), refusal);
    // A NUL is a character like any other once the user names the encoding.
    EXPECT_EQ(decode(std::string("a\0b", 3), "f.txt", "UTF-8"), std::string("a\0b", 3));
    EXPECT_EQ(decode(std::string("\0h\0i", 4), "f.txt", "UTF-16"), "hi");
    EXPECT_EQ(decode(std::string("h\0i\0", 4), "f.txt", "UTF-16LE"), "hi");
}

// Every encoding offered to users reads a text written in it as the text.
TEST(Decode, EveryOfferedEncodingReadsItsOwnText) {
    const std::map<std::string_view, std::string> samples = {
        {"UTF-8", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"GB18030", "\xE4\xB8\xAD\xE6\x96\x87\xE8\xAF\xAD\xE6\x96\x99 \xE2\x82\xAC"},
        {"Big5", "\xE4\xB8\xAD\xE6\x96\x87\xE8\xAA\x9E\xE6\x96\x99"},
        {"Shift_JIS",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88"},
        {"EUC-KR", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"},
        {"Windows-1252", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D"},
        {"Windows-1251", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"ISO-8859-1", "caf\xC3\xA9 \xC3\x9F"},
        {"ISO-8859-15", "\xE2\x82\xAC \xC5\x93uvre"},
        {"KOI8-R", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"IBM850", "\xC3\x85ngstr\xC3\xB6m \xC3\xA4r"},
        {"UTF-16", "caf\xC3\xA9 \xE4\xB8\xAD"},
        {"EUC-JP", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88"},
        {"Windows-1250", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84"},
        {"Windows-1253", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC \xCE\x86\xCE\x88"},
        {"Windows-1254", "\xC4\xB0stanbul \xC4\xB1\xC5\x9F\xC4\xB1k \xC4\x9F\xC3\xBC\xC5\x9F"},
        {"Windows-1255", "\xD7\xA9\xD6\xB8\xD7\x81\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D"},
        {"Windows-1256", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD9\xBE"},
        {"ISO-8859-2", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85"},
        {"ISO-8859-5", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"ISO-8859-6", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},
        {"ISO-8859-7", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC"},
        {"ISO-8859-8", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {"ISO-8859-9", "\xC4\xB0stanbul \xC4\xB1\xC4\x9F\xC5\x9F"},
    };
    ASSERT_EQ(ENCODING_CHOICES.front(), "Auto");
    for (const auto name : ENCODING_CHOICES) {
        if (name == "Auto") continue;
        ASSERT_TRUE(samples.count(name)) << name;
        const std::string& text = samples.at(name);
        const std::string bytes = testing_support::encoded(text, std::string(name).c_str());
        EXPECT_EQ(decode(bytes, "f.txt", name), text) << name;
    }
}
