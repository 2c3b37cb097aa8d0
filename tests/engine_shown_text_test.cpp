// Names from outside the program reach terminals and message boxes; their control characters must
// show, not act.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>

#include "engine/files/import.h"
#include "engine/text/shown_text.h"
#include "cli_run.h"
#include "test_support.h"

using namespace tess;
using testing_support::cli;
using testing_support::TempDir;

namespace {

// Whether `text` holds a byte that a terminal acts on: a C0 control, DEL, or a C1 control in UTF-8.
bool acts_on_a_terminal(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\n' && i + 1 == text.size()) continue;  // the line's own end
        if (b < 0x20 || b == 0x7F) return true;
        if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return true;
    }
    return false;
}

// A name that would retitle the terminal and turn its text red.
const std::string HOSTILE = "a\x1B]0;owned\x07\x1B[31mred";
const std::string SHOWN = "a\xE2\x90\x9B]0;owned\xE2\x90\x87\xE2\x90\x9B[31mred";

}  // namespace

TEST(ShownText, ControlCharactersShowAsStandIns) {
    struct Case {
        const char* label;
        std::string text, shown;
    };
    const Case cases[] = {
        {"plain text", "caf\xC3\xA9 \xE8\xAF\xAD\xE6\x96\x99 \xF0\x9F\x8C\x8D",
         "caf\xC3\xA9 \xE8\xAF\xAD\xE6\x96\x99 \xF0\x9F\x8C\x8D"},
        {"escape sequences", HOSTILE, SHOWN},
        {"NUL, tab, line feed and DEL", std::string("a\0b\tc\nd\x7F", 8),
         "a\xE2\x90\x80"
         "b\xE2\x90\x89"
         "c\xE2\x90\x8A"
         "d\xE2\x90\xA1"},
        {"C1 controls",
         "x\xC2\x9B"
         "31m\xC2\x85y",
         "x<U+009B>31m<U+0085>y"},
        {"no UTF-8",
         "\xFF\x9B"
         "a\xC3",
         "\xEF\xBF\xBD\xEF\xBF\xBD"
         "a\xEF\xBF\xBD"},
        {"a no-break space stays",
         "a\xC2\xA0"
         "b",
         "a\xC2\xA0"
         "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(shown_text(c.text), c.shown);
        EXPECT_EQ(shown_text(c.shown), c.shown);  // a shown text shows as itself
    }
}

// On the command line: error lines of the import, the reason a run fails, and mistakes on the
// command line quote names and arguments with their control characters shown.
TEST(ShownText, TheCommandLineShowsNamesWithoutActingOnTheTerminal) {
    TempDir dir;
    const auto bad = dir.write("texts/" + HOSTILE + ".txt", "\x81");
    dir.write("texts/good.txt", "good words");
    const std::string texts = (dir.path() / "texts").string();

    const auto imported = cli({"list", texts});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_THAT(imported.err, testing::HasSubstr(SHOWN + ".txt: cannot decode this text as UTF-8 or Windows-1252"));

    const auto missing = cli({"list", (dir.path() / HOSTILE).string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, testing::HasSubstr(SHOWN + ": "));

    const auto unwritable = cli({"list", "--output", (dir.path() / HOSTILE / "table.csv").string(), texts});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_THAT(unwritable.err, testing::HasSubstr("Cannot write " + (dir.path() / SHOWN / "table.csv").string()));

    const auto usage = cli({"list", "--" + HOSTILE, texts});
    EXPECT_EQ(usage.status, 2);
    EXPECT_THAT(usage.err, testing::HasSubstr(SHOWN));

    for (const auto* run : {&imported, &missing, &unwritable, &usage}) {
        for (const auto& line : testing_support::lines_of(run->err)) EXPECT_FALSE(acts_on_a_terminal(line)) << line;
    }
    // The table on standard output stays exact: names are data there, for scripts.
    const auto named = dir.write("named/" + HOSTILE + ".txt", "free words");
    const auto table = cli({"search", "--query", "free", "--format", "tsv", named.string()});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_THAT(table.out, testing::HasSubstr("\t" + HOSTILE + ".txt\n"));
    for (const auto& line : testing_support::lines_of(table.err)) EXPECT_FALSE(acts_on_a_terminal(line)) << line;
}
