#include <gtest/gtest.h>

#include <string>

#include "engine/casefold.h"

using namespace tess;

TEST(CaseFolding, FullUnicodeFoldingWithAsciiFastPath) {
    struct Case { std::string text; std::string folded; };
    const Case cases[] = {
        {"", ""},
        {"Hello, World-42", "hello, world-42"},
        {"Stra\xC3\x9F" "e", "strasse"},                         // ß folds to two letters
        {"STRASSE", "strasse"},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},                  // ÉTÉ
        {"\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1"},  // Σοφία
        {"\xCF\x82", "\xCF\x83"},                                  // final sigma folds to sigma
        {"\xEF\xAC\x81" "le", "file"},                             // the fi ligature
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                  // Deseret capital long I (supplementary)
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},  // no case: unchanged
        {"A\xFF", "a\xEF\xBF\xBD"},                                // a stray byte becomes U+FFFD, never a crash
    };
    for (const auto& c : cases) EXPECT_EQ(fold_case(c.text), c.folded) << c.text;
    EXPECT_EQ(normalized("Stra\xC3\x9F" "e", true), "Stra\xC3\x9F" "e");
    EXPECT_EQ(normalized("Stra\xC3\x9F" "e", false), "strasse");
}
