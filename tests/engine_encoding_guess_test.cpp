// Texts that are not UTF-8: "Auto" still reads what Windows-1252 can read, but the import says so
// when the charset detector finds another encoding far more plausible, and a text that cannot be
// decoded is told where its encoding can be chosen, with the detector's candidate. The encoded
// files are made from the Universal Declaration at test time, with ICU's converters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "cli_run.h"
#include "encoded.h"
#include "error_message.h"
#include "engine/files/import.h"
#include "engine/text/decode.h"
#include "engine/text/encoding_guess.h"
#include "test_support.h"

using namespace tess;
using testing_support::TempDir;

namespace {

// The lines of `text` that `encoding` can hold, joined again: a few lines of a declaration carry
// a character that an older code page lacks.
std::string encodable_lines(const std::string& text, const char* encoding) {
    std::string out;
    for (const std::string& line : testing_support::lines_of(text)) {
        try {
            testing_support::encoded(line, encoding);
            out += line + "\n";
        } catch (const std::runtime_error&) {}
    }
    return out;
}

bool windows_1252_reads(const std::string& bytes) {
    for (unsigned char b : bytes)
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) return false;
    return true;
}

}  // namespace

TEST(EncodingGuess, DeclarationsInTheirOwnEncodingsAreNamedOnImport) {
    if (testing_support::udhr_text("eng.txt").empty()) GTEST_SKIP() << "shared corpus udhr2.zip is not present";
    struct Case {
        const char* member;
        const char* encoding;  // ICU's converter that writes the file
        const char* named;     // what the import names
    };
    const Case cases[] = {
        {"cmn_hans.txt", "GB18030", "GB18030"},
        {"cmn_hant.txt", "Big5", "Big5"},
        {"jpn.txt", "Shift_JIS", "Shift_JIS"},
        {"rus.txt", "KOI8-R", "KOI8-R"},
        {"rus.txt", "windows-1251", "Windows-1251"},
        {"mkd.txt", "windows-1251", "Windows-1251"},
        {"kor.txt", "EUC-KR", "EUC-KR"},
        {"arb.txt", "windows-1256", "Windows-1256"},
        {"ell_monotonic.txt", "ISO-8859-7", "ISO-8859-7"},
    };
    TempDir tmp;
    for (const auto& c : cases) {
        const std::string label = std::string(c.member) + " in " + c.encoding;
        SCOPED_TRACE(label);
        const std::string text = encodable_lines(testing_support::udhr_text(c.member), c.encoding);
        ASSERT_GT(text.size(), 2000u);
        const std::string bytes = testing_support::encoded(text, c.encoding);
        const std::string name = std::string(c.encoding) + "-" + c.member;
        const auto file = tmp.write(name, bytes);

        const ImportResult auto_read = import_paths({file.string()});
        if (windows_1252_reads(bytes)) {
            // Read as the fallback reads it, and said so.
            EXPECT_TRUE(auto_read.errors.empty());
            ASSERT_EQ(auto_read.documents.size(), 1u);
            EXPECT_EQ(auto_read.documents[0]->text, decode(bytes, name, "Windows-1252"));
            EXPECT_EQ(auto_read.notices,
                      std::vector<std::string>{name + ": read as Windows-1252, but it looks like " + c.named +
                                               " text; open it again with that encoding."});
        } else {
            EXPECT_TRUE(auto_read.documents.empty());
            EXPECT_TRUE(auto_read.notices.empty());
            EXPECT_EQ(auto_read.errors,
                      std::vector<std::string>{
                          name + ": cannot decode this text as UTF-8 or Windows-1252, but it looks like " + c.named +
                          " text: choose " + c.named + " under Encoding when you open it again."});
        }
        // Opened again with the encoding named, it is the text, and nothing is said.
        const ImportResult again = import_paths({file.string()}, c.named);
        ASSERT_EQ(again.documents.size(), 1u);
        EXPECT_EQ(again.documents[0]->text, text);
        EXPECT_TRUE(again.notices.empty());
        EXPECT_TRUE(again.errors.empty());
    }
    // Both kinds of line occur among the cases: Shift_JIS uses bytes that Windows-1252 lacks.
    EXPECT_FALSE(windows_1252_reads(testing_support::encoded(testing_support::udhr_text("jpn.txt"), "Shift_JIS")));
    EXPECT_TRUE(windows_1252_reads(testing_support::encoded(testing_support::udhr_text("rus.txt"), "KOI8-R")));
}

