/*
 * Turns the command line into an Options in one pass from left to right. The first argument is
 * taken as the operation without checking its name, which run_operation later looks up in its
 * table. After it, options and corpus paths may mix in any order, and the first bad argument ends
 * parsing with an exception.
 */
#include "options.h"

#include <stdexcept>

namespace bench {

const char* USAGE =
    "usage: tessarow-bench OP [--repeat K] [--mode cold|warm|regroup|extra-paired] [--n N] [--query TEXT]\n"
    "                      [--regex] [--interpreted] [--extra-stats]\n"
    "                      [--reference PATH]... [--levels FILE]... PATH...\n"
    "OP: import, list, search, search-uncached, count, collocation, keyword, levels, memory, threads\n";

static int64_t integer(const std::string& name, const std::string& text, int64_t lo, int64_t hi) {
    size_t used = 0;
    int64_t v = 0;
    try {
        v = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoll stops at the first character it cannot use, so "12x" gives 12 with used at 2 of 3 and
    // is refused. Empty text passes the length test with v at 0 and is refused only because both
    // callers set lo to 1.
    if (used != text.size() || v < lo || v > hi)
        throw std::invalid_argument(name + " needs an integer from " + std::to_string(lo) + " to " +
                                    std::to_string(hi) + ".");
    return v;
}

Options parse_options(int argc, char** argv) {
    if (argc < 2) throw std::invalid_argument("Name an operation to measure.");
    Options o;
    o.op = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value.");
            // Advancing the loop's own index keeps the value from being read again as an option or
            // path.
            return argv[++i];
        };
        if (a == "--repeat")
            o.repeat = static_cast<int>(integer(a, value(), 1, 1000));
        else if (a == "--mode")
            o.list_mode = value();
        else if (a == "--n")
            o.n = integer(a, value(), 1, 5);
        else if (a == "--query")
            o.query = value();
        else if (a == "--regex")
            o.regex = true;
        else if (a == "--interpreted")
            o.interpreted = true;
        else if (a == "--extra-stats")
            o.extra_stats = true;
        else if (a == "--reference")
            o.references.push_back(value());
        else if (a == "--levels")
            o.levels.push_back(value());
        else if (a.starts_with("--"))
            throw std::invalid_argument("Unknown option " + a + ".");
        else
            o.paths.push_back(a);
    }
    if (o.paths.empty() && o.op != "threads") throw std::invalid_argument("Name at least one corpus path.");
    return o;
}

}  // namespace bench
