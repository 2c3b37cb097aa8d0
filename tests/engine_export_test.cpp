#include <gtest/gtest.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/files/export.h"
#include "engine/files/import.h"
#include "engine/records/errors.h"
#include "child_process.h"
#include "cli_run.h"
#include "error_message.h"
#include "test_support.h"

using namespace tess;
using testing_support::as_ordinary_user;
using testing_support::cli;
using testing_support::error_message;
using testing_support::in_child;
using testing_support::read_file;
using testing_support::TempDir;

namespace {

const std::string BOM = "\xEF\xBB\xBF";

std::vector<std::string> folder_entries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs in a child process: exports under a small file-size limit and exits 7 when the export failed
// with the system's reason.
[[noreturn]] void export_under_file_size_limit(const std::string& path, const std::vector<Row>& rows) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
        export_csv(path, {"Rank", "Term"}, rows);
    } catch (const Error& e) {
        std::_Exit(std::string(e.what()) == "Cannot write " + path + ": File too large." ? 7 : 8);
    }
    std::_Exit(9);
}

// The command line's search written to `path` by a process that may write no file beyond 64 KiB.
[[noreturn]] void search_under_file_size_limit(const std::string& path, const std::string& texts) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{65536, 65536};
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto failed = cli({"search", "--query", "free", "--span", "3", "--output", path, texts});
    std::_Exit(failed.status == 1 && failed.err == "Cannot write " + path + ": File too large.\n" ? 7 : 8);
}

}  // namespace

TEST(ExportCsv, WritesTheSpreadsheetForm) {
    TempDir dir;
    const auto path = (dir.path() / "table.csv").string();
    const std::vector<std::string> headers = {"Rank", "Term", "Per Million Frequency"};
    const std::vector<Row> rows = {
        {int64_t{1}, std::string("a,b"), 12.0},
        {int64_t{2}, std::string("say \"hi\""), 1e-05},
        {int64_t{-3}, std::string("two\nlines"), 0.5},
        {int64_t{1000}, std::string("cr\rhere"), 1234.5678},
        {int64_t{5}, std::string("  leading spaces"), std::string("")},
        {int64_t{6}, std::string("\xE8\xAF\xAD\xE6\x96\x99 \xF0\x9F\x98\x80"), std::string("'quote' ;semi")},
    };
    export_csv(path, headers, rows);
    EXPECT_EQ(read_file(path), BOM +
                                   "Rank,Term,Per Million Frequency\r\n"
                                   "1,\"a,b\",12.0\r\n"
                                   "2,\"say \"\"hi\"\"\",1e-05\r\n"
                                   "-3,\"two\nlines\",0.5\r\n"
                                   "1000,\"cr\rhere\",1234.5678\r\n"
                                   "5,  leading spaces,\r\n"
                                   "6,\xE8\xAF\xAD\xE6\x96\x99 \xF0\x9F\x98\x80,'quote' ;semi\r\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"table.csv"});
}

TEST(ExportCsv, RowsHeldElsewhereAreWrittenInTheGivenOrder) {
    TempDir dir;
    const auto path = (dir.path() / "shown.csv").string();
    const std::vector<Row> rows = {
        {int64_t{1}, std::string("a,b")}, {int64_t{2}, 0.25}, {int64_t{3}, std::string("c")}};
    export_csv_of(path, {"Rank", "Term"}, {&rows[2], &rows[0]});
    EXPECT_EQ(read_file(path), BOM + "Rank,Term\r\n3,c\r\n1,\"a,b\"\r\n");
    EXPECT_EQ(csv_text_of({"Rank", "Term"}, {&rows[1]}), csv_text({"Rank", "Term"}, {rows[1]}));
    EXPECT_THROW(export_csv_of(dir.path().string(), {"Rank"}, {}), Error);
}

TEST(ExportCsv, HeadersOnlyAndReplacingAnOlderFile) {
    TempDir dir;
    const auto path = dir.write("table.csv", std::string(10000, 'o')).string();
    export_csv(path, {"Rank", "Term"}, {});
    EXPECT_EQ(read_file(path), BOM + "Rank,Term\r\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"table.csv"});
}

// Exporting must never cost the user the file they already had: the table is written beside it and
// swapped in only when complete.
TEST(ExportCsv, FailedWriteLeavesThePreviousFileIntact) {
    TempDir dir;
    const std::string previous = "Rank,Term\r\n1,kept\r\n";
    const auto path = dir.write("table.csv", previous).string();
    std::vector<Row> rows;
    for (int64_t i = 0; i < 20000; ++i)
        rows.push_back({i, std::string("a longer term to fill the file ") + std::to_string(i)});

    // The disk refuses the write half-way: a file-size limit in a child process stands in for a full disk.
    EXPECT_EXIT(export_under_file_size_limit(path, rows), testing::ExitedWithCode(7), "");
    EXPECT_EQ(read_file(path), previous);
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"table.csv"});

    // The target is a folder: nothing is written and nothing is left behind.
    const auto folder = dir.path() / "folder.csv";
    std::filesystem::create_directory(folder);
    EXPECT_EQ(error_message([&] { export_csv(folder.string(), {"Rank"}, {}); }),
              "Cannot write " + folder.string() + ": Is a directory.");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"folder.csv", "table.csv"}));
}
TEST(ExportCsv, CommandLineOutputIsTheExport) {
    TempDir dir;
    const auto text = dir.write("texts/a.txt", "free, \"free\"\nand free").string();
    const auto out = dir.write("table.csv", "an older table").string();
    const auto printed = cli({"search", "--query", "free", "--span", "2", text});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const auto written = cli({"search", "--query", "free", "--span", "2", "--format", "tsv", "--output", out, text});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(written.err, printed.err);  // the note still goes to standard error
    EXPECT_EQ(read_file(out), BOM + printed.out);
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"table.csv", "texts"}));
}

