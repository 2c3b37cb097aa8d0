#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files/export.h"
#include "engine/records/errors.h"
#include "cli_run.h"
#include "test_support.h"

using namespace tess;
using testing_support::cli;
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
    const std::vector<Row> rows = {{int64_t{1}, std::string("a,b")}, {int64_t{2}, 0.25}, {int64_t{3}, std::string("c")}};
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
    for (int64_t i = 0; i < 20000; ++i) rows.push_back({i, std::string("a longer term to fill the file ") + std::to_string(i)});

    // The disk refuses the write half-way: a file-size limit in a child process stands in for a full disk.
    EXPECT_EXIT(export_under_file_size_limit(path, rows), testing::ExitedWithCode(7), "");
    EXPECT_EQ(read_file(path), previous);
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"table.csv"});

    // The temporary name is taken by a folder: creation fails, the previous file stays.
    std::filesystem::create_directory(path + ".tmp");
    EXPECT_THROW(export_csv(path, {"Rank"}, {}), Error);
    EXPECT_EQ(read_file(path), previous);

    // The target is a folder: the final swap fails and no temporary file is left behind.
    std::filesystem::remove(path + ".tmp");
    const auto folder = dir.path() / "folder.csv";
    std::filesystem::create_directory(folder);
    EXPECT_THROW(export_csv(folder.string(), {"Rank"}, {}), Error);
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

// A name left over or planted at the temporary name must never lead the export into another file.
TEST(ExportCsv, WhatHoldsTheTemporaryNameIsReplacedNotWrittenThrough) {
    struct Case {
        const char* label;
        void (*occupy)(const std::filesystem::path& other, const std::filesystem::path& temporary);
    };
    const Case cases[] = {
        {"a link to another file",
         [](const auto& other, const auto& temporary) { std::filesystem::create_symlink(other, temporary); }},
        {"a second name of another file",
         [](const auto& other, const auto& temporary) { std::filesystem::create_hard_link(other, temporary); }},
        {"a stale temporary file",
         [](const auto&, const auto& temporary) { std::ofstream(temporary) << "half a table"; }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto other = dir.write("notes.txt", "the user's own notes");
        const auto path = (dir.path() / "table.csv").string();
        c.occupy(other, path + ".tmp");
        export_csv(path, {"Rank", "Term"}, {{int64_t{1}, std::string("a")}});
        EXPECT_EQ(read_file(other), "the user's own notes") << c.label;
        EXPECT_FALSE(std::filesystem::is_symlink(path)) << c.label;
        EXPECT_EQ(read_file(path), BOM + "Rank,Term\r\n1,a\r\n") << c.label;
        EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"notes.txt", "table.csv"})) << c.label;
    }
}
