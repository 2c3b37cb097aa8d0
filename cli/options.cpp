/*
 * Turns the arguments after the program name into one Options record, and holds the help text.
 * parse_options goes through the arguments once from left to right, looks each option name up in a
 * table of switches or a table of options with values, and runs the lambda stored there, which
 * writes straight into the record. The helpers before it check a value and convert it to the
 * engine's form. What is refused here is thrown as UsageError, so the caller never gets a
 * half-filled record. Rules that involve several options are checked after the last argument, so
 * those options may come in either order. File names and paths are only stored as text at this
 * stage.
 */
#include "options.h"

#include <charconv>
#include <functional>
#include <map>

#include "engine/records/errors.h"
#include "engine/records/setting_defaults.h"
#include "engine/text/words.h"

namespace cli {

namespace {

// Command-line names first, then the engine's own names, which are accepted as they are.
const std::map<std::string, std::string, std::less<>> ACTION_NAMES = {
    {"search", "Search"},
    {"list", "List"},
    {"collocation", "Collocation"},
    {"keyword", "Keyword"},
    {"levels", "Vocabulary Levels"},
    {"distribution", "Distribution"},
    {"Search", "Search"},
    {"List", "List"},
    {"Collocation", "Collocation"},
    {"Keyword", "Keyword"},
    {"Vocabulary Levels", "Vocabulary Levels"},
    {"Distribution", "Distribution"},
};

// Both limits are inclusive, and they are repeated in the message, so the user sees the range that
// was applied. The text must be a plain decimal number from its first character to its last: a
// leading minus is read, but a plus sign or a space is refused.
int64_t whole_number(const std::string& option, const std::string& value, int64_t low, int64_t high) {
    int64_t n = 0;
    const char* end = value.data() + value.size();
    // from_chars stops at the first character it can't use and reports no error if digits came
    // before it. For "5x" it sets n to 5 and leaves p at the "x", so only the comparison of p with
    // end catches the rest.
    auto [p, ec] = std::from_chars(value.data(), end, n);
    // The range test alone is not enough: after a failed or overflowing conversion n is still 0,
    // and 0 lies within some ranges, such as that of --left. The error code has to be tested too,
    // or "abc" would be taken as 0.
    if (value.empty() || ec != std::errc() || p != end || n < low || n > high)
        throw UsageError(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                         ", not '" + value + "'.");
    return n;
}

// A setting's value, in the range every front end gives it.
int64_t whole_number(const std::string& option, const std::string& value, const tess::WholeSetting& setting) {
    // The limits come from the engine's own setting, so a range changed there changes both the
    // test and the error message here, but not the ranges written out in usage_text.
    return whole_number(option, value, setting.low, setting.high);
}

// The engine decides which names exist, while the message spells them out by hand. A kind added to
// the engine is accepted here at once, but this message and the help text must be extended to
// mention it.
tess::AnnotationKind annotation_named(const std::string& value) {
    if (auto kind = tess::annotation_kind_named(value)) return *kind;
    throw UsageError("--annotation takes none, inline, vertical or conllu, not '" + value + "'.");
}

// Works as annotation_named does: an empty result from the engine's lookup becomes a usage error,
// so the default column applies only when the option is absent, never as a fallback for a misspelt
// name.
tess::TagColumn tag_column_of(const std::string& value) {
    if (auto column = tess::tag_column_named(value)) return *column;
    throw UsageError("--tag-column takes upos or xpos, not '" + value + "'.");
}

// Relies on the engine's check, which reports a bad separator by throwing. That tess::Error is
// turned into a UsageError, the type parse_options promises its callers, and an accepted value is
// returned unchanged.
std::string tag_separator_of(const std::string& value) {
    try {
        tess::check_tag_separator(value);
    } catch (const tess::Error&) {
        throw UsageError("--tag-separator takes one character that is not white space, not '" + value + "'.");
    }
    return value;
}

// The engine's mode for a --count-by value.
std::string mode_named(const std::string& value) {
    // The values on the right are the spellings that other code compares with: request_settings
    // tests for "POS" and "Word+POS", and streams_search_by_block for "Word". The match is exact,
    // so "Lemma" is refused here, although an action may be given by its engine name.
    const std::map<std::string, std::string, std::less<>> modes = {
        {"word", "Word"}, {"lemma", "Lemma"}, {"pos", "POS"}, {"word+pos", "Word+POS"}};
    if (auto it = modes.find(value); it != modes.end()) return it->second;
    throw UsageError("--count-by takes word, lemma, pos or word+pos, not '" + value + "'.");
}

// Only these exact lower-case words are accepted. The csv default stands in Options and applies
// when --format is absent; an empty value, as in "--format=", is an error.
Format format_named(const std::string& value) {
    if (value == "csv") return Format::csv;
    if (value == "tsv") return Format::tsv;
    if (value == "json") return Format::json;
    throw UsageError("--format takes csv, tsv or json, not '" + value + "'.");
}

}  // namespace

// Kept whole: one branch per option, so that every option of the command line is read in one place.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
Options parse_options(const std::vector<std::string>& args) {
    // The record must be declared before the two tables, because their lambdas hold references to
    // it and to s. For the same reason the tables are built anew in each call: made static, they
    // would go on writing to the record of the first call.
    Options o;
    auto& s = o.settings;
    using Setter = std::function<void(const std::string&)>;
    // Options that take a value.
    const std::map<std::string, Setter, std::less<>> valued = {
        {"--query", [&](const std::string& v) { s.query = v; }},
        {"--ngram", [&](const std::string& v) { s.n = whole_number("--ngram", v, tess::N_SETTING); }},
        {"--span", [&](const std::string& v) { s.span = whole_number("--span", v, tess::SPAN_SETTING); }},
        {"--left", [&](const std::string& v) { s.left = whole_number("--left", v, tess::LEFT_SETTING); }},
        {"--right", [&](const std::string& v) { s.right = whole_number("--right", v, tess::RIGHT_SETTING); }},
        {"--min-freq",
         [&](const std::string& v) { s.min_freq = whole_number("--min-freq", v, tess::MIN_FREQ_SETTING); }},
        {"--token-pattern", [&](const std::string& v) { o.token_pattern = v; }},
        {"--term", [&](const std::string& v) { s.term_tokens = tess::split_at_whitespace(v); }},
        {"--collocate", [&](const std::string& v) { s.collocate = v; }},
        {"--items", [&](const std::string& v) { o.item_files.push_back(v); }},
        {"--filter", [&](const std::string& v) { s.filter = v; }},
        {"--reference", [&](const std::string& v) { o.reference_paths.push_back(v); }},
        {"--levels", [&](const std::string& v) { o.level_files.push_back(v); }},
        {"--subcorpora", [&](const std::string& v) { o.subcorpora = v; }},
        // A dictionary serves segmentation only, so naming one asks for it.
        {"--segment-dictionary",
         [&](const std::string& v) {
             o.segment_dictionary = v;
             // The --segment switch sets this same field and no option clears it, so the two may
             // be given together and in either order.
             s.segment = true;
         }},
        {"--output", [&](const std::string& v) { o.output = v; }},
        {"--project", [&](const std::string& v) { o.project = v; }},
        {"--save-project", [&](const std::string& v) { o.save_project = v; }},
        {"--format", [&](const std::string& v) { o.format = format_named(v); }},
        {"--encoding", [&](const std::string& v) { o.encoding = v; }},
        {"--annotation", [&](const std::string& v) { o.annotation.kind = annotation_named(v); }},
        {"--tag-separator", [&](const std::string& v) { o.annotation.tag_separator = tag_separator_of(v); }},
        {"--tag-column", [&](const std::string& v) { o.annotation.tag_column = tag_column_of(v); }},
        {"--count-by", [&](const std::string& v) { s.mode = mode_named(v); }},
    };
    // Switches.
    const std::map<std::string, std::function<void()>, std::less<>> flags = {
        {"--regex", [&] { s.regex = true; }},
        {"--case", [&] { s.case_sensitive = true; }},
        {"--segment", [&] { s.segment = true; }},
        {"--extra-stats", [&] { s.extra_stats = true; }},
        {"--show-tags", [&] { s.show_tags = true; }},
        {"--coverage", [&] { s.profile_view = std::string(tess::PROFILE_COVERAGE); }},
        {"--tokens", [&] { s.token_query = true; }},
        {"--exclude-items", [&] { s.user_exclude = true; }},
        {"--exclude-filter", [&] { s.exclude = true; }},
        {"--help", [&] { o.help = true; }},
        {"--version", [&] { o.version = true; }},
    };

    // Set by a bare "--" and never cleared. From then on each argument is a path, even "--help" or
    // a second "--", which allows paths that begin with two dashes.
    bool options_ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only an argument that begins with two dashes is an option. One with a single dash, such
        // as "-x", is positional: it is looked up as the action if none has been given yet, and is
        // a path otherwise.
        if (options_ended || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            // The first positional argument is the action and the later ones are paths, with
            // options allowed before, between and after them. In "--case search a.txt --regex
            // b.txt" the action is search and the paths are a.txt and b.txt.
            if (o.action.empty() && !options_ended) {
                auto it = ACTION_NAMES.find(arg);
                if (it == ACTION_NAMES.end()) throw UsageError("unknown action '" + arg + "'.");
                // The engine's name is stored, not the word typed: "levels" becomes "Vocabulary
                // Levels". Later code compares against these names, as streams_list does with
                // "List".
                o.action = it->second;
            } else {
                o.paths.push_back(arg);
            }
            continue;
        }
        if (arg == "--") {
            // After "--" nothing can be read as an action any more, so a missing one is reported
            // at once. This also means that an action is always set once options_ended is true.
            if (o.action.empty()) throw UsageError("an action must come before '--'.");
            options_ended = true;
            continue;
        }
        // Both "--name value" and "--name=value".
        const auto eq = arg.find('=');
        // The split is at the first equals sign, so a value may contain more of them:
        // "--query=a=b" gives the name "--query" and the value "a=b". Without an equals sign eq is
        // npos, and substr returns the whole argument.
        const std::string name = arg.substr(0, eq);
        // Names must match in full; a shortened one ends as an unknown option. When an option is
        // repeated its lambda simply runs again, so a plain field keeps the last value, while
        // --items, --reference and --levels add to their lists.
        if (auto f = flags.find(name); f != flags.end()) {
            // Refused rather than ignored, since "--case=false" would otherwise turn the switch
            // on.
            if (eq != std::string::npos) throw UsageError(name + " takes no value.");
            f->second();
        } else if (auto v = valued.find(name); v != valued.end()) {
            if (eq != std::string::npos) {
                // Nothing after the equals sign gives an empty string, which still counts as a
                // value. It is up to the setter to accept it: --query stores it, while --span
                // throws.
                v->second(arg.substr(eq + 1));
            } else {
                if (i + 1 >= args.size()) throw UsageError(name + " needs a value.");
                // The next argument is taken as the value whatever it looks like, so "--query
                // --case" searches for the text "--case" and leaves the switch off. Moving i
                // forward keeps the loop from reading the value again as an option or a path; the
                // test before it keeps the index within args.
                v->second(args[++i]);
            }
        } else {
            throw UsageError("unknown option '" + name + "'.");
        }
    }
    // --help and --version excuse a missing action and nothing else: parsing doesn't stop at them,
    // so an unknown option beside --help is still an error. A missing PATH is not reported here.
    if (!o.help && !o.version && o.action.empty()) throw UsageError("no action given.");
    // This has to wait until the loop is over, as paths may stand before or after --project. What
    // counts is that the option was given, even with an empty value.
    if (o.project && !o.paths.empty()) throw UsageError("--project takes the place of PATH; give one or the other.");
    if (s.get_token_query() && s.get_regex())
        throw UsageError("--tokens and --regex read the query in two different ways; give one or the other.");
    return o;
}