// A search's file is written as its rows are found; it must be the export of the whole table, with
// formula-like contexts made safe, and a failure part-way must leave the previous file alone.
TEST(ExportCsv, CommandLineSearchFileIsWrittenPieceByPieceAsTheTablesExport) {
    TempDir dir;
    // Enough documents and lines for the rows to arrive in several pieces.
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "=sum(free) free+1, free@home \"free\"\nline " + std::to_string(i) + " free\n";
    for (int i = 0; i < 30; ++i) dir.write("texts/t" + std::to_string(100 + i) + ".txt", text);
    const std::string texts = (dir.path() / "texts").string();

    AnalysisSettings cfg;
    cfg.query = "free";
    cfg.span = 3;
    const ResultTable table = analyze("Search", import_paths({texts}).documents, {}, cfg);
    ASSERT_EQ(table.rows.size(), 30u * 400u * 5u);
    const auto out = dir.write("table.csv", "an older table").string();
    const auto written = cli({"search", "--query", "free", "--span", "3", "--output", out, texts});
    ASSERT_EQ(written.status, 0) << written.err;
    const std::string expected = BOM + csv_text(table.headers, table.rows, CsvCells::SpreadsheetSafe);
    EXPECT_EQ(read_file(out), expected);
    EXPECT_NE(expected.find(",free,\"'@home "), std::string::npos);  // the safe form is what was compared

    // The disk refuses the file half-way: the run fails with the reason, the older file stays and
    // nothing is left beside it.
    const std::string previous = "the previous table";
    dir.write("table.csv", previous);
    EXPECT_EXIT(search_under_file_size_limit(out, texts), testing::ExitedWithCode(7), "");
    EXPECT_EQ(read_file(out), previous);
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"table.csv", "texts"}));
}

// Whatever the user keeps beside the target, also under the target's name plus ".tmp", is never
// touched, written through or removed.
TEST(ExportCsv, NeighbourFilesAreKept) {
    struct Case {
        const char* label;
        void (*occupy)(const std::filesystem::path& other, const std::filesystem::path& neighbour);
    };
    const Case cases[] = {
        {"a link to another file",
         [](const auto& other, const auto& neighbour) { std::filesystem::create_symlink(other, neighbour); }},
        {"a second name of another file",
         [](const auto& other, const auto& neighbour) { std::filesystem::create_hard_link(other, neighbour); }},
        {"a file of the user's",
         [](const auto&, const auto& neighbour) { std::ofstream(neighbour) << "half a table"; }},
        {"a folder", [](const auto&, const auto& neighbour) { std::filesystem::create_directory(neighbour); }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto other = dir.write("notes.txt", "the user's own notes");
        const auto path = (dir.path() / "table.csv").string();
        c.occupy(other, path + ".tmp");
        const auto kind = std::filesystem::symlink_status(path + ".tmp").type();
        const std::string before = std::filesystem::is_regular_file(path + ".tmp") ? read_file(path + ".tmp") : "";
        export_csv(path, {"Rank", "Term"}, {{int64_t{1}, std::string("a")}});
        EXPECT_EQ(read_file(other), "the user's own notes") << c.label;
        EXPECT_EQ(std::filesystem::symlink_status(path + ".tmp").type(), kind) << c.label;
        if (!before.empty()) {
            EXPECT_EQ(read_file(path + ".tmp"), before) << c.label;
        }
        EXPECT_EQ(read_file(path), BOM + "Rank,Term\r\n1,a\r\n") << c.label;
        EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"notes.txt", "table.csv", "table.csv.tmp"}))
            << c.label;
    }
}

