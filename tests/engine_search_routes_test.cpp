// One expectation, every road: each concordance case runs through every way into a search (the
// table, the table of line places, the streamed rows, the batch search where it means the same,
// with and without a token cache, on one thread and several) and must give the lines the plain
// table gives on one thread. A failure names the case and the route.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/analysis/search_lines.h"
#include "engine/files/import.h"
#include "engine/records/format.h"
#include "engine/records/parallel.h"
#include "engine/text/annotation_formats.h"
#include "engine/text/casefold.h"
#include "engine/text/han.h"
#include "analysis_fixtures.h"
#include "test_support.h"

using namespace tess;
using testing_support::append_serialized;

namespace {

// Holds a thread count for the length of a scope. The destructor also runs when a fatal assertion
// returns early from a test, so the count cannot leak into the next one.
class Threads {
public:
    explicit Threads(int count) { set_thread_count(count); }
    ~Threads() { set_thread_count(0); }
};

// What a user sees of a concordance, whichever form its lines take.
struct Lines {
    std::vector<std::string> headers;
    std::string note;
    std::vector<std::string> rows;      // each row serialized
    // Left empty by streamed_lines, whose writes carry rows only. Code that reads contexts[i]
    // needs one entry per row, so such lines go through expect_same without contexts and do not go
    // through as_batch.
    std::vector<std::string> contexts;  // the place of each row's hit, by its rank
};

// Turns a place into text that compares and prints simply: document 2, start 10, end 13 becomes
// "2:10-13", and a hit without a place becomes "none".
std::string context_text(const std::optional<ContextRef>& c) {
    return c ? std::to_string(c->doc) + ":" + std::to_string(c->start) + "-" + std::to_string(c->end) : "none";
}

// Reads a table through row_count, row_at and context_of, so that a table of finished rows and one
// that holds only places end up in the same form and can be compared directly.
Lines lines_of(const ResultTable& table) {
    Lines out{table.headers, table.note, {}, {}};
    Row scratch;
    for (size_t i = 0; i < row_count(table); ++i) {
        // The row is serialized and its rank read before the next round hands the same scratch
        // over again; do not keep this reference beyond the round.
        const Row& row = row_at(table, i).cells(scratch);
        std::string text;
        append_serialized(text, row);
        out.rows.push_back(std::move(text));
        // The place is looked up by the rank in the first cell, not by the index i. The cell must
        // hold an int64_t, or std::get throws.
        out.contexts.push_back(context_text(context_of(table, std::get<int64_t>(row.front()))));
    }
    return out;
}

// Collects the streamed search into one text and cuts it into rows afterwards, so it does not
// matter where one written piece ends and the next begins. The headers and the note come from the
// returned frame.
Lines streamed_lines(const Docs& docs, const AnalysisSettings& cfg) {
    std::string text;
    size_t count = 0;
    const ResultTable frame = search_streamed(
        docs, cfg, [](const Row& row, std::string& out) { append_serialized(out, row); },
        [&](std::string_view piece, size_t rows) {
            text += piece;
            count += rows;
        });
    Lines out{frame.headers, frame.note, {}, {}};
    for (size_t from = 0; from < text.size();) {
        // A serialized row ends with \x1e, and the + 1 keeps that byte in the row, as the rows
        // from lines_of have it. The cutting relies on the text ending with this byte.
        const size_t end = text.find('\x1e', from) + 1;
        out.rows.push_back(text.substr(from, end - from));
        from = end;
    }
    // The writer reports its row count separately from the bytes, so the two are checked against
    // each other.
    EXPECT_EQ(out.rows.size(), count) << "rows counted by the writes";
    return out;
}

// The "Search Term" cell of a serialized row.
std::string hit_of(const std::string& row) {
    // Each cell is one leading character, the value, then \x1f. Writing ? for the leading
    // character and | for \x1f, "?7|?ab|?the|" puts at on 3 and then 7, where the third cell
    // starts; the value is the three bytes from 8, "the".
    size_t at = 0;
    for (int cell = 0; cell < 2; ++cell) at = row.find('\x1f', at) + 1;
    return row.substr(at + 1, row.find('\x1f', at) - at - 1);
}

// Takes the first cell's value without its leading character: in "?7|?ab|", with | for \x1f, the
// separator is at 2, so one byte from position 1 is read, giving 7.
int64_t rank_of(const std::string& row) { return std::stoll(row.substr(1, row.find('\x1f') - 1)); }

// The plain table's lines as a batch search of the same term sorts them, under its note.
Lines as_batch(Lines lines) {
    // Positions are sorted instead of the rows themselves, so that each row and its context can be
    // moved together afterwards.
    std::vector<size_t> order(lines.rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Hits are ordered by folded form, then by their own bytes, then by rank. If "the" has
        // rank 1, "The" rank 2 and "the" rank 3, their folded forms are equal and capitals sort
        // first as bytes, so the ranks come out as 2, 1, 3.
        const std::string x = hit_of(lines.rows[a]), y = hit_of(lines.rows[b]);
        const std::string fx = fold_case(x), fy = fold_case(y);
        if (fx != fy) return fx < fy;
        if (x != y) return x < y;
        // Ranks are compared as numbers; as text, 10 would come before 9.
        return rank_of(lines.rows[a]) < rank_of(lines.rows[b]);
    });
    // The rows keep the rank cells they had in the plain table. As expect_same compares whole
    // rows, a batch search must give each line that same rank and not number the lines anew after
    // sorting.
    Lines sorted{lines.headers, {}, {}, {}};
    for (size_t i : order) {
        sorted.rows.push_back(lines.rows[i]);
        sorted.contexts.push_back(lines.contexts[i]);
    }
    // Only the opening sentence differs between the two notes. Whatever the search added after the
    // plain note is cut off by length and put behind the batch sentence, so the plain note must be
    // a prefix of lines.note; a shorter note would make substr throw.
    const std::string plain = concordance_frame().note;
    sorted.note = "Batch search; terms sorted alphabetically. Double-click a row for the original context." +
                  lines.note.substr(plain.size());
    return sorted;
}

