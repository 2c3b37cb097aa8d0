#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/text/document.h"

using namespace tess;

TEST(Language, ClassifiesByFirstDecidingCodePoint) {
    struct Case {
        const char* text;
        const char* language;
    };
    const Case cases[] = {
        {"", "Other"},
        {"Hello world", "English"},
        {"Hello w\xC3\xB6rld", "Other"},
        {"123 456", "Other"},
        {"\xE8\xAF\xAD\xE6\x96\x99 corpus", "Chinese"},
        // Japanese with kanji inside the unified block counts as Chinese.
        {"\xE3\x81\x93\xE3\x82\x8C\xE3\x81\xAF\xE6\x97\xA5\xE6\x9C\xAC", "Chinese"},
        // Hangul only.
        {"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "Other"},
        // A typographic apostrophe makes an otherwise English text Other.
        {"don\xE2\x80\x99t", "Other"},
        // Texts are read eight bytes at a time: what decides may lie past a long ASCII stretch.
        {"digits and signs 0123456789 -- \xE8\xAF\xAD", "Chinese"},
        {"a long plain stretch before one accent: caf\xC3\xA9, and then more plain words", "Other"},
        {"\xC3\xA9 then, much later, a Chinese character: \xE8\xAF\xAD", "Chinese"},
        // The neighbours of the letters in the table are no letters.
        {"@[`{ 0123456789 @[`{", "Other"},
        {"0123456789012345678901234567890z", "English"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(identify_language(c.text), c.language) << c.text;
        const std::string text = c.text;
        EXPECT_EQ(make_document("t.txt", "", text)->is_ascii(),
                  std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
            << c.text;
    }
}

TEST(Document, IdentityAndGroupChange) {
    auto a = make_document("a.txt", "g", "same");
    auto b = make_document("a.txt", "g", "same");
    EXPECT_NE(a->id(), b->id());
    auto lang = a->language();
    a->group = "other";
    EXPECT_EQ(a->language(), lang);
    EXPECT_EQ(a->text, "same");
}

TEST(Document, CodePointConversionsOverLongMixedText) {
    // A supplementary character, a two-byte letter and ASCII, repeated past several index strides.
    std::string unit =
        "\xF0\xA0\x80\x80 \xC3\xA9"
        "ab";  // U+20000, space, é, a, b: 5 code points in 9 bytes
    std::string text;
    for (int i = 0; i < 1000; ++i) text += unit;
    auto d = make_document("x", "", text);
    ASSERT_FALSE(d->is_ascii());
    ASSERT_EQ(d->length(), 5000);
    for (int64_t cp : {0, 1, 2, 3, 4, 5, 511, 512, 513, 2047, 4999, 5000}) {
        int64_t b = d->byte_offset(cp);
        EXPECT_EQ(d->code_point_at(b), cp) << cp;
        int64_t unit_index = cp / 5, within = cp % 5;
        int64_t expected = unit_index * 9 + (within == 0 ? 0 : within == 1 ? 4 : within == 2 ? 5 : within == 3 ? 7 : 8);
        EXPECT_EQ(b, expected) << cp;
    }
    EXPECT_EQ(d->slice(5, 8), "\xF0\xA0\x80\x80 \xC3\xA9");
}