// A link the user made stays a link; the file it points to receives the table.
TEST(ExportCsv, WritesTheFileALinkPointsTo) {
    struct Case {
        const char* label;
        std::string link;     // relative to the folder
        std::string target;   // what the link holds; "@" stands for the folder
        std::string written;  // the file that must receive the table, relative to the folder
    };
    const Case cases[] = {
        {"relative link", "table.csv", "data/real.csv", "data/real.csv"},
        {"absolute link", "table.csv", "@/data/real.csv", "data/real.csv"},
        {"link in another folder", "links/table.csv", "../data/real.csv", "data/real.csv"},
        {"link to a link", "table.csv", "hop.csv", "data/real.csv"},
        {"link to a file not there yet", "table.csv", "data/new.csv", "data/new.csv"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("data/real.csv", "older table");
        std::filesystem::create_directories((dir.path() / c.link).parent_path());
        std::filesystem::create_symlink("data/real.csv", dir.path() / "hop.csv");
        std::string target = c.target;
        if (target.starts_with("@")) target.replace(0, 1, dir.path().string());
        std::filesystem::create_symlink(target, dir.path() / c.link);

        export_csv((dir.path() / c.link).string(), {"Rank"}, {{int64_t{1}}});
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / c.link)) << c.label;
        EXPECT_EQ(std::filesystem::read_symlink(dir.path() / c.link).string(), target) << c.label;
        EXPECT_EQ(read_file(dir.path() / c.written), BOM + "Rank\r\n1\r\n") << c.label;
        EXPECT_EQ(folder_entries(dir.path() / "data").size(), c.written == "data/new.csv" ? 2u : 1u) << c.label;
    }
}

TEST(ExportCsv, KeepsThePreviousFilesPermissions) {
    for (const auto mode : {0600, 0640, 0664, 0444}) {
        TempDir dir;
        const auto path = dir.write("table.csv", "older").string();
        ::chmod(path.c_str(), static_cast<mode_t>(mode));
        export_csv(path, {"Rank"}, {});
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(mode)) << std::oct << mode;
        EXPECT_EQ(read_file(path), BOM + "Rank\r\n");
    }
    // A new file gets the mode any new file gets under the process's umask.
    TempDir dir;
    const mode_t mask = ::umask(027);
    export_csv((dir.path() / "new.csv").string(), {"Rank"}, {});
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() / "new.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(0640));
}

// A writable file in a folder the user may not write to, a named pipe and standard output are
// written in place, since nothing can be created beside them; a failing swap keeps the old file.
TEST(ExportCsv, WhereNothingCanBeCreatedBesideTheTargetItIsWrittenInPlace) {
    TempDir dir;
    const auto shared = dir.write("readonly/shared.csv", "older");
    ::chmod(shared.c_str(), 0666);
    ::chmod(shared.parent_path().c_str(), 0555);
    const auto path = shared.string();
    EXPECT_EQ(as_ordinary_user([&] {
                  try {
                      export_csv(path, {"Rank", "Term"}, {{int64_t{1}, std::string("x")}});
                      return 0;
                  } catch (const Error& e) {
                      std::fprintf(stderr, "%s\n", e.what());
                      return 1;
                  }
              }),
              0);
    EXPECT_EQ(read_file(path), BOM + "Rank,Term\r\n1,x\r\n");
    EXPECT_EQ(folder_entries(shared.parent_path()), std::vector<std::string>{"shared.csv"});

    // Standard output, here a file the child's output goes to.
    const auto out = dir.write("stdout.txt", "");
    ::chmod(out.c_str(), 0666);
    EXPECT_EQ(as_ordinary_user([&] {
                  const int fd = ::open(out.c_str(), O_WRONLY);
                  if (fd < 0 || ::dup2(fd, 1) < 0) return 2;
                  try {
                      export_csv("/dev/stdout", {"Rank"}, {{int64_t{7}}});
                      return 0;
                  } catch (const Error& e) {
                      std::fprintf(stderr, "%s\n", e.what());
                      return 1;
                  }
              }),
              0);
    EXPECT_EQ(read_file(out), BOM + "Rank\r\n7\r\n");

    // Standard output that is a pipe, as in "tessarow-cli ... --output /dev/stdout | cat" (the
    // pipe is the user's own, so the child stays the same user).
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string piped;
    std::thread drain([&] {
        char buffer[256];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) piped.append(buffer, static_cast<size_t>(n));
    });
    EXPECT_EQ(in_child(
                  [&] {
                      if (::dup2(ends[1], 1) < 0) return 2;
                      try {
                          export_csv("/dev/stdout", {"Rank"}, {{int64_t{9}}});
                          return 0;
                      } catch (const Error& e) {
                          std::fprintf(stderr, "%s\n", e.what());
                          return 1;
                      }
                  },
                  false),
              0);
    ::close(ends[1]);
    drain.join();
    ::close(ends[0]);
    EXPECT_EQ(piped, BOM + "Rank\r\n9\r\n");

    // A named pipe: its reader receives the table.
    const auto fifo = dir.path() / "pipe.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    std::string received;
    std::thread reader([&] { received = read_file(fifo); });
    export_csv(fifo.string(), {"Rank"}, {{int64_t{3}}});
    reader.join();
    EXPECT_EQ(received, BOM + "Rank\r\n3\r\n");
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
}

