// Inputs the fuzz targets found (tests/fixtures/fuzz), each run through the parser that met it,
// with the sound behaviour it now has.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/files/levels.h"
#include "engine/files/project.h"
#include "engine/files/subcorpora.h"
#include "engine/records/errors.h"
#include "error_message.h"

using namespace tess;
using testing::EndsWith;
using testing_support::error_message;

namespace {

std::string fixture(const std::string& name) { return std::string(TESSAROW_FIXTURES) + "/fuzz/" + name; }

const std::string NUL_SHOWN = "\xE2\x90\x80";  // U+2400 SYMBOL FOR NULL

}  // namespace

// A NUL quoted from a file used to end the sentence there: what() stops at the first NUL, so the
// user read "...conflicting subcorpora for a" with nothing after it.
TEST(FuzzFindings, ANulQuotedFromAFileNoLongerCutsTheSentenceShort) {
    const Docs docs = {make_document("a.txt", "g", "text")};
    const std::string table = fixture("subcorpora-nul-in-name.txt");
    // Read as UTF-8 the NUL reaches the sentence; the automatic choice refuses a text holding NUL
    // bytes before any line is read.
    EXPECT_EQ(error_message([&] { apply_subcorpora(docs, table, "UTF-8"); }),
              "Line 2: conflicting subcorpora for a" + NUL_SHOWN + ".txt.");
    EXPECT_EQ(error_message([&] { apply_subcorpora(docs, table); }),
              table +
                  ": cannot read this text, because it holds NUL bytes, as binary data and UTF-16 text without "
                  "a byte-order mark do; choose its encoding (such as UTF-16) when opening it.");
    EXPECT_EQ(docs[0]->group, "g");

    const std::string project = fixture("project-nul-in-member-name.json");
    EXPECT_EQ(error_message([&] { open_project(project); }),
              "The corpus project " + project + " is damaged: entry 1 of \"documents\" holds an unknown member \"gr" +
                  NUL_SHOWN + "oup\".");

    const std::string workbook = error_message([&] { load_level(fixture("xlsx-nul-in-namespace-prefix.xlsx")); });
    EXPECT_THAT(workbook, testing::StartsWith("The part xl/sharedStrings.xml of xlsx-nul-in-namespace-prefix.xlsx "
                                              "is not well-formed XML: "));
    EXPECT_THAT(workbook, testing::HasSubstr(NUL_SHOWN));
    EXPECT_THAT(workbook, EndsWith(")."));

    // The rule itself: every NUL shows, the rest of the sentence stays.
    EXPECT_EQ(std::string(Error(std::string("a\0b\0", 4) + "c.").what()), "a" + NUL_SHOWN + "b" + NUL_SHOWN + "c.");
}

// A shared-string index too long to quote whole was cut after 24 bytes, inside a character: the
// user's message carried broken text. It is now cut between characters. (The sheet declares the
// UTF-7 encoding, which turns its NUL bytes into replacement characters of three bytes each.)
TEST(FuzzFindings, AQuotedSharedStringIndexIsCutBetweenCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD
    std::string seven;
    for (int i = 0; i < 7; ++i) seven += replacement;
    EXPECT_EQ(error_message([&] { load_level(fixture("xlsx-shared-string-index-cut-inside-a-character.xlsx")); }),
              "xlsx-shared-string-index-cut-inside-a-character.xlsx has a cell that names shared string \"0" + seven +
                  "...\", which the workbook does not hold.");
}