// A fatal assertion here returns from this helper only, so the calling test goes on to its next
// route. It also means that one wrong row is reported per route instead of every row after it.
void expect_same(const Lines& expected, const Lines& got, bool with_contexts, const std::string& route) {
    EXPECT_EQ(got.headers, expected.headers) << route;
    EXPECT_EQ(got.note, expected.note) << route;
    // Must be fatal: the loop below indexes both row lists by the same i.
    ASSERT_EQ(got.rows.size(), expected.rows.size()) << route;
    for (size_t i = 0; i < got.rows.size(); ++i) {
        ASSERT_EQ(got.rows[i], expected.rows[i]) << route << ", row " << i;
        if (with_contexts) {
            ASSERT_EQ(got.contexts[i], expected.contexts[i]) << route << ", row " << i;
        }
    }
}

// The label is what a failure prints through SCOPED_TRACE, so it should tell this case from the
// others.
struct Case {
    const char* label;
    AnalysisSettings cfg;
    bool batch_alike = false;  // term tokens over texts without Chinese: a batch of the one item finds the same
};

AnalysisSettings query(std::string q, bool regex = false, bool case_sensitive = false) {
    AnalysisSettings cfg;
    cfg.query = std::move(q);
    cfg.regex = regex;
    cfg.case_sensitive = case_sensitive;
    return cfg;
}

AnalysisSettings token_query(std::string q) {
    AnalysisSettings cfg = query(std::move(q));
    cfg.token_query = true;
    return cfg;
}