TEST(ExportCsv, AFailingSwapLeavesThePreviousFile) {
    if (::getuid() != 0) GTEST_SKIP() << "needs another user's file in a shared folder, which only root can set up";
    // In a shared folder with the sticky bit, a user may create files but not replace another's.
    TempDir dir;
    const auto shared = dir.path() / "shared";
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const auto path = dir.write("shared/table.csv", "previous").string();
    ::chmod(path.c_str(), 0666);
    std::string message;
    EXPECT_EQ(as_ordinary_user([&] {
                  const std::string m = error_message([&] { export_csv(path, {"Rank"}, {}); });
                  return m == "Cannot write " + path + ": Operation not permitted." ? 0 : 1;
              }),
              0);
    EXPECT_EQ(read_file(path), "previous");
    EXPECT_EQ(folder_entries(shared), std::vector<std::string>{"table.csv"});
}

// Texts from the corpus could run as formulas when the exported file is opened in a spreadsheet
// program; the export writes them as texts, while the command line's own output stays as it is.
TEST(ExportCsv, FormulaLikeTextsAreWrittenAsTexts) {
    const std::vector<Row> rows = {
        {int64_t{1}, std::string("=1+1"), std::string("x=1+1"), -3.5},
        {int64_t{-2}, std::string("+cmd"), std::string("-minus"), std::string("@SUM(A1)")},
        {int64_t{3}, std::string("\tafter a tab"), std::string("\rreturn"), std::string(" =spaced")},
        {int64_t{4}, std::string("=HYPERLINK(\"http://x\",\"a\")"), std::string(""), std::string("'quoted")},
    };
    EXPECT_EQ(csv_text({"Rank", "A", "B", "C"}, rows, CsvCells::SpreadsheetSafe),
              "Rank,A,B,C\r\n"
              "1,'=1+1,x=1+1,-3.5\r\n"
              "-2,'+cmd,'-minus,'@SUM(A1)\r\n"
              "3,'\tafter a tab,\"'\rreturn\", =spaced\r\n"
              "4,\"'=HYPERLINK(\"\"http://x\"\",\"\"a\"\")\",,'quoted\r\n");
    EXPECT_EQ(csv_text({"Rank", "A", "B", "C"}, rows),
              "Rank,A,B,C\r\n"
              "1,=1+1,x=1+1,-3.5\r\n"
              "-2,+cmd,-minus,@SUM(A1)\r\n"
              "3,\tafter a tab,\"\rreturn\", =spaced\r\n"
              "4,\"=HYPERLINK(\"\"http://x\"\",\"\"a\"\")\",,'quoted\r\n");

    // Headers name subcorpora, which come from the user's folders and mapping tables.
    const std::vector<std::string> headers = {"Rank", "=2*3+cmd|'x'!A0", "-x", "plain"};
    EXPECT_EQ(csv_text(headers, {}, CsvCells::SpreadsheetSafe), "Rank,'=2*3+cmd|'x'!A0,'-x,plain\r\n");
    EXPECT_EQ(csv_text(headers, {}), "Rank,=2*3+cmd|'x'!A0,-x,plain\r\n");

    // Through the command line: a file name and a context that begin like formulas.
    TempDir dir;
    const auto text = dir.write("texts/=cmd.txt", "-1 risk @home risk").string();
    const auto out = (dir.path() / "table.csv").string();
    const auto printed = cli({"search", "--query", "risk", "--span", "1", text});
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out,
              "Rank,Left Context,Search Term,Right Context,Subcorpus,File\r\n"
              "1,-1 ,risk, @home,texts,=cmd.txt\r\n"
              "2,home ,risk,,texts,=cmd.txt\r\n");
    const auto written = cli({"search", "--query", "risk", "--span", "1", "--output", out, text});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(read_file(out), BOM +
                                  "Rank,Left Context,Search Term,Right Context,Subcorpus,File\r\n"
                                  "1,'-1 ,risk, @home,texts,'=cmd.txt\r\n"
                                  "2,home ,risk,,texts,'=cmd.txt\r\n");

    // A folder whose name reads as a formula becomes a list's subcorpus column, in the header row.
    const auto folder = dir.write("=2*3+cmd|'x'!A0/a.txt", "risk").parent_path().string();
    const auto list = cli({"list", "--output", out, folder});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(read_file(out), BOM +
                                  "Rank,Term,Frequency,Per Million Frequency,Files,'=2*3+cmd|'x'!A0\r\n"
                                  "1,risk,1,1000000.0,1,1\r\n");
}
