// The command-line actions list, collocation, keyword and distribution print exactly the engine's
// tables over a real corpus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/files/export.h"
#include "engine/files/import.h"
#include "cli_run.h"
#include "test_support.h"

// The expected text is computed here with analyze and csv_text rather than stored, so the test
// pins how options become settings and how a table is printed, not the figures themselves.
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
    // Each case states one request twice: args for the program, action and n for the engine. The
    // two must agree, so --ngram 2 goes with n = 2.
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
        // Two empty tables would compare equal and prove little.
        ASSERT_FALSE(expected.rows.empty()) << c.action;
        std::vector<std::string> args = c.args;
        args.push_back(inaugural.string());
        testing_support::Run o = testing_support::cli(args);
        EXPECT_EQ(o.status, 0) << c.action << ": " << o.err;
        EXPECT_EQ(o.out, tess::csv_text(expected.headers, expected.rows)) << c.action;
        // The note goes to standard error, which leaves standard output as plain CSV.
        EXPECT_EQ(o.err, expected.note + "\n") << c.action;
    }
}

TEST(AnalysisCli, FailuresExitWithTheEngineSentence) {
    REQUIRE_CORPUS(inaugural, "inaugural.zip");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The messages end in a line feed because standard error is compared whole. The keyword case
    // leaves out --reference, the other two --query.
    const Case cases[] = {
        {{"keyword", inaugural.string()}, "Both working and reference corpora must contain tokens.\n"},
        {{"collocation", inaugural.string()}, "Enter a search query.\n"},
        {{"distribution", inaugural.string()}, "Enter a search query.\n"},
    };
    for (const auto& c : cases) {
        testing_support::Run o = testing_support::cli(c.args);
        // cli reports 127 when the program cannot be started and -1 when it does not exit
        // normally, so 1 shows the program ran and refused.
        EXPECT_EQ(o.status, 1) << c.message;
        EXPECT_EQ(o.err, c.message);
        EXPECT_TRUE(o.out.empty());
    }
}