// Two tests run this list: one takes every case through all the routes open to it, the other only
// the cases for which streams_rows holds. A new case needs no further registration.
std::vector<Case> cases() {
    std::vector<Case> out;
    out.push_back({"literal word", query("the")});
    out.push_back({"literal, case kept", query("Freedom", false, true)});
    out.push_back({"literal of two words", query("united states")});
    // The query is not an expression, so the full stop stands for itself and not for any
    // character.
    out.push_back({"literal with a full stop", query("U.S")});
    out.push_back({"expression \\w+ness", query("\\w+ness", true)});
    out.push_back({"expression [a-z]+tion\\b", query("[a-z]+tion\\b", true)});
    out.push_back({"expression (?:un|in)\\w+able", query("(?:un|in)\\w+able", true)});
    out.push_back({"expression zz*q?", query("zz*q?", true)});
    out.push_back({"Chinese literal", query("\xE4\xBA\xBA\xE4\xBA\xBA")});  // 人人
    AnalysisSettings span1 = query("people");
    span1.span = 1;
    out.push_back({"span 1", span1});
    AnalysisSettings span40 = query("liberty");
    span40.span = 40;
    out.push_back({"span 40", span40});
    AnalysisSettings collocate = query("the");
    collocate.collocate = "people";
    out.push_back({"collocate", collocate});
    AnalysisSettings filtered = query("liberty");
    filtered.filter = "war|peace";
    out.push_back({"row filter", filtered});
    // Copied from the case before, so the two differ in this one switch and use the same filter.
    AnalysisSettings excluded = filtered;
    excluded.exclude = true;
    out.push_back({"row filter excluding", excluded});
    AnalysisSettings custom = query("the");
    custom.token_pattern = "\\p{L}+";
    out.push_back({"custom token pattern", custom});
    // The query and the tokens must name the same term: the batch comparison drops the tokens and
    // passes the query text as its single item.
    AnalysisSettings terms = query("united states");
    terms.term_tokens = std::vector<std::string>{"united", "states"};
    out.push_back({"term tokens", terms, true});
    AnalysisSettings term = query("freedom");
    term.term_tokens = std::vector<std::string>{"freedom"};
    out.push_back({"one term token", term, true});
    out.push_back({"token query", token_query("\"the\" [] \"people|states\"")});
    out.push_back({"token query with a gap, within a line",
                   token_query("[word=\"liberty|freedom\"] []{0,3} [word=\"war|peace|and\"] within <s/>")});
    AnalysisSettings tokens_filtered = token_query("\"of\" \"the\"");
    tokens_filtered.filter = "people";
    out.push_back({"token query, row filter", tokens_filtered});
    return out;
}

// The fixture texts are there in every run and include an empty text, one without hits and one
// mixing Chinese with English. The shared corpora are added when present, so the tests still run
// without them, on less text.
Docs corpus() {
    Docs docs = testing_support::documents_of({
        "The well-known e-mail of the U.S. Congress: the\nthe. THE unbreakable kindness",
        "No hit here at all",
        "\xE4\xBA\xBA\xE4\xBA\xBA\xE7\x94\x9F\xE8\x80\x8C\xE8\x87\xAA\xE7\x94\xB1 the people, 2024 "
        "\xE4\xBA\xBA\xE4\xBA\xBA",
        "",
        "united  states of the\nUnited States; freedom and liberty, liberty in war and peace",
    });
    for (const char* archive : {"inaugural.zip"}) {
        const auto path = testing_support::corpus(archive);
        if (path.empty()) continue;
        for (auto& d : import_paths({path.string()}).documents) docs.push_back(std::move(d));
    }
    // An empty string means the text is not there; it is then left out rather than added as one
    // more empty document.
    const std::string chinese = testing_support::udhr_text("cmn_hans.txt");
    if (!chinese.empty()) docs.push_back(make_document("cmn_hans.txt", "", chinese));
    return docs;
}

