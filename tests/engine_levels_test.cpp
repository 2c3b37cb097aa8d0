#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/delimited.h"
#include "engine/errors.h"
#include "engine/levels.h"
#include "engine/xlsx.h"
#include "test_support.h"

using namespace tess;
using testing_support::TempDir;

namespace {

using Mapping = std::vector<std::pair<std::string, std::string>>;

std::string message_of(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no failure)";
}

// Writes a workbook from hand-written parts, as a minimal spreadsheet writer would.
std::filesystem::path write_zip(const std::filesystem::path& path, const std::map<std::string, std::string>& members) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) throw std::runtime_error("cannot create test archive");
    for (const auto& [name, bytes] : members) {
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
        if (index < 0) throw std::runtime_error("cannot add member");
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    if (zip_close(z) != 0) throw std::runtime_error("cannot write test archive");
    return path;
}

const std::string NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::string sheet(const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + NS + "\"><sheetData>" + rows +
           "</sheetData></worksheet>";
}

std::string shared(const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + NS + "\">" + items + "</sst>";
}

}  // namespace

TEST(Delimited, SplitsRecordsInTheSpreadsheetDialect) {
    struct Case {
        std::string text;
        char delimiter;
        std::vector<Record> records;
    };
    const Case cases[] = {
        {"run,runs,ran,running", ',', {{"run", "runs", "ran", "running"}}},
        {"\"go, went\",x\n", ',', {{"go, went", "x"}}},
        {"\"say \"\"hi\"\"\"", ',', {{"say \"hi\""}}},
        {"\"ab\"cd,e", ',', {{"abcd", "e"}}},             // text after the closing quote joins the field
        {"\"ab\"c\"d\",e", ',', {{"abc\"d\"", "e"}}},     // ... and a later quote there is ordinary
        {"a\"b,c", ',', {{"a\"b", "c"}}},                 // a quote inside an unquoted field is ordinary
        {" a , b", ',', {{" a ", " b"}}},                 // spaces are kept
        {"a\r\n\r\nb\n", ',', {{"a"}, {}, {"b"}}},        // an empty line is a record without fields
        {"\"x\ny\r\nz\",w\n", ',', {{"x\ny\r\nz", "w"}}}, // line breaks inside quotes belong to the field
        {"a,\n,", ',', {{"a", ""}, {"", ""}}},
        {"\"\"", ',', {{""}}},
        {"a\r", ',', {{"a"}}},                            // a CR at the very end still ends the record
        {"run,runs\tx y", '\t', {{"run,runs", "x y"}}},
        {"", ',', {}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_delimited(c.text, c.delimiter, "t.csv"), c.records) << c.text;
}

TEST(Delimited, RefusesDamagedText) {
    const std::string at_limit(FIELD_SIZE_LIMIT, 'x');
    EXPECT_EQ(read_delimited(at_limit, ',', "big.csv"), std::vector<Record>{{at_limit}});
    // The limit counts characters, not bytes.
    std::string accents;
    for (int64_t i = 0; i < FIELD_SIZE_LIMIT; ++i) accents += "\xC3\xA9";
    EXPECT_EQ(read_delimited(accents, ',', "big.csv").at(0).at(0).size(), accents.size());

    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"ok\n\"" + std::string(FIELD_SIZE_LIMIT + 1, 'x') + "\"",
         "Line 2 of lists.csv holds a field longer than the limit of 131,072 characters."},
        {"ok\n\"runaway,\nand on\n" + std::string(300000, 'y'),
         "Line 4 of lists.csv holds a field longer than the limit of 131,072 characters."},
        {"a,b\rc,d\r", "Line 1 of lists.csv ends in a carriage return without a line feed; save the file with "
                       "ordinary line ends."},
        {"a\n\"never closed,\nb", "The quoted field that begins on line 2 of lists.csv is never closed."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(message_of([&] { read_delimited(c.text, ',', "lists.csv"); }), c.expected);
}

TEST(LoadLevel, TextFormsByExtension) {
    TempDir dir;
    struct Case {
        std::string file;
        std::string bytes;
        std::string name;
        Mapping mapping;
    };
    const Case cases[] = {
        {"Level 1.csv", "run,runs,ran,running\n", "Level 1",
         {{"run", "run"}, {"runs", "run"}, {"ran", "run"}, {"running", "run"}}},
        {"Level 1.txt", "run,runs,ran,running\n", "Level 1", {{"run,runs,ran,running", "run,runs,ran,running"}}},
        {"Upper.CSV", "a,b\n", "Upper", {{"a", "a"}, {"b", "a"}}},
        {"tabs.tsv", "go\t\"go, went\"\tgone\n", "tabs", {{"go", "go"}, {"go, went", "go"}, {"gone", "go"}}},
        // Trimmed, empty cells dropped, case-folded; the first remaining cell is the head.
        {"heads.csv", ",  Runs  ,RUN,\n\n ,\t, \nStra\xC3\x9F" "e,X\n", "heads",
         {{"runs", "runs"}, {"run", "runs"}, {"strasse", "strasse"}, {"x", "strasse"}}},
        // A word in several rows keeps its first place and takes the head of its last row.
        {"dup.csv", "a,shared\nb,shared,c\n", "dup", {{"a", "a"}, {"shared", "b"}, {"b", "b"}, {"c", "b"}}},
        // Windows-1252 bytes decode through the automatic choice.
        {"caf\xC3\xA9.many.txt", "caf\xE9\tCAF\xC9\n", "caf\xC3\xA9.many", {{"caf\xC3\xA9", "caf\xC3\xA9"}}},
        {"bom.csv", "\xEF\xBB\xBFz,y\r\n", "bom", {{"z", "z"}, {"y", "z"}}},
    };
    for (const auto& c : cases) {
        const auto level = load_level(dir.write(c.file, c.bytes).string());
        EXPECT_EQ(level.name, c.name) << c.file;
        EXPECT_EQ(level.mapping, c.mapping) << c.file;
    }
}

TEST(LoadLevel, TextFailuresNameTheFile) {
    TempDir dir;
    EXPECT_EQ(message_of([&] { load_level(dir.write("bad.txt", "a\x81").string()); }),
              "bad.txt: cannot decode this text. Save the file as UTF-8 or Windows ANSI and open it again.");
    EXPECT_EQ(message_of([&] { load_level(dir.write("mac.csv", "a,b\rc,d").string()); }),
              "Line 1 of mac.csv ends in a carriage return without a line feed; save the file with ordinary line "
              "ends.");
    EXPECT_NE(message_of([&] { load_level((dir.path() / "missing.csv").string()); }).find("missing.csv"),
              std::string::npos);
}

TEST(LoadLevel, WorkbookWrittenBySpreadsheetProgram) {
    // Converted from calc-shared-strings.csv by a spreadsheet program: every text is a shared string,
    // 1999 a number cell, the empty fourth row and the gap in the fifth omitted from the file.
    const auto level = load_level(std::string(TESSAROW_FIXTURES) + "/levels/calc-shared-strings.xlsx");
    EXPECT_EQ(level.name, "calc-shared-strings");
    const Mapping expected = {{"run", "run"},           {"runs", "run"},
                              {"ran", "run"},           {"running", "run"},
                              {"go", "go"},             {"go, went", "go"},
                              {"1999", "go"},           {"caf\xC3\xA9", "caf\xC3\xA9"},
                              {"strasse", "caf\xC3\xA9"}, {"well", "well"}};
    EXPECT_EQ(level.mapping, expected);
}

TEST(LoadLevel, WorkbookWithInlineStringsAndOtherCellTypes) {
    TempDir dir;
    const std::string rows =
        // Inline strings, one of them in two formatted runs; references out of order are ignored.
        "<row r=\"1\"><c r=\"C1\" t=\"inlineStr\"><is><t>Be</t></is></c>"
        "<c r=\"A1\" t=\"inlineStr\"><is><r><rPr/><t>i</t></r><r><t xml:space=\"preserve\">s </t></r></is></c>"
        "<c t=\"n\"><v>1999</v></c><c t=\"b\"><v>1</v></c><c t=\"s\"><v>1</v></c><c t=\"str\"><f>A1</f><v>Was</v></c>"
        "<c t=\"s\"><v></v></c><c/></row>"
        // A row without cells gives no row; elements of another namespace are not seen.
        "<row r=\"2\"/>"
        "<row r=\"3\" xmlns:o=\"urn:other\"><o:c t=\"inlineStr\"><o:is><o:t>hidden</o:t></o:is></o:c>"
        "<c t=\"inlineStr\"><is><t>Were</t><o:t>no</o:t></is></c><c><v>2.5</v><v>ignored</v></c></row>";
    const auto path = write_zip(dir.path() / "Inline Level.xlsx",
                                {{"xl/worksheets/sheet1.xml", sheet(rows)},
                                 {"xl/sharedStrings.xml", shared("<si><t>zero</t></si><si><r><t>A</t></r><r><t>M</t>"
                                                                 "</r><rPh><t>x</t></rPh></si>")},
                                 {"xl/worksheets/sheet2.xml", sheet("<row><c t=\"inlineStr\"><is><t>no</t></is></c></row>")}});
    EXPECT_EQ(read_xlsx_rows(path.string(), "Inline Level.xlsx"),
              (std::vector<Record>{{"Be", "is ", "1999", "1", "AMx", "Was", "", ""}, {"Were", "2.5"}}));
    const auto level = load_level(path.string());
    EXPECT_EQ(level.name, "Inline Level");
    EXPECT_EQ(level.mapping, (Mapping{{"be", "be"}, {"is", "be"}, {"1999", "be"}, {"1", "be"}, {"amx", "be"},
                                      {"was", "be"}, {"were", "were"}, {"2.5", "were"}}));
}

TEST(LoadLevel, DamagedWorkbooksFailWithAClearMessage) {
    TempDir dir;
    const auto good_sheet = sheet("<row><c t=\"s\"><v>0</v></c></row>");
    struct Case {
        std::string label;
        std::function<std::filesystem::path()> make;
        std::string expected;
    };
    const Case cases[] = {
        {"not a zip", [&] { return dir.write("plain.xlsx", "run,runs\n"); },
         "plain.xlsx is not an XLSX workbook: it is not a readable ZIP archive."},
        {"no first sheet",
         [&] { return write_zip(dir.path() / "nosheet.xlsx", {{"xl/worksheets/sheet2.xml", good_sheet}}); },
         "nosheet.xlsx has no first worksheet (xl/worksheets/sheet1.xml)."},
        {"broken sheet",
         [&] { return write_zip(dir.path() / "broken.xlsx", {{"xl/worksheets/sheet1.xml", "<worksheet><row>"}}); },
         "The part xl/worksheets/sheet1.xml of broken.xlsx is not well-formed XML"},
        {"broken strings",
         [&] {
             return write_zip(dir.path() / "strings.xlsx",
                              {{"xl/worksheets/sheet1.xml", good_sheet}, {"xl/sharedStrings.xml", "<sst><si></sst>"}});
         },
         "The part xl/sharedStrings.xml of strings.xlsx is not well-formed XML"},
        {"index out of range",
         [&] {
             return write_zip(dir.path() / "range.xlsx", {{"xl/worksheets/sheet1.xml", good_sheet},
                                                          {"xl/sharedStrings.xml", shared("")}});
         },
         "range.xlsx has a cell that names shared string \"0\", which the workbook does not hold."},
        {"index not a number",
         [&] {
             return write_zip(dir.path() / "nan.xlsx",
                              {{"xl/worksheets/sheet1.xml", sheet("<row><c t=\"s\"><v>-1</v></c></row>")},
                               {"xl/sharedStrings.xml", shared("<si><t>a</t></si>")}});
         },
         "nan.xlsx has a cell that names shared string \"-1\", which the workbook does not hold."},
    };
    for (const auto& c : cases) {
        const auto path = c.make();
        const std::string message = message_of([&] { load_level(path.string()); });
        EXPECT_EQ(message.substr(0, c.expected.size()), c.expected) << c.label << ": " << message;
    }
}

TEST(LoadLevel, MemberThatExpandsBeyondTheCapIsRefused) {
    // 130 KB on disk; its first sheet inflates to one byte more than the cap.
    const std::string bomb = std::string(TESSAROW_FIXTURES) + "/levels/oversized-member.xlsx";
    EXPECT_EQ(message_of([&] { load_level(bomb); }),
              "The part xl/worksheets/sheet1.xml of oversized-member.xlsx is larger than 134,217,728 bytes.");

    // The same member with its recorded sizes forged small: the bytes actually inflated are capped too
    // (a smaller cap keeps the test quick; the code path is the same).
    TempDir dir;
    std::string bytes = testing_support::read_file(bomb);
    const uint32_t forged = 100;
    const size_t local = bytes.find("PK\x03\x04");
    const size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    std::memcpy(&bytes[local + 22], &forged, sizeof forged);
    std::memcpy(&bytes[central + 24], &forged, sizeof forged);
    const auto path = dir.write("forged.xlsx", bytes);
    const std::string message = message_of([&] { read_xlsx_rows(path.string(), "forged.xlsx", 1 << 20); });
    EXPECT_EQ(message, "The part xl/worksheets/sheet1.xml of forged.xlsx is larger than 1,048,576 bytes.");
}
