// A streamed search holds its texts and a fixed buffer, whatever the size of its output: run under
// an address-space limit of twice the text plus what the program needs to start, the command line
// still writes every line of one long text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/analysis/concordance.h"
#include "engine/analysis/concordance_lines.h"
#include "engine/text/expression.h"
#include "analysis_fixtures.h"
#include "cli_run.h"
#include "test_support.h"

using testing_support::cli;
using testing_support::Limits;
using testing_support::TempDir;

namespace {

constexpr size_t MB = size_t{1} << 20;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

std::string repeated(const std::string& piece, size_t bytes, const std::string& joint) {
    std::string out;
    while (out.size() < bytes) out += piece + joint;
    return out;
}

// The least address space, to 4 MB, in which the command line searches a tiny text: its code,
// libraries and thread stacks.
size_t starting_need(const std::string& tiny) {
    size_t low = 16 * MB, high = 1024 * MB;
    while (high - low > 4 * MB) {
        const size_t mid = (low + high) / 2;
        if (cli({"search", "--query", "the", tiny}, "/dev/null", Limits{mid, 2}).status == 0)
            high = mid;
        else
            low = mid;
    }
    return high;
}

size_t line_feeds(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string piece(MB, '\0');
    size_t count = 0;
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
        count += static_cast<size_t>(std::count(piece.begin(), piece.begin() + in.gcount(), '\n'));
    return count;
}

}  // namespace

TEST(CliMemory, OneLongTextIsStreamedWithinTwiceItsSize) {
    if (SANITIZED) GTEST_SKIP() << "A sanitizer reserves more address space than any limit here allows";
    const auto state_union = testing_support::corpus("state_union.zip");
    if (state_union.empty()) GTEST_SKIP() << "shared corpus state_union.zip is not present";
    std::string english;
    for (const char* member : {"state_union/1945-Truman.txt", "state_union/2006-GWBush.txt"})
        english += testing_support::zip_member_text(state_union.string(), member);
    std::string chinese = testing_support::udhr_text("cmn_hans.txt") + testing_support::udhr_text("cmn_hant.txt");
    std::erase(chinese, '\r');
    std::replace(chinese.begin(), chinese.end(), '\n', ' ');
    ASSERT_FALSE(english.empty() || chinese.empty());

    TempDir dir;
    const std::string tiny = dir.write("tiny.txt", "the tiny text").string();
    const size_t start = starting_need(tiny);
    struct Case {
        const char* label;
        std::string name;
        std::string text;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        // Before lines were written a piece at a time, these took 28 and 27 times their text.
        {"English, 20 MB, span 100",
         "en.txt",
         repeated(english, 20 * MB, "\n"),
         {"search", "--span", "100", "--query", "the"}},
        {"Chinese in one line, 16 MB, span 100",
         "zh.txt",
         repeated(chinese, 16 * MB, " "),
         {"search", "--span", "100", "--query", "\xE4\xBA\xBA"}},  // 人
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write(c.name, c.text).string();
        // Twice the text, as the bound allows, and a fixed buffer of 32 MB for the pieces of output.
        const Limits limits{start + 2 * c.text.size() + 32 * MB, 2};
        auto args = c.args;
        args.push_back(path);
        args.insert(args.end(), {"--format", "tsv"});
        const auto run = cli(args, (dir.path() / "lines.tsv").string(), limits);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, tess::concordance_frame().note + "\n");
        // Every line arrived: one for each hit, after the header.
        tess::AnalysisSettings cfg;
        cfg.query = c.args[4];
        const size_t hits = tess::iter_spans(*tess::query(cfg), c.text).size();
        EXPECT_EQ(line_feeds(dir.path() / "lines.tsv"), hits + 1);
        EXPECT_GT(std::filesystem::file_size(dir.path() / "lines.tsv"), 4 * c.text.size())
            << "the output is several times the text";
        std::filesystem::remove(dir.path() / "lines.tsv");
    }
}