// Uses the same test per document as the filter that builds the Latin texts.
bool holds_chinese(const Docs& docs) {
    return std::any_of(docs.begin(), docs.end(), [](const DocPtr& d) { return holds_unspaced(d->text); });
}

}  // namespace

TEST(SearchRoutes, EveryRouteGivesTheLinesOfThePlainTable) {
    const Docs docs = corpus();
    // The fixtures and the one Chinese text together stay below ten documents, so a smaller count
    // shows that the archive is absent. The same limit picks the number of lines demanded at the
    // end.
    if (docs.size() < 10) std::cerr << "The shared corpora are absent: the routes run over the fixture texts only.\n";
    // Batch and term token searches are only expected to agree on texts without Chinese, so those
    // comparisons get their own documents.
    Docs latin;
    std::copy_if(docs.begin(), docs.end(), std::back_inserter(latin),
                 [](const DocPtr& d) { return !holds_unspaced(d->text); });
    ASSERT_FALSE(holds_chinese(latin));
    // Counted over all cases, as a single case may rightly find little; the total guards against
    // routes that agree only because nothing was found.
    size_t lines = 0;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.label);
        Lines expected;
        {
            // The inner block ends this setting before the loop below sets its own counts.
            Threads one(1);
            expected = lines_of(analyze("Search", docs, {}, c.cfg));
        }
        lines += expected.rows.size();
        const auto route = search_route("Search", c.cfg);
        // Fatal because the route is dereferenced further down.
        ASSERT_TRUE(route);
        for (int threads : {1, 3}) {
            Threads fixed(threads);
            const std::string on = ", " + std::to_string(threads) + (threads == 1 ? " thread" : " threads");
            expect_same(expected, lines_of(analyze("Search", docs, {}, c.cfg)), true, "analyze" + on);
            // Each bound gets a fresh cache that then serves three searches in a row: the first
            // finds it empty, the second and the one with places find what earlier searches left.
            // The lines must not depend on what the cache holds.
            for (int64_t bound : {int64_t{1'000'000}, int64_t{5'000}}) {
                TokenCache cache(bound);
                const std::string with = " with a token cache of " + std::to_string(bound);
                for (const char* pass : {" (cold)", " (warm)"})
                    expect_same(expected, lines_of(analyze("Search", docs, {}, c.cfg, &cache)), true,
                                "analyze" + with + pass + on);
                expect_same(expected, lines_of(analyze_with_places("Search", docs, {}, c.cfg, &cache)), true,
                            "with places" + with + on);
            }
            const ResultTable places = analyze_with_places("Search", docs, {}, c.cfg);
            // A table holds places through its source only when the search has no row filter; with
            // a filter the source is null and the rows are held as such. lines_of reads both.
            EXPECT_EQ(places.source != nullptr, c.cfg.get_filter().empty()) << "places held" << on;
            expect_same(expected, lines_of(places), true, "with places" + on);
            // A case that does not stream must be a term token search. A token query in the list
            // that stopped streaming would therefore fail here instead of being skipped unnoticed.
            if (streams_rows("Search", c.cfg))
                expect_same(expected, streamed_lines(docs, c.cfg), false, "streamed" + on);
            else
                EXPECT_EQ(*route, SearchRoute::term_tokens) << "only the prefilter route streams";
            if (c.batch_alike) {
                // The expected lines from above cover the Chinese texts too, so the plain table is
                // computed again over the Latin ones.
                Lines alone;
                {
                    Threads one(1);
                    alone = lines_of(analyze("Search", latin, {}, c.cfg));
                }
                // The batch settings are the case's own with the term moved: its query text
                // becomes the only item and the tokens are removed. The route is then asserted, so
                // that the comparison cannot silently run another kind of search.
                AnalysisSettings batch = c.cfg;
                batch.user_items = std::vector<std::string>{c.cfg.get_query()};
                batch.term_tokens.reset();
                ASSERT_EQ(search_route("Search", batch), SearchRoute::batch);
                expect_same(as_batch(alone), lines_of(analyze("Search", latin, {}, batch)), true, "batch" + on);
                TokenCache cache;
                expect_same(as_batch(alone), lines_of(analyze("Search", latin, {}, batch, &cache)), true,
                            "batch with a token cache" + on);
            }
        }
    }
    // Enough lines that the comparison says something: fewer from the fixture texts alone.
    EXPECT_GT(lines, docs.size() < 10 ? 10u : 100u);
}

