/*
 * Checks how vocabulary lists are read from text files and workbooks and how a corpus is counted
 * against them. A list becomes a level: a name taken from the file and an ordered mapping from
 * each word to the head of its row. Levels are then passed to the analysis in a chosen order,
 * which decides who owns a word that stands in several of them. Inputs are written into a
 * temporary folder, with workbooks zipped from hand-written XML, or come from the fixtures folder;
 * failures are compared by their message. The tests that call the command line go the whole way
 * from list files to the written table.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/analysis/profile.h"
#include "engine/files/delimited.h"
#include "engine/files/import.h"
#include "engine/files/levels.h"
#include "engine/files/xlsx.h"
#include "engine/records/errors.h"
#include "engine/text/token_cache.h"
#include "cli_run.h"
#include "encoded.h"
#include "error_message.h"
#include "test_support.h"

using namespace tess;
using testing_support::cli;
using testing_support::error_message;
using testing_support::TempDir;

namespace {

using Mapping = std::vector<std::pair<std::string, std::string>>;

// Writes a workbook from hand-written parts, as a minimal spreadsheet writer would.
std::filesystem::path write_zip(const std::filesystem::path& path, const std::map<std::string, std::string>& members) {
    // Truncating lets a caller write the same path again, as the workbook cases do in their loop,
    // without members of the earlier archive staying behind.
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) throw std::runtime_error("cannot create test archive");
    for (const auto& [name, bytes] : members) {
        // The last argument, 0, tells libzip not to free the buffer. It does not copy the bytes
        // either, so members must outlive the call to zip_close, which is when they are read.
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
        if (index < 0) throw std::runtime_error("cannot add member");
        // Level 1 is the fastest deflate setting; the size of the archive does not matter here.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    // libzip compresses and writes at this point, so a full disk or an unwritable folder shows up
    // here and not while members are being added.
    if (zip_close(z) != 0) throw std::runtime_error("cannot write test archive");
    return path;
}

// The main namespace of Transitional workbooks. The Strict form has another one, which workbook()
// and sheet_in() can use instead.
const std::string NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The XML declaration at the front is exactly 38 characters long. The entity expansion case cuts
// it off by that number to put a DOCTYPE before the worksheet, so a change to the declaration must
// be made there too.
std::string sheet(const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + NS + "\"><sheetData>" + rows +
           "</sheetData></worksheet>";
}

// Cells of type s refer to these items by position, counted from 0.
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
    // Records without fields and records with one empty field are told apart: an empty line gives
    // {}, a pair of quotes gives one empty string, and an empty text gives no record at all.
    const Case cases[] = {
        {"run,runs,ran,running", ',', {{"run", "runs", "ran", "running"}}},
        {"\"go, went\",x\n", ',', {{"go, went", "x"}}},
        {"\"say \"\"hi\"\"\"", ',', {{"say \"hi\""}}},
        {"\"ab\"cd,e", ',', {{"abcd", "e"}}},              // text after the closing quote joins the field
        {"\"ab\"c\"d\",e", ',', {{"abc\"d\"", "e"}}},      // ... and a later quote there is ordinary
        {"a\"b,c", ',', {{"a\"b", "c"}}},                  // a quote inside an unquoted field is ordinary
        {" a , b", ',', {{" a ", " b"}}},                  // spaces are kept
        {"a\r\n\r\nb\n", ',', {{"a"}, {}, {"b"}}},         // an empty line is a record without fields
        {"\"x\ny\r\nz\",w\n", ',', {{"x\ny\r\nz", "w"}}},  // line breaks inside quotes belong to the field
        {"a,\n,", ',', {{"a", ""}, {"", ""}}},
        {"\"\"", ',', {{""}}},
        {"a\r", ',', {{"a"}}},  // a CR at the very end still ends the record
        {"run,runs\tx y", '\t', {{"run,runs", "x y"}}},
        {"", ',', {}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_delimited(c.text, c.delimiter, "t.csv"), c.records) << c.text;
}

TEST(Delimited, RefusesDamagedText) {
    // A field of exactly the limit is still accepted; the first failure case below is one
    // character longer.
    const std::string at_limit(FIELD_SIZE_LIMIT, 'x');
    EXPECT_EQ(read_delimited(at_limit, ',', "big.csv"), std::vector<Record>{{at_limit}});
    // The limit counts characters, not bytes.
    std::string accents;
    // Each é takes two bytes, so this field holds 131,072 characters in 262,144 bytes. A limit on
    // bytes would refuse it.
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
        {"a,b\rc,d\r",
         "Line 1 of lists.csv ends in a carriage return without a line feed; save the file with "
         "ordinary line ends."},
        {"a\n\"never closed,\nb", "The quoted field that begins on line 2 of lists.csv is never closed."},
    };
    for (const auto& c : cases) EXPECT_EQ(error_message([&] { read_delimited(c.text, ',', "lists.csv"); }), c.expected);
}

TEST(LoadLevel, TextFormsByExtension) {
    TempDir dir;
    struct Case {
        std::string file;
        std::string bytes;
        std::string name;
        Mapping mapping;
    };
    // The extension picks the delimiter, whatever its case: commas for CSV, tabs for TXT and TSV.
    // The same bytes therefore give four words in Level 1.csv and a single word with commas in it
    // in Level 1.txt.
    const Case cases[] = {
        {"Level 1.csv",
         "run,runs,ran,running\n",
         "Level 1",
         {{"run", "run"}, {"runs", "run"}, {"ran", "run"}, {"running", "run"}}},
        {"Level 1.txt", "run,runs,ran,running\n", "Level 1", {{"run,runs,ran,running", "run,runs,ran,running"}}},
        {"Upper.CSV", "a,b\n", "Upper", {{"a", "a"}, {"b", "a"}}},
        {"tabs.tsv", "go\t\"go, went\"\tgone\n", "tabs", {{"go", "go"}, {"go, went", "go"}, {"gone", "go"}}},
        // Trimmed, empty cells dropped, case-folded; the first remaining cell is the head.
        {"heads.csv",
         ",  Runs  ,RUN,\n\n ,\t, \nStra\xC3\x9F"
         "e,X\n",
         "heads",
         {{"runs", "runs"}, {"run", "runs"}, {"strasse", "strasse"}, {"x", "strasse"}}},
        // A word in several rows keeps its first place and takes the head of its last row.
        {"dup.csv", "a,shared\nb,shared,c\n", "dup", {{"a", "a"}, {"shared", "b"}, {"b", "b"}, {"c", "b"}}},
        // Windows-1252 bytes decode through the automatic choice.
        {"caf\xC3\xA9.many.txt", "caf\xE9\tCAF\xC9\n", "caf\xC3\xA9.many", {{"caf\xC3\xA9", "caf\xC3\xA9"}}},
        {"bom.csv", "\xEF\xBB\xBFz,y\r\n", "bom", {{"z", "z"}, {"y", "z"}}},
    };
    // The level's name is the file name without its last extension, so café.many.txt gives
    // café.many. The mapping is compared as an ordered list, so the place of each word counts as
    // well as its head.
    for (const auto& c : cases) {
        const auto level = load_level(dir.write(c.file, c.bytes).string());
        EXPECT_EQ(level.name, c.name) << c.file;
        EXPECT_EQ(level.mapping, c.mapping) << c.file;
    }
}

TEST(LoadLevel, TextFailuresNameTheFile) {
    TempDir dir;
    // The byte 0x81 is not valid UTF-8 on its own and has no character in Windows-1252, so neither
    // reading can succeed.
    EXPECT_EQ(error_message([&] { load_level(dir.write("bad.txt", "a\x81").string()); }),
              "bad.txt: cannot decode this text. Save the file as UTF-8 or Windows ANSI and open it again.");
    // The C after the carriage return makes this an old-style line end. A carriage return as the
    // very last byte would be accepted, as the dialect test shows.
    EXPECT_EQ(error_message([&] { load_level(dir.write("mac.csv", "a,b\rc,d").string()); }),
              "Line 1 of mac.csv ends in a carriage return without a line feed; save the file with ordinary line "
              "ends.");
    // Asks for no more than the file's name, leaving the wording of the rest of the message open.
    EXPECT_NE(error_message([&] { load_level((dir.path() / "missing.csv").string()); }).find("missing.csv"),
              std::string::npos);
}

TEST(LoadLevel, WorkbookWrittenBySpreadsheetProgram) {
    // Converted from calc-shared-strings.csv by a spreadsheet program: every text is a shared string,
    // 1999 a number cell, the empty fourth row and the gap in the fifth omitted from the file.
    const auto level = load_level(std::string(TESSAROW_FIXTURES) + "/levels/calc-shared-strings.xlsx");
    EXPECT_EQ(level.name, "calc-shared-strings");
    // Empty cells do not break up a row: strasse stands beyond the gap in the fifth row and still
    // belongs to café. The number cell 1999 is a word like any other and takes the head of its
    // row.
    const Mapping expected = {{"run", "run"},
                              {"runs", "run"},
                              {"ran", "run"},
                              {"running", "run"},
                              {"go", "go"},
                              {"go, went", "go"},
                              {"1999", "go"},
                              {"caf\xC3\xA9", "caf\xC3\xA9"},
                              {"strasse", "caf\xC3\xA9"},
                              {"well", "well"}};
    EXPECT_EQ(level.mapping, expected);
}

TEST(LoadLevel, WorkbookWithInlineStringsAndOtherCellTypes) {
    TempDir dir;
    // The first row holds eight cells of different types. Cells are taken in the order they stand
    // in the XML, so Be, marked C1, comes before the cell marked A1 and becomes the head of the
    // family.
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
    // There is no workbook part here, so the reader has no list of tabs and takes
    // xl/worksheets/sheet1.xml by its name; the second sheet must not show up in the result.
    const auto path =
        write_zip(dir.path() / "Inline Level.xlsx",
                  {{"xl/worksheets/sheet1.xml", sheet(rows)},
                   {"xl/sharedStrings.xml", shared("<si><t>zero</t></si><si><r><t>A</t></r><r><t>M</t>"
                                                   "</r><rPh><t>x</t></rPh></si>")},
                   {"xl/worksheets/sheet2.xml", sheet("<row><c t=\"inlineStr\"><is><t>no</t></is></c></row>")}});
    // The phonetic run (rPh) is a reading, not text; a boolean reads as a spreadsheet shows it.
    EXPECT_EQ(read_xlsx_rows(path.string(), "Inline Level.xlsx"),
              (std::vector<Record>{{"Be", "is ", "1999", "TRUE", "AM", "Was", "", ""}, {"Were", "2.5"}}));
    // The rows read above still hold "is " with its space and two empty cells. In the level the
    // space is trimmed, the empty cells are gone and TRUE has become true.
    const auto level = load_level(path.string());
    EXPECT_EQ(level.name, "Inline Level");
    EXPECT_EQ(level.mapping, (Mapping{{"be", "be"},
                                      {"is", "be"},
                                      {"1999", "be"},
                                      {"true", "be"},
                                      {"am", "be"},
                                      {"was", "be"},
                                      {"were", "were"},
                                      {"2.5", "were"}}));
}

namespace {

// The parts a spreadsheet program writes around its sheets: the package's relationships, the
// workbook with its sheet list in tab order, and the workbook's relationships.
std::map<std::string, std::string> workbook(bool strict, const std::vector<std::pair<std::string, std::string>>& tabs,
                                            const std::map<std::string, std::string>& sheets,
                                            const std::string& strings = "") {
    // Strict and Transitional files differ in these two namespaces, while the package namespace
    // below is the same for both. The value of main must agree with the one in the sheets a caller
    // passes in, since those are taken over as they are.
    const std::string main = strict ? "http://purl.oclc.org/ooxml/spreadsheetml/main" : NS;
    const std::string relations = strict ? "http://purl.oclc.org/ooxml/officeDocument/relationships"
                                         : "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string package = "http://schemas.openxmlformats.org/package/2006/relationships";
    // Starts from the caller's sheets, keyed by their full path in the archive, and adds the parts
    // that point to them.
    std::map<std::string, std::string> parts = sheets;
    parts["_rels/.rels"] = "<?xml version=\"1.0\"?><Relationships xmlns=\"" + package +
                           "\"><Relationship Id=\"rId1\" Type=\"" + relations +
                           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    std::string list, rels;
    int id = 0;
    // The id links an entry in the sheet list to its relationship, and the order of tabs is the
    // order of the list. A target such as worksheets/sheet2.xml is relative to the xl folder,
    // while one with a leading slash starts at the root of the archive.
    for (const auto& [tab, target] : tabs) {
        const std::string rid = "rId" + std::to_string(++id);
        list += "<sheet name=\"" + tab + "\" sheetId=\"" + std::to_string(id) + "\" r:id=\"" + rid + "\"/>";
        // The type follows from the target's path, so a worksheet used in a case must not have
        // "chart" anywhere in its target.
        const std::string type = target.find("chart") != std::string::npos ? "/chartsheet" : "/worksheet";
        rels += "<Relationship Id=\"" + rid + "\" Type=\"" + relations + type + "\" Target=\"" + target + "\"/>";
    }
    // The strings go under a name other than the usual sharedStrings.xml, so a reader finds them
    // by following the relationship and not by guessing the path. Without strings, neither the
    // part nor the relationship is written.
    if (!strings.empty()) {
        rels += "<Relationship Id=\"rIdS\" Type=\"" + relations + "/sharedStrings\" Target=\"/xl/strings.xml\"/>";
        parts["xl/strings.xml"] = strings;
    }
    parts["xl/workbook.xml"] = "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + relations +
                               "\"><sheets>" + list + "</sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"" + package + "\">" + rels + "</Relationships>";
    return parts;
}

// Like sheet(), but with the namespace chosen by the caller, which a Strict workbook needs.
std::string sheet_in(const std::string& main, const std::string& rows) {
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main + "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

// A row with one cell that carries its own text, so the workbook needs no shared strings.
std::string inline_row(const std::string& word) {
    return "<row><c t=\"inlineStr\"><is><t>" + word + "</t></is></c></row>";
}

}  // namespace

// The first tab of the workbook is the list, whatever its part is called; Strict files read like
// Transitional ones; phonetic readings stay out of a cell's text.
TEST(LoadLevel, WorkbooksAsSpreadsheetProgramsOrganiseThem) {
    TempDir dir;
    const std::string strict = "http://purl.oclc.org/ooxml/spreadsheetml/main";
    struct Case {
        std::string label;
        std::map<std::string, std::string> parts;
        Mapping mapping;
    };
    // In the first case the tab listed first points to sheet2.xml, so a reader that went by part
    // names would return wrong. In the second the first tab is a chart sheet, which has no rows
    // and must be passed over for the next one.
    const Case cases[] = {
        {"reordered tabs",
         workbook(false, {{"Second", "worksheets/sheet2.xml"}, {"First", "worksheets/sheet1.xml"}},
                  {{"xl/worksheets/sheet1.xml", sheet(inline_row("wrong"))},
                   {"xl/worksheets/sheet2.xml", sheet(inline_row("right"))}}),
         {{"right", "right"}}},
        {"parts under other names, a chart sheet first",
         workbook(false, {{"Chart", "charts/chart1.xml"}, {"Words", "/xl/lists/words.xml"}},
                  {{"xl/charts/chart1.xml", "<chartsheet/>"},
                   {"xl/lists/words.xml", sheet("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row>")}},
                  shared("<si><t>Go</t></si><si><t>went</t></si>")),
         {{"go", "go"}, {"went", "go"}}},
        {"strict",
         workbook(true, {{"Words", "worksheets/sheet1.xml"}},
                  {{"xl/worksheets/sheet1.xml",
                    sheet_in(strict,
                             "<row><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>runs</t></is></c>"
                             "<c t=\"b\"><v>0</v></c></row>")}},
                  "<?xml version=\"1.0\"?><sst xmlns=\"" + strict + "\"><si><t>Run</t></si></sst>"),
         {{"run", "run"}, {"runs", "run"}, {"false", "run"}}},
        {"phonetic readings",
         workbook(false, {{"Words", "worksheets/sheet1.xml"}},
                  {{"xl/worksheets/sheet1.xml",
                    sheet("<row><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>\xE6\xBC\xA2</t><rPh sb=\"0\" "
                          "eb=\"1\"><t>\xE3\x81\x8B\xE3\x82\x93</t></rPh></is></c></row>")}},
                  shared("<si><t>\xE6\xBC\xA2\xE5\xAD\x97</t><rPh sb=\"0\" eb=\"2\"><t>\xE3\x81\x8B\xE3\x82\x93"
                         "\xE3\x81\x98</t></rPh><phoneticPr fontId=\"1\"/></si>")),
         {{"\xE6\xBC\xA2\xE5\xAD\x97", "\xE6\xBC\xA2\xE5\xAD\x97"}, {"\xE6\xBC\xA2", "\xE6\xBC\xA2\xE5\xAD\x97"}}},
    };
    for (const auto& c : cases) {
        // Each round overwrites the same file, so a case must be loaded before the next one is
        // written.
        const auto path = write_zip(dir.path() / "level.xlsx", c.parts);
        EXPECT_EQ(load_level(path.string()).mapping, c.mapping) << c.label;
    }
    // A workbook that lists no worksheet at all.
    const auto charts = write_zip(dir.path() / "charts.xlsx", workbook(false, {{"Chart", "charts/chart1.xml"}},
                                                                       {{"xl/charts/chart1.xml", "<c/>"}}));
    // This differs from the message for an archive without a workbook part: here the list of tabs
    // was read and holds nothing but a chart.
    EXPECT_EQ(error_message([&] { load_level(charts.string()); }), "charts.xlsx has no worksheet.");
}

// A list without a single word would load as a level that silently matches nothing.
TEST(LoadLevel, AListWithoutWordsIsRefused) {
    TempDir dir;
    // The key doubles as the start of the expected message, so it must equal the name of the file
    // written beside it.
    const std::map<std::string, std::filesystem::path> files = {
        {"empty.csv", dir.write("empty.csv", "")},
        {"blank.txt", dir.write("blank.txt", " \t \r\n\r\n\t\t\n")},
        {"commas.csv", dir.write("commas.csv", ",,,\n , \n")},
        {"cells.xlsx",
         write_zip(dir.path() / "cells.xlsx",
                   {{"xl/worksheets/sheet1.xml", sheet("<row><c/><c t=\"inlineStr\"><is><t> </t></is></c></row>")}})},
    };
    // These files are empty in different ways, from no bytes at all to cells with nothing but
    // spaces, and must all end in the same refusal.
    for (const auto& [name, path] : files) {
        const std::string file = path.string();  // Clang 14 cannot capture a structured binding
        EXPECT_EQ(error_message([&] { load_level(file); }),
                  name +
                      " holds no words; a vocabulary list names a word family in the first column of each row and "
                      "its members in the other columns.");
    }
}

// A list saved as "Unicode text" by a spreadsheet program: UTF-16 with a byte-order mark, tabs and CR LF.
TEST(LoadLevel, UnicodeTextListsReadLikeTheirUtf8Twins) {
    TempDir dir;
    const std::string rows =
        "run\truns\tran\r\nStra\xC3\x9F"
        "e\tstreet\r\n\xE8\xAF\xAD\xE6\x96\x99\r\n";
    const auto twin = load_level(dir.write("A1.txt", rows).string());
    // The six words are run, runs, ran, strasse, street and 语料. The count is fixed here because
    // the loop below compares against this mapping and would accept a wrong one if both readings
    // failed alike.
    ASSERT_EQ(twin.mapping.size(), 6u);
    for (const char* form : {"UTF-16LE", "UTF-16BE"}) {
        // The byte-order mark is put in front by hand: FF FE for little-endian, FE FF for
        // big-endian.
        const std::string mark = std::string(form) == "UTF-16LE" ? "\xFF\xFE" : "\xFE\xFF";
        // Each form gets a folder of its own, so the file can keep the name A1.txt.
        const auto level =
            load_level(dir.write(std::string(form) + "/A1.txt", mark + testing_support::encoded(rows, form)).string());
        EXPECT_EQ(level.mapping, twin.mapping) << form;
    }
}

// A list or table the user names on the command line may come from a pipe, such as a shell's
// process substitution; only folder scans refuse pipes.
TEST(LoadLevel, CommandLineReadsListsAndTablesFromNamedPipes) {
    TempDir dir;
    const auto text = dir.write("texts/essay.txt", "The cat ran; the cats run.").string();
    // Each writer comes `delay` after the program started, as a slow producer would: a reader that
    // came first must wait for it rather than read an empty list. A writer whose reader never comes
    // gives up once the program has ended, so a failing program cannot hang the test.
    std::atomic<bool> ended = false;
    ::signal(SIGPIPE, SIG_IGN);
    // The pipe is made on the calling thread, before the writer starts, so its path exists by the
    // time the program is run. The writer holds its own copies of path and content but refers to
    // ended, and must therefore be joined while that variable is alive.
    auto fifo = [&](const std::string& name, std::string content, std::chrono::milliseconds delay) {
        const auto path = dir.path() / name;
        if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
        return std::thread([path, content = std::move(content), delay, &ended] {
            std::this_thread::sleep_for(delay);
            int fd = -1;
            // Opening a pipe for writing without blocking fails with ENXIO as long as no reader
            // has it open. The loop tries again every 5 ms until a reader comes or the program has
            // ended; a blocking open could not be called off.
            while ((fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK)) < 0 && errno == ENXIO && !ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (fd < 0) return;
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            // A reader that has already gone makes this write fail. With SIGPIPE ignored that is
            // an error code and not the end of the test program, and the checks on the output
            // below tell whether the content arrived.
            if (::write(fd, content.data(), content.size()) < 0) {}
            ::close(fd);
        });
    };
    std::vector<std::thread> writers;
    // The delays differ so that the first pipe has its writer at once, while the other two make
    // the program wait.
    writers.push_back(fifo("levels", "run\tran\truns\n", std::chrono::milliseconds(0)));
    writers.push_back(fifo("items", "the\ncat\n", std::chrono::milliseconds(300)));
    writers.push_back(fifo("groups", "essay.txt\tEssays\n", std::chrono::milliseconds(600)));
    const auto r =
        cli({"levels", "--levels", (dir.path() / "levels").string(), "--items", (dir.path() / "items").string(),
             "--subcorpora", (dir.path() / "groups").string(), "--format", "tsv", text});
    // This must come before the joins: a writer still waiting for its reader leaves its loop on
    // this flag, and without it the join would not return.
    ended = true;
    // Joined before the first ASSERT, which returns from the test on failure; destroying a thread
    // that is still joinable would end the whole process.
    for (auto& w : writers) w.join();
    ASSERT_EQ(r.status, 0) << r.err;
    // The pipe's name serves as the level's name, as a file's name would. The row reads: group
    // Essays, file essay.txt, word ran, level levels, family run, found once.
    EXPECT_THAT(r.out, testing::HasSubstr("\tEssays\tessay.txt\tran\tlevels\trun\t1\t"));
    EXPECT_THAT(r.err, testing::HasSubstr("Subcorpora set for 1 texts; 0 mapping names not found."));
}

// The window loads a list while its user waits: a named pipe that no program ever opens for writing
// must end as an empty list after a short wait, not hang the program.
TEST(LoadLevel, APipeNobodyWritesIntoReadsAsEmptyInsteadOfHanging) {
    TempDir dir;
    const auto path = dir.path() / "silent.txt";
    // The pipe exists, but nothing in this test opens it for writing.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(error_message([&] { load_level(path.string()); }),
              "silent.txt holds no words; a vocabulary list names a word family in the first column of each row and "
              "its members in the other columns.");
}

TEST(LoadLevel, DamagedWorkbooksFailWithAClearMessage) {
    TempDir dir;
    // Its single cell refers to shared string 0, so the cases that use this sheet fail or not by
    // what the strings part holds.
    const auto good_sheet = sheet("<row><c t=\"s\"><v>0</v></c></row>");
    // Nested entities that would expand to ten billion characters.
    std::string entities = "<!ENTITY a0 \"lolololololololololo\">";
    // Each entity names the one before it ten times: a1 stands for ten copies of a0, a2 for a
    // hundred, and a9 for a billion.
    for (int i = 1; i < 10; ++i) {
        entities += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) entities += "&a" + std::to_string(i - 1) + ";";
        entities += "\">";
    }
    // An XML declaration may stand only at the very start of a document, so the one that sheet()
    // writes is cut off, all 38 characters of it, and the DOCTYPE goes between a new declaration
    // and the worksheet.
    const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [" + entities + "]>" +
                               sheet("<row><c t=\"inlineStr\"><is><t>&a9;</t></is></c></row>").substr(38);
    struct Case {
        std::string label;
        // A function, so that each file is written when its case is reached and not while the
        // table is being built.
        std::function<std::filesystem::path()> make;
        std::string expected;
    };
    const Case cases[] = {
        {"not a zip", [&] { return dir.write("plain.xlsx", "run,runs\n"); },
         "plain.xlsx is not an XLSX workbook: it is not a readable ZIP archive."},
        {"no first sheet",
         [&] {
             // Without a workbook part the reader looks for sheet1.xml by name, and a sound
             // sheet2.xml does not stand in for it.
             return write_zip(dir.path() / "nosheet.xlsx", {{"xl/worksheets/sheet2.xml", good_sheet}});
         },
         "nosheet.xlsx has no first worksheet (xl/worksheets/sheet1.xml)."},
        {"broken sheet",
         [&] {
             return write_zip(dir.path() / "broken.xlsx", {{"xl/worksheets/sheet1.xml", "<worksheet><row>"}});
         },
         "The part xl/worksheets/sheet1.xml of broken.xlsx is not well-formed XML"},
        {"broken strings",
         [&] {
             return write_zip(dir.path() / "strings.xlsx",
                              {{"xl/worksheets/sheet1.xml", good_sheet}, {"xl/sharedStrings.xml", "<sst><si></sst>"}});
         },
         "The part xl/sharedStrings.xml of strings.xlsx is not well-formed XML"},
        {"entity expansion",
         [&] {
             return write_zip(dir.path() / "laughs.xlsx", {{"xl/worksheets/sheet1.xml", laughs}});
         },
         "The part xl/worksheets/sheet1.xml of laughs.xlsx is not well-formed XML: Entity expands to more characters "
         "than the entity expansion limit (line 1, column "},
        {"index out of range",
         [&] {
             // The strings part is well-formed but holds no items, so even index 0 is out of
             // range.
             return write_zip(dir.path() / "range.xlsx",
                              {{"xl/worksheets/sheet1.xml", good_sheet}, {"xl/sharedStrings.xml", shared("")}});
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
        const std::string message = error_message([&] { load_level(path.string()); });
        // Compares no more than the length of the expected text, because the XML parser's own
        // account of the error, with line and column, may follow it.
        EXPECT_EQ(message.substr(0, c.expected.size()), c.expected) << c.label << ": " << message;
    }
}

TEST(LoadLevel, PipeNamedLikeAWorkbookIsRefusedWithoutWaiting) {
    TempDir dir;
    const auto pipe = dir.path() / "pipe.xlsx";
    // A text list may come from a pipe, as the tests above show. A ZIP archive has its directory
    // at the end and has to be read by seeking, which a pipe does not allow.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Should the reader open the pipe after all, this writer, which sends nothing, lets it return
    // instead of hanging the suite.
    std::thread writer([&] {
        // This open blocks until some reader opens the other end.
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    });
    const std::string message = error_message([&] { load_level(pipe.string()); });
    // A reader of our own releases the writer when the load never opened the pipe.
    const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The reader opened just before lets the writer's open return, so the join cannot hang. That
    // descriptor has to stay open until the writer has finished, which is why it is closed
    // afterwards.
    writer.join();
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(message, "Cannot open pipe.xlsx: It is not a regular file.");
}

TEST(LoadLevel, MemberThatExpandsBeyondTheCapIsRefused) {
    // 130 KB on disk; its first sheet inflates to one byte more than the cap.
    const std::string bomb = std::string(TESSAROW_FIXTURES) + "/levels/oversized-member.xlsx";
    // The cap is 128 MiB, or 2 to the power of 27 bytes.
    EXPECT_EQ(error_message([&] { load_level(bomb); }),
              "The part xl/worksheets/sheet1.xml of oversized-member.xlsx is larger than 134,217,728 bytes.");

    // The same member with its recorded sizes forged small: the bytes actually inflated are capped too
    // (a smaller cap keeps the test quick; the code path is the same).
    TempDir dir;
    std::string bytes = testing_support::read_file(bomb);
    const uint32_t forged = 100;
    // These signatures begin a local file header and a central directory entry. The uncompressed
    // size is stored in both, at byte 22 of the first and byte 24 of the second, as a four-byte
    // little-endian number. Both copies are changed, so the archive agrees with itself on the
    // false size.
    const size_t local = bytes.find("PK\x03\x04");
    const size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    std::memcpy(&bytes[local + 22], &forged, sizeof forged);
    std::memcpy(&bytes[central + 24], &forged, sizeof forged);
    const auto path = dir.write("forged.xlsx", bytes);
    // With a recorded size of 100 bytes, a check of the headers alone would let the member
    // through. The failure has to come from counting the bytes as they are inflated, here against
    // a cap of 1,048,576.
    const std::string message = error_message([&] { read_xlsx_rows(path.string(), "forged.xlsx", 1 << 20); });
    EXPECT_EQ(message, "The part xl/worksheets/sheet1.xml of forged.xlsx is larger than 1,048,576 bytes.");
}

namespace {

// Builds a level directly, without a file. The words must already be in folded form, since none of
// the folding that load_level does takes place here.
VocabularyLevel level(std::string name, Mapping mapping) { return {std::move(name), std::move(mapping)}; }

// The order of the levels is kept and carries meaning: the first one that holds a word claims it.
AnalysisSettings with_levels(std::vector<VocabularyLevel> levels, bool case_sensitive = false) {
    AnalysisSettings cfg;
    cfg.levels = std::move(levels);
    cfg.case_sensitive = case_sensitive;
    return cfg;
}

}  // namespace

TEST(Profile, ListsEachWordWithItsLevelAndFamily) {
    // The first text has nine tokens: the three times, run and zebra twice, runs and stripes once.
    // So the gets 3 / 9 = 33.3333 per cent and run 2 / 9 = 22.2222. The second text has no tokens
    // and must leave no rows.
    const Docs docs = {make_document("a.txt", "G1", "The run, the RUNS. Zebra the stripes zebra run"),
                       make_document("empty.txt", "G1", "... !!!"), make_document("b.txt", "G2", "x y z")};
    // The word run stands in both levels with different families, so the result shows which level
    // won. In the second level horse is a family name that does not occur in the text itself.
    const auto first = level("First", {{"run", "run"}, {"runs", "run"}, {"the", "the"}});
    const auto second = level("Second", {{"run", "go"}, {"zebra", "horse"}, {"stripes", "horse"}, {"x", "x"}});
    // `case` is on, and still The and the form one row.
    const ResultTable table = analyze("Vocabulary Levels", docs, {}, with_levels({first, second}, true));
    EXPECT_EQ(table.headers, (std::vector<std::string>{"Rank", "Subcorpus", "File", "Term", "Level", "Family",
                                                       "Frequency", "Within-file %"}));
    // Ranks run on across files, so b.txt starts at 6. Within a file the higher count comes first,
    // and equal counts keep the order in which the words first occur: run before zebra, runs
    // before stripes.
    const std::vector<Row> expected = {
        {int64_t{1}, std::string("G1"), std::string("a.txt"), std::string("the"), std::string("First"),
         std::string("the"), int64_t{3}, 33.3333},
        {int64_t{2}, std::string("G1"), std::string("a.txt"), std::string("run"), std::string("First"),
         std::string("run"), int64_t{2}, 22.2222},
        {int64_t{3}, std::string("G1"), std::string("a.txt"), std::string("zebra"), std::string("Second"),
         std::string("horse"), int64_t{2}, 22.2222},
        {int64_t{4}, std::string("G1"), std::string("a.txt"), std::string("runs"), std::string("First"),
         std::string("run"), int64_t{1}, 11.1111},
        {int64_t{5}, std::string("G1"), std::string("a.txt"), std::string("stripes"), std::string("Second"),
         std::string("horse"), int64_t{1}, 11.1111},
        {int64_t{6}, std::string("G2"), std::string("b.txt"), std::string("x"), std::string("Second"), std::string("x"),
         int64_t{1}, 33.3333},
        {int64_t{7}, std::string("G2"), std::string("b.txt"), std::string("y"), std::string("Not in the lists"),
         std::string("y"), int64_t{1}, 33.3333},
        {int64_t{8}, std::string("G2"), std::string("b.txt"), std::string("z"), std::string("Not in the lists"),
         std::string("z"), int64_t{1}, 33.3333},
    };
    EXPECT_EQ(table.rows, expected);
    EXPECT_EQ(table.note,
              "Duplicate words belong to the first imported level; matching ignores case. Families follow "
              "imported definitions.");

    // Loading the levels in the other order moves "run" to the other level and family.
    const ResultTable swapped = analyze("Vocabulary Levels", {docs[0]}, {}, with_levels({second, first}));
    // The row keeps its rank and count; only the level and the family change.
    EXPECT_EQ(swapped.rows.at(1), (Row{int64_t{2}, std::string("G1"), std::string("a.txt"), std::string("run"),
                                       std::string("Second"), std::string("go"), int64_t{2}, 22.2222}));
}

TEST(Profile, FoldsCaseFullyAndKeepsFirstOccurrenceOrder) {
    // Straße and STRASSE fold alike; the merged word keeps the place of its first spelling.
    const Docs docs = {make_document("de.txt", "",
                                     "b STRASSE a Stra\xC3\x9F"
                                     "e b a")};
    // The tokens come from prepare() with these settings, while the levels are handed to profile()
    // in settings of their own.
    AnalysisSettings words;
    words.token_pattern = "\\w+";
    const auto table = profile(prepare(docs, words), with_levels({level("L", {{"strasse", "weg"}})}));
    std::vector<std::string> terms;
    for (const auto& row : table.rows) terms.push_back(std::get<std::string>(row.at(3)));
    // The words b, strasse and a each occur twice, so the counts leave the order open and the
    // first occurrence decides it. Unfolded, the two spellings would be two rows of one each.
    EXPECT_EQ(terms, (std::vector<std::string>{"b", "strasse", "a"}));
    EXPECT_EQ(table.rows.at(1).at(5), Cell{std::string("weg")});
}

TEST(Profile, WithoutLevelsFails) {
    const Docs docs = {make_document("a.txt", "", "words")};
    const std::string expected =
        "Load vocabulary lists (TXT, CSV or XLSX) first. The first column names the family; "
        "remaining columns contain its members.";
    // Default settings and an explicitly empty list of levels are the same case and must give the
    // same message.
    EXPECT_EQ(error_message([&] { analyze("Vocabulary Levels", docs, {}, AnalysisSettings{}); }), expected);
    EXPECT_EQ(error_message([&] { analyze("Vocabulary Levels", docs, {}, with_levels({})); }), expected);
}

TEST(Profile, RealCorpusAgainstLevelsFromFiles) {
    REQUIRE_CORPUS(archive, "inaugural.zip");
    const auto imported = import_paths({archive.string()});
    ASSERT_FALSE(imported.documents.empty());
    const Docs docs(imported.documents.begin(), imported.documents.begin() + 3);
    TempDir dir;
    // The file's name supplies the level name Basic that the loop expects. THE folds to the word
    // already in its row and adds nothing new.
    const auto basic = load_level(dir.write("Basic.csv", "the,THE\nbe,is,are,was,were\n").string());
    const auto cfg = with_levels({basic});
    const auto table = analyze("Vocabulary Levels", docs, {}, cfg);
    // Prepared a second time, apart from the analysis, to have each document's token count to
    // check the table against.
    const Prepared prepared = prepare(docs, cfg);
    // Per document: the frequencies add up to its tokens, counts never rise, and every word is listed once.
    for (const auto& [doc, tokens] : prepared) {
        int64_t total = 0;
        // Starts at the largest value, so the first row of a document passes whatever its count.
        int64_t previous = INT64_MAX;
        std::set<std::string> seen;
        for (const auto& row : table.rows) {
            // The table holds the rows of all three documents, so those of the others are skipped
            // by file name. The columns used here are 2 for the file, 3 for the term, 4 for the
            // level and 6 for the frequency.
            if (std::get<std::string>(row.at(2)) != doc->name) continue;
            const auto count = std::get<int64_t>(row.at(6));
            EXPECT_LE(count, previous);
            previous = count;
            total += count;
            // The insertion reports false for a word already seen in this document, which would
            // mean that it was split over two rows.
            EXPECT_TRUE(seen.insert(std::get<std::string>(row.at(3))).second);
            const auto& term = std::get<std::string>(row.at(3));
            const bool listed =
                term == "the" || term == "be" || term == "is" || term == "are" || term == "was" || term == "were";
            EXPECT_EQ(std::get<std::string>(row.at(4)), listed ? "Basic" : "Not in the lists") << term;
        }
        // Words outside the lists have rows as well, so the frequencies must add up to the full
        // token count and not just to the part the lists cover.
        EXPECT_EQ(total, static_cast<int64_t>(tokens->size())) << doc->name;
    }
}

TEST(Profile, CommandLineLoadsLevelsInOrder) {
    TempDir dir;
    // The folder name texts comes back in the Subcorpus column, as no mapping of files to groups
    // is given.
    const auto text = dir.write("texts/essay.txt", "The runner runs; the cat ran.").string();
    const auto first = dir.write("A1.csv", "run,runs,ran\nthe\n").string();
    const auto second = std::string(TESSAROW_FIXTURES) + "/levels/calc-shared-strings.xlsx";
    const auto out = (dir.path() / "profile.csv").string();

    // The option is repeated, and the order of the arguments is the order of the levels, so A1
    // comes before the fixture, which also holds run, runs and ran.
    const auto r = cli({"levels", "--levels", first, "--levels", second, "--output", out, text});
    ASSERT_EQ(r.status, 0) << r.err;
    // With an output file, standard output stays empty, and the note about the table goes to
    // standard error.
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, testing::HasSubstr("Duplicate words belong to the first imported level"));
    // "runs" and "ran" stand in both lists and belong to the first; "runner" and "cat" to neither.
    EXPECT_EQ(testing_support::read_file(out),
              "\xEF\xBB\xBFRank,Subcorpus,File,Term,Level,Family,Frequency,Within-file %\r\n"
              "1,texts,essay.txt,the,A1,the,2,33.3333\r\n"
              "2,texts,essay.txt,runner,Not in the lists,runner,1,16.6667\r\n"
              "3,texts,essay.txt,runs,A1,run,1,16.6667\r\n"
              "4,texts,essay.txt,cat,Not in the lists,cat,1,16.6667\r\n"
              "5,texts,essay.txt,ran,A1,run,1,16.6667\r\n");

    // The two lists differ in folder, extension and content, but both take the name A1 from their
    // file. Levels are told apart by name, so the second is refused and the program ends with
    // status 1.
    const auto twice = cli({"levels", "--levels", first, "--levels", dir.write("sub/A1.txt", "x").string(), text});
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(twice.err, "Duplicate level name: A1\n");
}
