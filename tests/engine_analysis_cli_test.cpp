// The command-line actions list, collocation, keyword and distribution print exactly the engine's
// tables over a real corpus.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "engine/analyze.h"
#include "engine/format.h"
#include "engine/import.h"
#include "test_support.h"

extern char** environ;

namespace {

struct Output {
    int status = -1;
    std::string out, err;
};

// Runs the built tessarow-cli with `args` as its argument vector, without a shell.
Output run_cli(std::vector<std::string> args) {
    testing_support::TempDir dir;
    const std::string out_path = (dir.path() / "out").string(), err_path = (dir.path() / "err").string();
    args.insert(args.begin(), TESSAROW_CLI);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Output o;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) o.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&files);
    o.out = testing_support::read_file(out_path);
    o.err = testing_support::read_file(err_path);
    return o;
}

// The table in the export's CSV form: minimal quoting, CRLF record ends.
std::string csv(const tess::ResultTable& t) {
    auto field = [](std::string s) {
        if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
        std::string q = "\"";
        for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    std::string out;
    auto record = [&](const std::vector<std::string>& cells) {
        for (size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + field(cells[i]);
        out += "\r\n";
    };
    record(t.headers);
    for (const auto& row : t.rows) {
        std::vector<std::string> cells;
        for (const auto& c : row) cells.push_back(tess::cell_text(c));
        record(cells);
    }
    return out;
}

}  // namespace

TEST(AnalysisCli, ActionsPrintTheEngineTables) {
    REQUIRE_CORPUS(inaugural, "inaugural.zip");
    REQUIRE_CORPUS(state_union, "state_union.zip");
    const tess::Docs docs = tess::import_paths({inaugural.string()}).documents;
    const tess::Docs refs = tess::import_paths({state_union.string()}).documents;
    ASSERT_FALSE(docs.empty());
    // The settings the window sends while the token pattern follows the corpus.
    tess::AnalysisSettings cfg;
    cfg.query = "freedom";
    cfg.regex = false;
    cfg.token_pattern = tess::default_token_pattern(docs);
    cfg.auto_pattern = true;
    struct Case {
        std::vector<std::string> args;
        const char* action;
        int64_t n;
    };
    const Case cases[] = {
        {{"list", "--ngram", "2"}, "List", 2},
        {{"collocation", "--query", "freedom"}, "Collocation", 1},
        {{"keyword", "--reference", state_union.string()}, "Keyword", 1},
        {{"distribution", "--query", "freedom"}, "Distribution", 1},
    };
    for (const auto& c : cases) {
        tess::AnalysisSettings one = cfg;
        one.n = c.n;
        const tess::ResultTable expected = tess::analyze(c.action, docs, refs, one);
        ASSERT_FALSE(expected.rows.empty()) << c.action;
        std::vector<std::string> args = c.args;
        args.push_back(inaugural.string());
        Output o = run_cli(args);
        EXPECT_EQ(o.status, 0) << c.action << ": " << o.err;
        EXPECT_EQ(o.out, csv(expected)) << c.action;
        EXPECT_EQ(o.err, expected.note + "\n") << c.action;
    }
}

TEST(AnalysisCli, FailuresExitWithTheEngineSentence) {
    REQUIRE_CORPUS(inaugural, "inaugural.zip");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"keyword", inaugural.string()}, "Both working and reference corpora must contain tokens.\n"},
        {{"collocation", inaugural.string()}, "Enter a search query.\n"},
        {{"distribution", inaugural.string()}, "Enter a search query.\n"},
    };
    for (const auto& c : cases) {
        Output o = run_cli(c.args);
        EXPECT_EQ(o.status, 1) << c.message;
        EXPECT_EQ(o.err, c.message);
        EXPECT_TRUE(o.out.empty());
    }
}