TEST(EncodingGuess, EnglishWindows1252AndLatin1TextsGetNoReport) {
    REQUIRE_CORPUS(inaugural, "inaugural.zip");
    REQUIRE_CORPUS(genesis, "genesis.zip");
    REQUIRE_CORPUS(udhr, "udhr2.zip");
    REQUIRE_CORPUS(state_union, "state_union.zip");
    const ImportResult english = import_paths({inaugural.string(), state_union.string()});
    EXPECT_GT(english.documents.size(), 120u);
    EXPECT_TRUE(english.notices.empty());
    // Finnish, French and German are 8-bit Latin text; the Swedish member is in a DOS code page that
    // the detector does not know, so its line names no candidate.
    const ImportResult bible = import_paths({genesis.string()});
    EXPECT_EQ(bible.documents.size(), 7u);
    EXPECT_TRUE(bible.notices.empty()) << bible.notices.front();
    ASSERT_EQ(bible.errors.size(), 1u);
    EXPECT_EQ(bible.errors[0].find("looks like"), std::string::npos) << bible.errors[0];

    // Every Latin-script declaration that the Western code pages can hold, in each of them.
    const Docs declarations = import_paths({udhr.string()}).documents;
    for (const char* encoding : {"windows-1252", "ISO-8859-1", "ISO-8859-15"}) {
        SCOPED_TRACE(encoding);
        TempDir tmp;
        int written = 0;
        for (const auto& d : declarations) {
            std::string bytes;
            try {
                bytes = testing_support::encoded(d->text, encoding);
            } catch (const std::runtime_error&) {
                continue;
            }
            if (bytes == d->text) continue;  // ASCII: UTF-8 already
            tmp.write(d->name, bytes);
            ++written;
        }
        EXPECT_GT(written, 90);
        const ImportResult r = import_paths({tmp.path().string()});
        EXPECT_EQ(static_cast<int>(r.documents.size()), written);
        EXPECT_TRUE(r.errors.empty());
        for (const auto& line : r.notices) ADD_FAILURE() << line;
    }
}

TEST(EncodingGuess, TheDetectorSeesLinesWithEightBitBytesFarIntoALongText) {
    const std::string russian = testing_support::udhr_text("rus.txt");
    if (russian.empty()) GTEST_SKIP() << "shared corpus udhr2.zip is not present";
    std::string bytes;
    while (bytes.size() < 3'000'000) bytes += "An English line of plain ASCII text, many times over.\n";
    bytes += testing_support::encoded(russian, "KOI8-R");
    const std::string sample = detector_sample(bytes);
    EXPECT_LE(sample.size(), DETECTOR_SAMPLE_BYTES);
    EXPECT_EQ(sample.find("An English line"), std::string::npos);
    const DecodedText read = decode_checked(bytes, "long.txt");
    EXPECT_EQ(read.read_as, "Windows-1252");
    EXPECT_EQ(read.looks_like, "KOI8-R");
    // UTF-8 is never doubted, and the plain decoder keeps its sentence for readers without a choice.
    EXPECT_EQ(decode_checked(russian, "r.txt").looks_like, "");
    EXPECT_EQ(testing_support::error_message([] { decode("\x81", "x.txt"); }),
              "x.txt: cannot decode this text. Save the file as UTF-8 or Windows ANSI and open it again.");
}

TEST(EncodingGuess, TheCommandLineNamesItsOptionAndPrintsTheNotices) {
    const std::string japanese = testing_support::udhr_text("jpn.txt"),
                      chinese = testing_support::udhr_text("cmn_hans.txt");
    if (japanese.empty()) GTEST_SKIP() << "shared corpus udhr2.zip is not present";
    TempDir tmp;
    tmp.write("texts/ja.txt", testing_support::encoded(japanese, "Shift_JIS"));
    tmp.write("texts/zh.txt", testing_support::encoded(chinese, "GB18030"));
    tmp.write("texts/odd.txt", "caf\xE9 \x81\n");
    const auto run = testing_support::cli({"list", (tmp.path() / "texts").string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("ja.txt: cannot decode this text as UTF-8 or Windows-1252, but it looks like Shift_JIS "
                           "text: open it again with --encoding Shift_JIS.\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("odd.txt: cannot decode this text as UTF-8 or Windows-1252: name its encoding with "
                           "--encoding, or save it as UTF-8.\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("zh.txt: read as Windows-1252, but it looks like GB18030 text; open it again with that "
                           "encoding.\n"),
              std::string::npos)
        << run.err;
    // A chosen encoding that fails is named as tried.
    const auto chosen =
        testing_support::cli({"list", "--encoding", "Big5", (tmp.path() / "texts" / "ja.txt").string()});
    EXPECT_NE(chosen.err.find("ja.txt: cannot decode this text as Big5, but it looks like Shift_JIS text: open it "
                              "again with --encoding Shift_JIS.\n"),
              std::string::npos)
        << chosen.err;
}
