#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// What one invocation of tessarow-bench measures.
struct Options {
    std::string op;  // import, list, search, count, collocation, keyword, levels, memory, threads
    // list: cold, warm (identical request), regroup (labels changed), extra-paired (a cold list
    // without and one with the extra statistics, by turns)
    std::string list_mode = "cold";
    int repeat = 5;
    int64_t n = 1;
    std::string query;
    bool regex = false;
    bool interpreted = false;  // expressions matched without the JIT, to compare both ways
    bool extra_stats = false;  // the extra statistics columns of list, keyword and collocation
    std::vector<std::string> references;
    std::vector<std::string> levels;
    std::vector<std::string> paths;
};

// Parses the command line; throws std::invalid_argument with a one-line reason.
Options parse_options(int argc, char** argv);
extern const char* USAGE;

}  // namespace bench