// The command line's way: runs of documents, each searched ahead by the threads that read it (two
// at once, in no order) before the run is added; the rows are the table's, numbered on from run to run.
TEST(SearchRoutes, AStreamedSearchFedInRunsAndSearchedAheadGivesTheTablesRows) {
    const Docs docs = corpus();
    for (const Case& c : cases()) {
        if (!streams_rows("Search", c.cfg)) continue;
        SCOPED_TRACE(c.label);
        const Lines expected = lines_of(analyze("Search", docs, {}, c.cfg));
        std::string text;
        // The text may be compared only after finish has returned, since rows can still be written
        // until then.
        StreamedSearch search(
            c.cfg, [](const Row& row, std::string& out) { append_serialized(out, row); },
            [&](std::string_view piece, size_t) { text += piece; });
        // With three documents in a run, the extra thread searches document 1 while this one
        // searches 0 and 2. The last run may be shorter; with a single document the extra thread
        // finds nothing to do.
        constexpr size_t RUN = 3;
        for (size_t first = 0; first < docs.size(); first += RUN) {
            const Docs run(docs.begin() + static_cast<std::ptrdiff_t>(first),
                           docs.begin() + static_cast<std::ptrdiff_t>(std::min(docs.size(), first + RUN)));
            // Every other run is added without being searched ahead, as a text read too late is.
            if ((first / RUN) % 2 == 0) {
                std::thread odd([&] {
                    for (size_t k = 1; k < run.size(); k += 2) search.ahead(*run[k]);
                });
                for (size_t k = 0; k < run.size(); k += 2) search.ahead(*run[k]);
                // The thread refers to run and search, so it must end before the run is added and
                // goes out of scope. Destroying a thread that was not joined would also end the
                // program.
                odd.join();
            }
            search.add(run);
        }
        const ResultTable frame = search.finish();
        EXPECT_EQ(frame.note, expected.note);
        // Each expected row still carries its closing \x1e, so joining them gives the streamed
        // text byte for byte. The rank cells are part of it, which checks that numbering carries
        // on across runs.
        std::string held;
        for (const auto& row : expected.rows) held += row;
        EXPECT_EQ(text, held);
    }
}

