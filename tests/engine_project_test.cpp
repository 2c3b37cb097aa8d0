/*
 * Checks the reading and writing of corpus projects, JSON files that hold a list of documents and
 * a list of reference documents. Most tests build documents in memory, pass them through
 * project_json or save_project, or write hand-made bytes into a temporary directory, and then
 * compare what open_project returns or the exact message it fails with. Documents are compared
 * through a small value struct, because a reopened document is a new object with another id.
 * Further tests make a save fail or stop it midway and look at what is left in the directory, and
 * one drives the command line. The expected strings fix the file format and the error wording byte
 * for byte, so a change to either must be made here as well.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/files/import.h"
#include "engine/files/project.h"
#include "engine/text/annotation_formats.h"
#include "engine/records/errors.h"
#include "cli_run.h"
#include "error_message.h"
#include "test_support.h"

using namespace tess;
using testing_support::cli;
using testing_support::error_message;
using testing_support::read_file;
using testing_support::TempDir;

namespace {

// The parts of a document that a project must carry unchanged. The id is left out on purpose,
// since opening a project gives its documents new ones, and comparing it would make each round
// trip fail.
struct Fields {
    std::string name, group, text, source;
    bool operator==(const Fields&) const = default;
};

// Copies the compared members out of the shared documents in list order, so that comparing two
// results also checks the order and number of documents.
std::vector<Fields> fields(const Docs& docs) {
    std::vector<Fields> out;
    for (const auto& d : docs) out.push_back({d->name, d->group, d->text, d->source});
    return out;
}

std::string all_controls() {
    std::string s;
    for (int c = 1; c < 0x20; ++c) s += static_cast<char>(c);
    return s + "\x7F";
}

}  // namespace

TEST(Project, WritesTheExactForm) {
    const Docs docs = {make_document("a \"q\" \\ /.txt", ".", "l\xC3\xA9ne\n\ttab\r\b\f\x01\x1F\x7F \xF0\x9F\x98\x80",
                                     "/corpus/a.txt"),
                       make_document("b", "G", "", "")};
    // The reference list has the same entry form as the documents, and non-ASCII names stay raw
    // UTF-8 there too.
    const Docs refs = {make_document("\xE8\xAF\xAD", "R", "x", "z.zip:r.txt")};
    EXPECT_EQ(project_json(docs, refs),
              "{\"format\": \"Mirelda Tessarow 2\", \"version\": 1, \"documents\": ["
              "{\"name\": \"a \\\"q\\\" \\\\ /.txt\", \"group\": \".\", "
              "\"text\": \"l\xC3\xA9ne\\n\\ttab\\r\\b\\f\\u0001\\u001f\x7F \xF0\x9F\x98\x80\", \"source\": "
              "\"/corpus/a.txt\"}, "
              "{\"name\": \"b\", \"group\": \"G\", \"text\": \"\", \"source\": \"\"}], "
              "\"reference\": [{\"name\": \"\xE8\xAF\xAD\", \"group\": \"R\", \"text\": \"x\", \"source\": "
              "\"z.zip:r.txt\"}]}");
    // Empty corpora still give both members as empty lists. Leaving one out would make a file that
    // open_project refuses as damaged.
    EXPECT_EQ(project_json({}, {}),
              "{\"format\": \"Mirelda Tessarow 2\", \"version\": 1, \"documents\": [], \"reference\": []}");
}

TEST(Project, SaveThenOpenGivesEqualCorpora) {
    TempDir dir;
    const auto path = (dir.path() / "corpus.json").string();
    // Covers what is easily lost on the way: control characters, a character outside the 16-bit
    // range, the separators U+2028 and U+2029, a CRLF that must not become a plain newline, and an
    // empty source.
    const Docs docs = {
        make_document("one.txt", "A", "Straße " + all_controls() + " \xF0\x9F\x98\x80 \"\\", "/x/one.txt"),
        make_document("two.txt", "B", "\xE2\x80\xA8\xE2\x80\xA9 second\r\n", "")};
    const Docs refs = {make_document("ref.txt", ".", "\xE8\xAF\xAD\xE6\x96\x99 reference", "r.zip:ref.txt")};
    // The path already holds something that is not a project, so the save has to replace an
    // existing file and not merely create one.
    dir.write("corpus.json", "an older project");
    save_project(path, docs, refs);
    // No file of this name may stay behind after a successful save.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    const auto [opened_docs, opened_refs] = open_project(path);
    EXPECT_EQ(fields(opened_docs), fields(docs));
    EXPECT_EQ(fields(opened_refs), fields(refs));
    // Opening builds new documents, so an id must not be kept as a link between a saved document
    // and its reopened copy.
    EXPECT_NE(opened_docs.at(0)->id(), docs.at(0)->id());
    // The file has no member for the language, so the reopened document must get it from its own
    // content.
    EXPECT_EQ(opened_refs.at(0)->language(), "Chinese");
}

// A text that begins with U+FEFF (say, two byte-order marks, one of which decoding kept) must not
// lose one each time the project is saved and opened again.
TEST(Project, TextsBeginningWithByteOrderMarksRoundTripExactly) {
    // U+FEFF as its three UTF-8 bytes, the same bytes that may stand as a byte-order mark at the
    // start of a file.
    const std::string mark = "\xEF\xBB\xBF";
    TempDir dir;
    const auto path = (dir.path() / "p.json").string();
    // Marks stand at the start of name, group, text and source, and one text is nothing but a
    // mark. Only a mark at the very start of the file may be dropped; inside a member it is
    // content.
    const Docs docs = {make_document(mark + "name", mark, mark + mark + "text" + mark, mark + "/src"),
                       make_document("only", "g", mark, "")};
    const Docs refs = {make_document("r", "", mark + "\xC3\xA9", "")};
    save_project(path, docs, refs);
    // Each round opens what the round before saved but compares with the original documents, so a
    // loss that builds up over several saves shows as well.
    for (int round = 0; round < 3; ++round) {
        const auto [opened_docs, opened_refs] = open_project(path);
        EXPECT_EQ(fields(opened_docs), fields(docs)) << "round " << round;
        EXPECT_EQ(fields(opened_refs), fields(refs)) << "round " << round;
        save_project(path, opened_docs, opened_refs);
    }
    // A fault after marks is still reported at its place in the file: where it is in a twin file
    // that has three other bytes in place of each mark.
    const auto broken = dir.write("broken.json", mark + "{\"format\": \"" + mark + mark + "\", x}").string();
    const auto twin = dir.write("twin.json", mark + "{\"format\": \"abcdef\", x}").string();
    const std::string message = error_message([&] { open_project(broken); });
    const std::string expected = error_message([&] { open_project(twin); });
    // Must hold before the next line, which cuts the twin's path off the message and puts the
    // other path in its place. A message shorter than that path would make substr throw.
    ASSERT_TRUE(expected.starts_with(twin + " is not a corpus project: ")) << expected;
    EXPECT_EQ(message, broken + expected.substr(twin.size()));
}

TEST(Project, OpensProjectsWrittenByOtherTools) {
    TempDir dir;
    // Byte-order mark, indentation, another member order, escaped non-ASCII, no "source".
    const auto path =
        dir.write("other.json",
                  "\xEF\xBB\xBF{\n  \"reference\": [],\n  \"version\": 1.0,\n  \"documents\": [\n"
                  "    {\"text\": \"caf\\u00e9 \\ud83d\\ude00\", \"group\": \"g\", \"name\": \"n\"}\n  ],\n"
                  "  \"format\": \"Mirelda Tessarow 2\"\n}\n");
    const auto [docs, refs] = open_project(path.string());
    // The escaped surrogate pair must come out as one four-byte UTF-8 character, and a missing
    // "source" counts as an empty one.
    EXPECT_EQ(fields(docs), (std::vector<Fields>{{"n", "g", "caf\xC3\xA9 \xF0\x9F\x98\x80", ""}}));
    EXPECT_TRUE(refs.empty());
}

TEST(Project, RefusesOtherAndDamagedFiles) {
    // The start of a valid project, left open after a comma so that each case can add its own
    // members and closing brackets.
    const std::string head = "{\"format\": \"Mirelda Tessarow 2\", \"version\": 1, ";
    const std::string doc = "{\"name\": \"n\", \"group\": \"g\", \"text\": \"t\"}";
    const std::string unsupported = "Unsupported Tessarow 2 corpus project.";
    struct Case {
        std::string label;
        std::string bytes;
        std::string expected;  // the whole message, or its start when it ends in "..."
    };
    // Three kinds of refusal are told apart. Valid JSON with the wrong format or version, or no
    // object at the top, gets the fixed message without a path; bytes that are not UTF-8 or not
    // JSON are "not a corpus project"; a right header with wrong contents is "damaged". Entries
    // are counted from 1, so the reference list whose second entry lacks its text is reported as
    // entry 2.
    const std::vector<Case> cases = {
        {"version 3", "{\"format\": \"Mirelda Tessarow 2\", \"version\": 3, \"documents\": [], \"reference\": []}",
         unsupported},
        {"version as text",
         "{\"format\": \"Mirelda Tessarow 2\", \"version\": \"1\", \"documents\": [], \"reference\": []}", unsupported},
        {"format differs by one character",
         "{\"format\": \"Mirelda Tessarow 3\", \"version\": 1, \"documents\": [], \"reference\": []}", unsupported},
        {"format in other case",
         "{\"format\": \"mirelda tessarow 2\", \"version\": 1, \"documents\": [], \"reference\": []}", unsupported},
        {"no format", "{\"version\": 1, \"documents\": [], \"reference\": []}", unsupported},
        {"top level is a list", "[1, 2]", unsupported},
        {"not JSON", "name,group,text\n", "@ is not a corpus project: ..."},
        {"cut short", head + "\"documents\": [" + doc, "@ is not a corpus project: ..."},
        {"not UTF-8",
         head + "\"documents\": [{\"name\": \"caf\xE9\", \"group\": \"g\", \"text\": \"t\"}], \"reference\": []}",
         "@ is not a corpus project: ..."},
        {"no documents", head + "\"reference\": []}", "The corpus project @ is damaged: it lacks \"documents\"."},
        {"no reference", head + "\"documents\": []}", "The corpus project @ is damaged: it lacks \"reference\"."},
        {"documents not a list", head + "\"documents\": {}, \"reference\": []}",
         "The corpus project @ is damaged: \"documents\" is not a list."},
        {"entry lacks text",
         head + "\"documents\": [], \"reference\": [" + doc + ", {\"name\": \"n\", \"group\": \"g\"}]}",
         "The corpus project @ is damaged: entry 2 of \"reference\" lacks \"text\"."},
        {"entry with another member",
         head + "\"documents\": [{\"name\": \"n\", \"group\": \"g\", \"text\": \"t\", \"language\": \"English\"}], "
                "\"reference\": []}",
         "The corpus project @ is damaged: entry 1 of \"documents\" holds an unknown member \"language\"."},
        {"member not a text",
         head + "\"documents\": [{\"name\": 5, \"group\": \"g\", \"text\": \"t\"}], \"reference\": []}",
         "The corpus project @ is damaged: \"name\" of entry 1 of \"documents\" is not a text."},
        {"null source",
         head + "\"documents\": [{\"name\": \"n\", \"group\": \"g\", \"text\": \"t\", \"source\": null}], "
                "\"reference\": []}",
         "The corpus project @ is damaged: \"source\" of entry 1 of \"documents\" is not a text."},
        {"entry not an object", head + "\"documents\": [\"text\"], \"reference\": []}",
         "The corpus project @ is damaged: entry 1 of \"documents\" is not an object."},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir.write("p.json", c.bytes).string();
        std::string expected = c.expected;
        // An "@" in the expected message stands for the path, which is not known until the file is
        // written. One replacement is enough, as no case uses it twice.
        if (const auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, path);
        const std::string message = error_message([&] { open_project(path); });
        // With the three dots cut off, only the start of the message is compared. The exact
        // problem and its byte offset are checked in the test of malformed JSON.
        if (expected.ends_with("..."))
            EXPECT_EQ(message.substr(0, expected.size() - 3), expected.substr(0, expected.size() - 3)) << c.label;
        else
            EXPECT_EQ(message, expected) << c.label;
    }
    EXPECT_EQ(error_message([&] { open_project((dir.path() / "absent.json").string()); }),
              "Cannot read " + (dir.path() / "absent.json").string() + ": No such file or directory.");
}

// Runs in a child process: saves under a small file-size limit and exits 7 when the save failed
// with the system's reason, naming the project file.
[[noreturn]] void save_under_file_size_limit(const std::string& path) {
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG instead, which is the error the save has to report.
    std::signal(SIGXFSZ, SIG_IGN);
    // 1024 bytes for both the soft and the hard limit, well below the 5000 characters of the text
    // saved here, so the project cannot fit.
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
        save_project(path, {make_document("a", "b", std::string(5000, 'c'))}, {});
    } catch (const Error& e) {
        // 7 means the expected message and 8 some other Error. _Exit leaves at once, without
        // running destructors or exit handlers in the child.
        std::_Exit(std::string(e.what()) == "Cannot write " + path + ": File too large." ? 7 : 8);
    }
    // Reached only when the save threw nothing, which this limit should make impossible.
    std::_Exit(9);
}

TEST(Project, FailedSaveLeavesThePreviousProject) {
    TempDir dir;
    const auto path = dir.write("corpus.json", "previous").string();
    // Sits at the project's path plus ".tmp", a likely name for a temporary file. A save must
    // neither write over it nor remove it while cleaning up.
    dir.write("corpus.json.tmp", "the user's own file");
    // The limit is set in the child that EXPECT_EXIT starts, so it does not reach this process or
    // later tests. The empty pattern accepts whatever the child prints.
    EXPECT_EXIT(save_under_file_size_limit(path), testing::ExitedWithCode(7), "");
    EXPECT_EQ(read_file(path), "previous");
    EXPECT_EQ(read_file(path + ".tmp"), "the user's own file");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // Just the project and the user's file: the failed save left no partial file under another
    // name.
    EXPECT_EQ(entries, 2u);
}

TEST(Project, CommandLineSaveThenOpenRoundTripsBothCorpora) {
    REQUIRE_CORPUS(archive, "inaugural.zip");
    TempDir dir;
    dir.write("ref/one.txt", "A reference text about freedom.\r\n");
    dir.write("ref/two.txt", "caf\xC3\xA9 \"quoted\" \\ back\tslash");
    const auto first = (dir.path() / "first.json").string();
    const auto second = (dir.path() / "second.json").string();
    const auto ref = (dir.path() / "ref").string();

    const auto saved =
        cli({"search", "--query", "freedom", "--reference", ref, "--save-project", first, archive.string()});
    // A fatal check, since the later steps read the project that this run saves.
    ASSERT_EQ(saved.status, 0) << saved.err;
    // Neither the archive nor the reference folder is named here, so both corpora have to come
    // from the project.
    const auto reopened = cli({"search", "--query", "freedom", "--project", first, "--save-project", second});
    ASSERT_EQ(reopened.status, 0) << reopened.err;
    // The same table from the project as from the archive, and the project saved again is the same file.
    EXPECT_EQ(reopened.out, saved.out);
    EXPECT_EQ(read_file(second), read_file(first));

    // And what was saved is exactly what the import gives.
    const auto [docs, refs] = open_project(first);
    // Compares with a fresh import of the same paths, which would show a fault that saving and
    // reopening repeat alike and that the two comparisons above would miss.
    EXPECT_EQ(fields(docs), fields(import_paths({archive.string()}).documents));
    EXPECT_EQ(fields(refs), fields(import_paths({ref}).documents));
}

TEST(Project, ReadsWhatAStandardJsonReaderAccepts) {
    const std::string head = "{\"format\": \"Mirelda Tessarow 2\", \"version\": 1, \"reference\": [], ";
    // Takes the text as raw JSON, quotes included, so a case can choose its own escapes. The
    // result also closes the document, the list and the project, so whatever precedes it must
    // already hold the other members.
    const auto entry = [](const std::string& text) {
        return "\"documents\": [{\"name\": \"n\", \"group\": \"g\", \"text\": " + text + "}]}";
    };
    std::string deep;  // far deeper than a reader that recurses could follow
    // Each step opens a list and an object, so the value lies 200000 brackets deep. The closing
    // loop must run equally often to keep the JSON valid.
    for (int i = 0; i < 100000; ++i) deep += "[{\"a\": ";
    deep += "null";
    for (int i = 0; i < 100000; ++i) deep += "}]";
    struct Case {
        std::string label;
        std::string bytes;
        std::string text;  // of the one document
    };
    const std::vector<Case> cases = {
        {"every escape", head + entry(R"("\"\\\/\b\f\n\r\t\u0041\u00e9\u4e2d\u0000")"),
         std::string("\"\\/\b\f\n\r\tA\xC3\xA9\xE4\xB8\xAD") + '\0'},
        {"a surrogate pair", head + entry(R"("\ud83d\ude00")"), "\xF0\x9F\x98\x80"},
        {"a lone high surrogate", head + entry(R"("a\ud800b")"),
         "a\xEF\xBF\xBD"
         "b"},
        {"a high surrogate before another escape", head + entry(R"("\ud800\u0041")"),
         "\xEF\xBF\xBD"
         "A"},
        {"a lone low surrogate", head + entry(R"("\udc00")"), "\xEF\xBF\xBD"},
        {"two high surrogates", head + entry(R"("\ud800\ud800\udc00")"), "\xEF\xBF\xBD\xF0\x90\x80\x80"},
        {"white space of every kind",
         "\t\r\n {\n\t\"format\"\r\n:\t\"Mirelda Tessarow 2\" ,\"version\":1,\"reference\":[ ],"
         "\"documents\" : [ {\"name\":\"n\" , \"group\":\"g\",\"text\":\"t\"} ] }\r\n",
         "t"},
        {"version 1.0", "{\"format\": \"Mirelda Tessarow 2\", \"version\": 1.0, \"reference\": [], " + entry("\"t\""),
         "t"},
        {"version 10e-1",
         "{\"format\": \"Mirelda Tessarow 2\", \"version\": 10e-1, \"reference\": [], " + entry("\"t\""), "t"},
        {"version 0.1E+1",
         "{\"format\": \"Mirelda Tessarow 2\", \"version\": 0.1E+1, \"reference\": [], " + entry("\"t\""), "t"},
        {"members named twice count with the last value",
         "{\"format\": \"other\", \"version\": 2, \"format\": \"Mirelda Tessarow 2\", \"version\": 1, \"documents\": "
         "[{\"name\": \"n\", \"group\": \"g\", \"text\": 5, \"text\": \"last\"}], \"reference\": []}",
         "last"},
        {"a list named twice counts with the last one",
         head + "\"documents\": [{\"bad\": 1}], " + entry("\"second\"").substr(0, entry("\"second\"").size() - 1) + "}",
         "second"},
        {"other members of any depth",
         head + "\"notes\": " + deep + ", \"more\": {\"x\": [1, -2.5e+3, true, false, null, \"\\\"\"]}, " +
             entry("\"t\""),
         "t"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir.write("p.json", c.bytes).string();
        // Declared outside the lambda so that the opened corpora can still be compared after
        // error_message returns.
        Docs docs, refs;
        const std::string message = error_message([&] { std::tie(docs, refs) = open_project(path); });
        ASSERT_EQ(message, "") << c.label;
        EXPECT_EQ(fields(docs), (std::vector<Fields>{{"n", "g", c.text, ""}})) << c.label;
        EXPECT_TRUE(refs.empty()) << c.label;
    }
}

TEST(Project, NamesTheFaultOfMalformedJsonAndItsPlaceInTheFile) {
    const std::string head = "{\"format\": \"Mirelda Tessarow 2\", \"version\": 1, \"reference\": [], ";
    struct Case {
        std::string bytes;
        std::string problem;
        // Must not also occur earlier in the bytes, or the expected offset would point to the
        // wrong place.
        std::string at;  // the fault is where this first appears, or at the end when it is empty
    };
    // The place depends on the fault. An unclosed text is reported at its opening quote and a
    // malformed number at its first character, but a raw control character or a bad escape at
    // itself. In 01 the zero is a complete number, so the fault is the 1 that follows, where a
    // comma or brace should be.
    const std::vector<Case> cases = {
        {"", "a value was expected", ""},
        {"  \n", "a value was expected", ""},
        {head + "\"documents\": [{\"name\": \"a\tb\"}]}", "a control character stands unescaped in a text", "\tb"},
        {head + "\"documents\": [{\"name\": \"a\\xb\"}]}", "an unknown escape stands in a text", "\\xb"},
        {head + "\"documents\": [{\"name\": \"a\\u12\"}]}", "a \\u escape lacks its four hexadecimal digits", "\\u12"},
        {head + "\"documents\": [{\"name\": \"never closed}]}", "a text is not closed", "\"never"},
        {head + "\"documents\": [], \"x\": -}", "a number is malformed", "-}"},
        {head + "\"documents\": [], \"x\": 1.}", "a number is malformed", "1.}"},
        {head + "\"documents\": [], \"x\": 2e}", "a number is malformed", "2e}"},
        {head + "\"documents\": [], \"x\": 01}", "a comma or a closing brace was expected", "1}"},
        {head + "\"documents\": [], \"x\": [1, ]}", "a value was expected", "]}"},
        {head + "\"documents\": [], \"x\": [1 2]}", "a comma or a closing bracket was expected", "2]"},
        {head + "\"documents\": [], \"x\": tru}", "a value was expected", "tru}"},
        {head + "\"documents\": [], x: 1}", "a member name was expected", "x:"},
        {head + "\"documents\": [], \"x\" 1}", "a colon was expected after a member name", "1}"},
        {head + "\"documents\": [{\"name\": \"n\"", "the text ends before every bracket is closed", ""},
        {head + "\"documents\": []} {}", "more follows the end of the value", "{}"},
        {"\xEF\xBB\xBF"
         "{x}",
         "a member name was expected", "x}"},  // offsets count the mark
    };
    TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir.write("p.json", c.bytes).string();
        // Offsets count bytes from 0 and include a leading mark: in the last case x is at byte 4,
        // after three bytes of mark and the brace. Input that ends too soon is reported at its
        // size, so the empty file gives 0.
        const size_t at = c.at.empty() ? c.bytes.size() : c.bytes.find(c.at);
        EXPECT_EQ(error_message([&] { open_project(path); }),
                  path + " is not a corpus project: " + c.problem + " at byte " + std::to_string(at) + ".")
            << c.bytes.substr(0, 200);
    }
    const auto latin1 =
        dir.write("latin1.json", "\xEF\xBB\xBF" + head + "\"documents\": [{\"name\": \"caf\xE9\"}]}").string();
    EXPECT_EQ(error_message([&] { open_project(latin1); }),
              latin1 + " is not a corpus project: it is not UTF-8, since the byte 0xE9 at byte " +
                  std::to_string(3 + head.size() + 27) + " is not followed by a valid continuation byte.");
}

// A stop asked for at any of the questions that opening or saving asks ends it with Cancelled, and
// a stopped save leaves the previous file and nothing else.
TEST(Project, StopsAtEveryQuestionItAsks) {
    Docs docs;
    for (int i = 0; i < 12; ++i)
        docs.push_back(make_document("t" + std::to_string(i) + ".txt", "g", "short text " + std::to_string(i)));
    docs.push_back(make_document("long.txt", "g", std::string(9 << 20, 'x')));  // stops inside a long text too
    const Docs refs = {make_document("r.txt", "", "a reference")};
    TempDir dir;
    const auto whole = (dir.path() / "whole.tessarow").string();
    const auto path = (dir.path() / "p.tessarow").string();
    // Makes a callback that counts its calls in asked and answers true on call k alone. With k = 0
    // it never does, as the count is raised before the comparison, so such a run just counts the
    // questions. A stop that is noticed but not acted on would let the work finish and fail the
    // test. The counter belongs to the caller and is reset each time.
    const auto stop_at = [](int k, int& asked) {
        asked = 0;
        return [k, &asked] { return ++asked == k; };
    };
    int asked = 0;
    // Counts the questions of a complete save. The loop over k below relies on the same corpora
    // asking equally many again.
    save_project(whole, docs, refs, stop_at(0, asked));
    const int save_questions = asked;
    EXPECT_GE(save_questions, static_cast<int>(docs.size() + refs.size()));  // one for each document
    open_project(whole, stop_at(0, asked));
    const int open_questions = asked;
    EXPECT_GE(open_questions, 3);  // after reading, and every few megabytes of the long text
    for (int k = 1; k <= open_questions; ++k)
        EXPECT_THROW(open_project(whole, stop_at(k, asked)), Cancelled) << "question " << k;

    // A small project stands at the path first, so a stopped save that had already replaced it
    // would be noticed.
    save_project(path, {docs[0]}, {});
    const std::string previous = read_file(path);
    for (int k = 1; k <= save_questions; ++k) {
        EXPECT_THROW(save_project(path, docs, refs, stop_at(k, asked)), Cancelled) << "question " << k;
        // Compared as a plain condition, because EXPECT_EQ would print both contents on failure,
        // and a wrongly replaced file holds over nine megabytes.
        EXPECT_TRUE(read_file(path) == previous) << "question " << k;
    }
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // The complete project and the previous one. A temporary file left by any of the stopped saves
    // would raise the count.
    EXPECT_EQ(entries, 2u);
}

TEST(Project, TellsFilesThatBeginAsProjects) {
    const std::string saved = project_json({make_document("n", "g", "t")}, {});
    // Only the beginning is judged, so a cut-off file can pass: the brace, the name, the colon and
    // the quoted value make 31 bytes, and with 30 the closing quote is missing. One byte-order
    // mark and white space are allowed. The format must be the first member here, although
    // open_project accepts it in any position.
    const std::vector<std::pair<std::string, bool>> cases = {
        {saved, true},
        {saved.substr(0, 31), true},  // exactly the brace and the format member
        {"\xEF\xBB\xBF" + saved, true},
        {" \r\n{\n\t\"format\" :\t\"Mirelda Tessarow 2\",\n", true},
        {saved.substr(0, 30), false},
        {"{\"version\": 1, \"format\": \"Mirelda Tessarow 2\"}", false},
        {"{\"format\": \"Mirelda Tessarow 3\"}", false},
        {"{\"format\": \"mirelda tessarow 2\"}", false},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + saved, false},
        {"[{\"format\": \"Mirelda Tessarow 2\"}]", false},
        {"The format: Mirelda Tessarow 2", false},
        {"", false},
    };
    for (const auto& [head, expected] : cases) EXPECT_EQ(begins_like_project(head), expected) << head;
}

namespace {

// Reads lines of word, tag and lemma, separated by tabs, and makes a document whose text comes
// from that annotation. A line may lack its lemma, and an empty line is allowed.
DocPtr annotated(const std::string& name, const std::string& lines) {
    AnnotationChoice how;
    how.kind = AnnotationKind::vertical;
    return make_annotated_document(name, "g", read_annotated(lines, how, name), "/c/" + name);
}

}  // namespace

TEST(Project, AnnotatedTextsTravelInTheSecondVersionAndPlainOnesStayInTheFirst) {
    TempDir dir;
    // Covers an empty line between tokens, a word with empty tag and lemma, and a last line with
    // no lemma field at all.
    const Docs docs = {annotated("a.vrt", "The\tAT0\tthe\ncats\tNN2\tcat\n\n\xE4\xB8\xAD\t\t\n.\tPUN\n"),
                       make_document("p.txt", "g", "plain \"text\"", "/c/p.txt")};
    const Docs refs = {annotated("r.vrt", "x\tNN1\tx\n")};
    const std::string path = (dir.path() / "a.tessarow").string();
    save_project(path, docs, refs);
    const std::string json = read_file(path);
    // One annotated document is enough to raise the version to 2 for the whole file, even with a
    // plain one beside it.
    EXPECT_TRUE(json.starts_with("{\"format\": \"Mirelda Tessarow 2\", \"version\": 2, ")) << json;
    // The saved lines are made uniform with two tabs each, so the full stop that was read without
    // a lemma is written with an empty one. The empty line is kept.
    EXPECT_NE(json.find("\"source\": \"/c/a.vrt\", \"annotation\": \"The\\tAT0\\tthe\\ncats\\tNN2\\tcat\\n\\n"
                        "\xE4\xB8\xAD\\t\\t\\n.\\tPUN\\t\\n\"}"),
              std::string::npos)
        << json;
    const auto [read_docs, read_refs] = open_project(path);
    EXPECT_EQ(fields(read_docs), fields(docs));
    EXPECT_EQ(fields(read_refs), fields(refs));
    // Both pointers are needed from here on, so a missing annotation has to end the test before it
    // is dereferenced.
    ASSERT_TRUE(read_docs[0]->annotation && read_refs[0]->annotation);
    EXPECT_FALSE(read_docs[1]->annotation);
    // Five lines but four tokens, as the empty line is not a token.
    EXPECT_EQ(read_docs[0]->annotation->tokens.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(read_docs[0]->annotation->word(i), docs[0]->annotation->word(i));
        EXPECT_EQ(read_docs[0]->annotation->pos(i), docs[0]->annotation->pos(i));
        EXPECT_EQ(read_docs[0]->annotation->lemma(i), docs[0]->annotation->lemma(i));
    }
    // Saved again, the project is the same bytes.
    save_project(path, read_docs, read_refs);
    EXPECT_EQ(read_file(path), json);
    // A project of plain texts is exactly what the first version wrote.
    EXPECT_TRUE(project_json({docs[1]}, {}).starts_with("{\"format\": \"Mirelda Tessarow 2\", \"version\": 1, "));
}

// The annotation repeats the words of the text, so the two can disagree, and opening must refuse
// the file instead of choosing one. The words a and b cannot give the text "a c". A saved line
// also needs all three fields, though importing accepts a line without a lemma. In the last case
// the version stands after the entry, so the refusal must not depend on the order of members.
TEST(Project, AnAnnotationThatDoesNotFitItsTextOrVersionIsADamage) {
    TempDir dir;
    const std::string head = "{\"format\": \"Mirelda Tessarow 2\", \"version\": ";
    const std::string tail = ", \"reference\": []}";
    // Closes the project after the documents list, or after the version in the case that puts its
    // documents first.
    const struct {
        const char* label;
        std::string json;
        std::string fault;
    } cases[] = {
        {"another text",
         head +
             "2, \"documents\": [{\"name\": \"n\", \"group\": \"g\", \"text\": \"a c\", \"annotation\": "
             "\"a\\tX\\t\\nb\\tX\\t\\n\"}]" +
             tail,
         "the annotation of entry 1 of \"documents\" does not give its text"},
        {"a line of two fields",
         head +
             "2, \"documents\": [{\"name\": \"n\", \"group\": \"g\", \"text\": \"a\", "
             "\"annotation\": \"a\\tX\\n\"}]" +
             tail,
         "the annotation of entry 1 of \"documents\" is damaged (The annotation of a text is damaged: line 1 is not "
         "a word, a tag and a lemma.)"},
        {"not a text",
         head +
             "2, \"documents\": [{\"name\": \"n\", \"group\": \"g\", \"text\": \"a\", "
             "\"annotation\": 3}]" +
             tail,
         "\"annotation\" of entry 1 of \"documents\" is not a text"},
        {"in the first version",
         "{\"documents\": [{\"name\": \"n\", \"group\": \"g\", \"text\": \"a\", \"annotation\": \"a\\t\\t\\n\"}], "
         "\"format\": \"Mirelda Tessarow 2\", \"version\": 1" +
             tail,
         "entry 1 of \"documents\" holds an unknown member \"annotation\""},
    };
    for (const auto& c : cases) {
        const auto path = dir.write(std::string(c.label) + ".tessarow", c.json).string();
        EXPECT_EQ(error_message([&] { open_project(path); }),
                  "The corpus project " + path + " is damaged: " + c.fault + ".")
            << c.label;
    }
}