// The ranges and defaults in this text are typed by hand, while parsing takes its limits from the
// engine's settings and its defaults from Options and the settings record. A change to an option,
// a limit or a default must be repeated here.
std::string usage_text() {
    // In a raw string quotes, backslashes and line breaks are printed as they stand, and the text
    // starts right after the opening parenthesis, so there is no blank first line. The string ends
    // at the first closing parenthesis directly followed by a double quote, so the help must not
    // contain that pair; in "free(dom)?" the question mark keeps the two apart.
    return R"(Usage: tessarow-cli ACTION [OPTIONS] PATH...
       tessarow-cli ACTION [OPTIONS] --project FILE

Runs one analysis over the texts in PATH (files, folders and .zip archives) and prints the
result table, header row first. The table's note goes to standard error.

Actions:
  search          concordance of --query (or of the items of --items: a batch search)
  list            N-gram frequency list
  collocation     collocation statistics around --query
  keyword         keywords against the --reference corpus
  levels          vocabulary level profile against the --levels lists
  distribution    positional distribution of the hits of --query
The names "Search", "List", "Collocation", "Keyword", "Vocabulary Levels" and "Distribution"
are accepted too.

Options:
  --query TEXT           search text; taken literally unless --regex
  --regex                treat --query as a regular expression
  --tokens               read --query, and each item of --items, as a token query: a
                         sequence of conditions on whole tokens, such as
                         '[lemma="make"] []{0,3} [pos="N.*"]' or '"the" [pos!="N.*"]':
                         word, lemma or pos, = or !=, a quoted regex, joined by & | ! ( );
                         repeats ? * + {m} {m,n} {m,} of at most 100 tokens; [] is any
                         token, "regex" alone is [word="regex"], and "within <s/>" at the
                         end keeps a match inside one sentence; not with --regex
  --case                 match case-sensitively (default: ignore case)
  --ngram N              N-gram length, 1 to 5 (default 1)
  --span N               context width of a concordance line in tokens, 1 to 100 (default 15)
  --left N               tokens left of a hit for collocates, 0 to 30 (default 5)
  --right N              tokens right of a hit for collocates, 0 to 30 (default 5)
  --token-pattern REGEX  token pattern for texts that are neither English nor Chinese
                         (default: follows the corpus, which takes the letters, marks,
                         digits and hyphens of every script); for example '[A-Za-z0-9-]+'
                         keeps only the English letters
  --segment              segment into words: cut the runs of Chinese, Japanese, Thai, Lao,
                         Khmer and Myanmar into dictionary words instead of taking each
                         run between spaces and punctuation as one token
  --segment-dictionary FILE
                         words that segmentation keeps whole, one per line (UTF-8): the
                         longest that begins at a place is taken before the library's
                         dictionary; implies --segment
  --extra-stats          add columns: dispersion (DP, DPnorm, Juilland D) to list; p,
                         Bonferroni p, %DIFF and BIC to keyword; logDice and Log Ratio to
                         collocation
  --min-freq N           leave out list and keyword rows of a frequency below N, and
                         collocates of a co-occurrence frequency below N, 0 to 1000000
                         (default 0: keep all); included user items always stay
  --coverage             levels: how much of each text (and of all of them) each level
                         covers, with cumulative shares, instead of one row per word
  --term "W1 W2"         match this exact token sequence instead of --query (still required)
  --collocate WORD       keep only concordance lines with WORD within --left/--right tokens
  --items FILE           user-defined items, one per line (repeatable)
  --exclude-items        remove the items from a list instead of keeping only them
  --filter REGEX         keep only the rows whose tab-joined cells match REGEX
  --exclude-filter       keep the rows that do not match --filter instead
  --reference PATH       reference corpus for keyword (repeatable)
  --levels FILE          vocabulary level list (repeatable)
  --subcorpora FILE      subcorpus mapping table: regroups the texts before the analysis
  --encoding NAME        encoding of the texts of PATH and --reference: Auto (default:
                         UTF-8, or UTF-16 by its byte-order mark, else Windows-1252,
                         with a line on standard error for each text that looks like
                         another encoding), UTF-8, GB18030, Big5, Shift_JIS, EUC-JP,
                         EUC-KR, Windows-1250 to Windows-1256, ISO-8859-1, -2, -5 to -9
                         and -15, KOI8-R, IBM850, UTF-16, or any other name the ICU
                         converters know
  --annotation FORMAT    how the texts of PATH and --reference are annotated: none (the
                         default: plain texts), inline (word_TAG tokens), vertical (one
                         token a line: word, tag, lemma, separated by tabs) or conllu;
                         folders and archives then yield .vrt and .conllu texts too
  --tag-separator C      the character between word and tag for --annotation inline
                         (default _); the last one in a token splits it
  --tag-column COLUMN    the CoNLL-U column that gives the tag: upos (default) or xpos
  --count-by WHAT        what list, keyword and collocation count: word (default), lemma
                         (the word where a token has none), pos (the tag; tokens without
                         one are left out) or word+pos (word_TAG); case applies to words
                         and lemmas, never to tags
  --show-tags            show the contexts and hits of search as word_TAG
  --output FILE          write the table as a CSV file (with byte-order mark) instead of
                         printing it; --format does not apply. Text cells that begin with
                         =, +, -, @, a tab or a carriage return get a leading apostrophe
                         there, so spreadsheet programs show them as text; the printed
                         CSV, TSV and JSON are never changed
  --project FILE         open a corpus project instead of PATHs; its reference corpus
                         serves keyword (--reference adds more); a search of it adds a
                         Category column with each line's category when a printed line
                         has one, and the filter reads that column too
  --save-project FILE    save the working and reference corpora (after --subcorpora) as a
                         corpus project before the analysis, with a --project's line
                         categories
  --format FORMAT        csv (default), tsv or json
  --help                 show this help
  --version              show the version

Exit status: 0 on success, 1 when the analysis fails, 2 for a usage error.

Examples:
  tessarow-cli search --query freedom resources/sample
  tessarow-cli search --regex --query "free(dom)?" --span 5 --format tsv texts/
  tessarow-cli search --items words.txt corpus.zip
  tessarow-cli search --annotation vertical --tokens --query '[lemma="make"] []{0,3} [pos="N.*"]' tagged/
  tessarow-cli list --encoding GB18030 chinese-texts/
  tessarow-cli list --annotation vertical --count-by lemma tagged-corpus/
  tessarow-cli list --segment-dictionary terms.txt thai-texts/
  tessarow-cli levels --levels A1.csv --levels A2.xlsx --output profile.csv essays/
  tessarow-cli levels --coverage --levels A1.csv --levels A2.csv --format tsv essays/
  tessarow-cli keyword --reference ref.zip --save-project work.json corpus.zip
  tessarow-cli keyword --project work.json --subcorpora groups.txt
)";
}

}  // namespace cli