TEST(SearchRoutes, TheRouteAndTheOutputAreChosenInOnePlace) {
    AnalysisSettings items;
    items.user_items = std::vector<std::string>{"a"};
    AnalysisSettings terms = query("a");
    terms.term_tokens = std::vector<std::string>{"a"};
    AnalysisSettings filtered = query("a");
    filtered.filter = "b";
    EXPECT_EQ(search_route("Search", query("a")), SearchRoute::prefilter);
    EXPECT_EQ(search_route("Search", items), SearchRoute::batch);
    // Items lead to the batch route for a collocation as well, while a collocation with a plain
    // query, checked below, has no search route at all.
    EXPECT_EQ(search_route("Collocation", items), SearchRoute::batch);
    EXPECT_EQ(search_route("Search", terms), SearchRoute::term_tokens);
    EXPECT_EQ(search_route("Search", token_query("[]")), SearchRoute::token_query);
    EXPECT_EQ(search_route("Collocation", query("a")), std::nullopt);
    EXPECT_EQ(search_route("List", query("a")), std::nullopt);
    // Pairs the output a caller asks for with the one it gets; rows are the fallback where the
    // wish cannot be met.
    struct Output {
        const char* label;
        SearchRoute route;
        AnalysisSettings cfg;
        SearchOutput wanted;
        SearchOutput got;
    };
    // A filter rules out places but not streaming, term tokens rule out streaming but not places,
    // and a batch rules out both.
    const std::vector<Output> outputs = {
        {"plain search, places", SearchRoute::prefilter, query("a"), SearchOutput::places, SearchOutput::places},
        {"plain search, stream", SearchRoute::prefilter, query("a"), SearchOutput::stream, SearchOutput::stream},
        {"filtered search, places", SearchRoute::prefilter, filtered, SearchOutput::places, SearchOutput::rows},
        {"filtered search, stream", SearchRoute::prefilter, filtered, SearchOutput::stream, SearchOutput::stream},
        {"term tokens, places", SearchRoute::term_tokens, terms, SearchOutput::places, SearchOutput::places},
        {"term tokens, stream", SearchRoute::term_tokens, terms, SearchOutput::stream, SearchOutput::rows},
        {"batch, places", SearchRoute::batch, items, SearchOutput::places, SearchOutput::rows},
        {"batch, stream", SearchRoute::batch, items, SearchOutput::stream, SearchOutput::rows},
        {"any, rows", SearchRoute::prefilter, query("a"), SearchOutput::rows, SearchOutput::rows},
    };
    // The route is given by hand instead of being derived from the settings, so a failure here
    // points to search_output and not to search_route.
    for (const auto& o : outputs) EXPECT_EQ(search_output(o.route, o.cfg, o.wanted), o.got) << o.label;
}

namespace {

// One text of at least `bytes`: `piece` repeated, joined by `joint`.
std::string repeated(const std::string& piece, size_t bytes, const std::string& joint) {
    // Whole pieces are added until the size is reached, so the result may run over: "ab" joined by
    // a space for 4 bytes gives "ab ab ", 6 bytes. Piece and joint must not both be empty, or the
    // loop would not end.
    std::string out;
    while (out.size() < bytes) out += piece + joint;
    return out;
}

// An annotated text of at least `bytes`: sentences of long filler tokens, a few with forms of
// "make" before a noun.
DocPtr annotated_text(size_t bytes) {
    // The vertical form is what gets parsed; text_bytes runs alongside it only to measure the
    // running text, since tags, lemmas and markup make the vertical form far longer.
    std::string vertical;
    std::string text_bytes;
    for (size_t sentence = 0; text_bytes.size() < bytes; ++sentence) {
        vertical += "<s>\n";
        // Thirty fillers of 27 bytes make 810 bytes a sentence, so a text of just over 4 MiB has
        // more than 5,000 sentences.
        for (int k = 0; k < 30; ++k) {
            vertical += "Abcdefghijklmnopqrstuvwxyz\tZZ0\tabcdefghijklmnopqrstuvwxyz\n";
            text_bytes += "abcdefghijklmnopqrstuvwxyz ";
        }
        // Sentence 0 qualifies, so even a short text has a hit. The columns are word, tag and
        // lemma: "made" has the lemma "make", "the" fills the gap, and "tea" is tagged NN1, which
        // "N.*" matches. The fillers, tagged ZZ0, do not.
        if (sentence % 7 == 0) {
            vertical += "made\tVVD\tmake\nthe\tAT0\tthe\ntea\tNN1\ttea\n";
            text_bytes += "made the tea ";
        }
        vertical += "</s>\n";
    }
    AnnotationChoice how;
    how.kind = AnnotationKind::vertical;
    AnnotatedText a = read_annotated(vertical, how, "long.vrt");
    return std::make_shared<Document>("long.vrt", "t", std::move(a.text), "", std::move(a.annotation));
}

// Carriage returns are dropped first, so that a "\r\n" becomes one space and not two.
std::string without_line_breaks(std::string text) {
    std::erase(text, '\r');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

}  // namespace

// A text longer than a block of the stream is streamed within itself, its lines written a piece at
// a time as its matches are walked: the rows are still the table's, in every case.
TEST(SearchRoutes, OneLongTextStreamsWithinItselfAndGivesTheTablesRows) {
    const auto state_union = testing_support::corpus("state_union.zip");
    if (state_union.empty()) GTEST_SKIP() << "shared corpus state_union.zip is not present";
    std::string english;
    for (const char* member : {"state_union/1945-Truman.txt", "state_union/2006-GWBush.txt"})
        english += testing_support::zip_member_text(state_union.string(), member);
    const std::string chinese = without_line_breaks(testing_support::udhr_text("cmn_hans.txt"));
    const std::string russian = testing_support::udhr_text("rus.txt");
    // Repeating an empty text would give nothing but joints, millions of bytes without a word to
    // find.
    ASSERT_FALSE(english.empty() || chinese.empty() || russian.empty());
    const size_t long_text = (size_t{4} << 20) + 1000;  // past the stream's block of 4 MiB
    const DocPtr en = make_document("en.txt", "e", repeated(english, long_text, "\n"));
    const DocPtr zh = make_document("zh.txt", "z", repeated(chinese, long_text, " "));
    const DocPtr ru = make_document("ru.txt", "r", repeated(russian, long_text, "\n"));
    // The speeches once, not repeated. Placed before and after the long text in some cases, it
    // makes the stream pass from a short text to a long one and back, with the numbering running
    // on.
    const DocPtr small = make_document("small.txt", "s", english);
    // The joint for this text is a space for the same reason: the case below needs over 4 MiB in a
    // single line, so that no line break offers a place to cut.
    ASSERT_EQ(zh->text.find('\n'), std::string::npos);

    AnalysisSettings collocate = query("the");
    collocate.collocate = "of";
    AnalysisSettings filtered = query("freedom");
    // The doubled backslashes leave \t as two characters in the filter, for the filter to
    // interpret, not a tab byte.
    filtered.filter = "\\tfreedom\\t";
    AnalysisSettings wide = query("\xE6\x9D\x83\xE5\x88\xA9");  // 权利
    wide.span = 100;
    AnalysisSettings custom = query("\xD0\xBF\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBE");  // право
    custom.token_pattern = "\\p{L}+";
    struct Long {
        const char* label;
        Docs docs;
        AnalysisSettings cfg;
    };
    const std::vector<Long> cases = {
        {"frequent word", {small, en, small}, query("the")},
        {"expression", {en}, query("\\w+ness", true)},
        {"collocate, from the tokens", {en}, collocate},
        {"row filter", {en, small}, filtered},
        {"Chinese without line breaks, span 100", {zh}, wide},
        {"custom token pattern, from the tokens", {ru}, custom},
        {"no hit", {en}, query("nowhereword")},
        {"token query, from the tokens", {small, en, small}, token_query("\"the\" [] \"people\"")},
        {"token query within a line", {en}, token_query("\"of\" []{0,2} \"the\" within <s/>")},
        {"token query, an annotated text",
         {small, annotated_text(long_text), small},
         token_query("[lemma=\"make\"] []{0,3} [pos=\"N.*\"]")},
        {"plain query, an annotated text", {annotated_text(long_text)}, query("made")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The table is computed once per case, outside the loop, and both thread counts are held
        // against it.
        const Lines expected = lines_of(analyze("Search", c.docs, {}, c.cfg));
        for (int threads : {1, 3}) {
            Threads fixed(threads);
            expect_same(expected, streamed_lines(c.docs, c.cfg), false,
                        "streamed, " + std::to_string(threads) + " threads");
        }
        // Compares the text of the label, so renaming that case in the list means changing it here
        // too. The other cases must find more than ten lines, or equal results would prove little.
        if (std::string(c.label) != "no hit") {
            EXPECT_GT(expected.rows.size(), 10u);
        }
    }
}
