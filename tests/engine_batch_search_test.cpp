// The batch search over user items: one pass over each text finds every item, items that differ
// only in case are one item when Case is off, and items no token can ever equal are named.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "engine/analysis/analyze.h"
#include "engine/analysis/batch_search.h"
#include "engine/files/import.h"
#include "engine/text/casefold.h"
#include "engine/text/expression.h"
#include "engine/text/tokenize.h"
#include "test_support.h"

using namespace tess;

namespace {

using Strings = std::vector<std::string>;
using testing_support::documents_of;
const std::string BATCH_NOTE =
    "Batch search; terms sorted alphabetically. Double-click a row for the original context.";

Strings hits(const ResultTable& t) { return testing_support::text_column(t, 2); }

AnalysisSettings items(const Strings& list, bool case_sensitive = false) {
    AnalysisSettings cfg;
    cfg.user_items = list;
    cfg.case_sensitive = case_sensitive;
    return cfg;
}

}  // namespace

TEST(BatchSearch, ItemsDifferingOnlyInCaseAreOneItemUnlessCaseIsOn) {
    const Docs docs = documents_of({"cat Cat CAT dog"});
    const ResultTable folded = analyze("Search", docs, {},
                                       items({"cat", "Cat", "CAT",
                                              "Stra\xC3\x9F"
                                              "e",
                                              "STRASSE"}));
    EXPECT_EQ(hits(folded), (Strings{"CAT", "Cat", "cat"}));
    EXPECT_EQ(folded.contexts.size(), 3u);
    // With Case on each spelling is an item of its own and finds only itself.
    const ResultTable exact = analyze("Search", docs, {}, items({"cat", "Cat", "CAT"}, true));
    EXPECT_EQ(hits(exact), (Strings{"CAT", "Cat", "cat"}));
    // The spelling listed first is the one searched: the lines are numbered as its own.
    const ResultTable later = analyze("Search", docs, {}, items({"dog", "CAT", "cat"}));
    EXPECT_EQ(later.contexts.at(1), (ContextRef{0, 12, 15}));  // dog
    EXPECT_EQ(later.contexts.at(2), (ContextRef{0, 0, 3}));    // the CAT item finds cat first
}

TEST(BatchSearch, ItemsTheTokenPatternCanNeverProduceAreNamedInTheNote) {
    const Docs english = documents_of({"don't stop the U.S. e-mail"});
    ResultTable t = analyze("Search", english, {}, items({"don't", "e-mail", "U.S.", "the"}));
    EXPECT_EQ(hits(t), (Strings{"e-mail", "the"}));
    EXPECT_EQ(t.note, BATCH_NOTE +
                          " 2 items can never be found, because the token pattern makes no tokens like them: "
                          "\"don't\", \"U.S.\".");
    t = analyze("Search", english, {}, items({"don't"}));
    EXPECT_EQ(t.note, BATCH_NOTE +
                          " 1 item can never be found, because the token pattern makes no token like it: "
                          "\"don't\".");
    EXPECT_EQ(analyze("Search", english, {}, items({"stop the"})).note, BATCH_NOTE);

    // An item that one text's pattern can produce is not named, even where another text's cannot:
    // "U.S." is one run of the Chinese pattern, and an item of Chinese characters may lie inside a run.
    const Docs mixed = documents_of({"the U.S. again", "美国U.S.人"});
    t = analyze("Search", mixed, {}, items({"U.S.", "美国", "don't"}));
    EXPECT_EQ(hits(t), (Strings{"U.S.", "美国"}));
    EXPECT_TRUE(t.note.ends_with("\"don't\".")) << t.note;
    // A custom pattern for texts in other scripts counts too.
    AnalysisSettings custom = items({"don't", "caf\xC3\xA9"});
    custom.token_pattern = "\\S+";
    EXPECT_EQ(analyze("Search", documents_of({"don't caf\xC3\xA9"}), {}, custom).note, BATCH_NOTE);
    EXPECT_EQ(items_never_tokens({"caf\xC3\xA9", "a b", "a ."}, documents_of({"plain"}), AnalysisSettings{}),
              (Strings{"caf\xC3\xA9", "a ."}));

    // Many such items are counted, the first ten named.
    Strings many;
    for (int i = 0; i < 12; ++i) many.push_back("x" + std::to_string(i) + ".");
    EXPECT_TRUE(analyze("Search", english, {}, items(many)).note.ends_with("\"x9.\", and 2 more."));
}

TEST(BatchSearch, OnePassFindsWhatEachItemFindsAloneOverTheInauguralAddresses) {
    REQUIRE_CORPUS(archive, "inaugural.zip");
    const Docs docs = import_paths({archive.string()}).documents;
    ASSERT_GT(docs.size(), 50u);
    // Every 7th distinct word of the first addresses, in several spellings, plus two-word items.
    Strings list;
    std::set<std::string> seen;
    size_t k = 0;
    for (const auto& d : {docs[0], docs[1], docs[2]})
        for (const auto& t : _tokenize_pattern(d->text, Tokenizer::english())) {
            const std::string w(t.word(d->text));
            if (seen.insert(fold_case(w)).second && k++ % 7 == 0) list.push_back(w);
        }
    ASSERT_GT(list.size(), 100u);
    list.push_back("of the");
    list.push_back("United States");
    list.push_back(fold_case(list[3]));

    AnalysisSettings cfg = items(list);
    cfg.span = 3;
    const ResultTable batch = analyze("Search", docs, {}, cfg);

    // The reference: each distinct item on its own, token by token, numbered item by item, then
    // document by document, then in text order.
    std::vector<ContextRef> expected;
    std::set<std::string> done;
    for (const auto& item : list) {
        if (!done.insert(fold_case(item)).second) continue;
        const Strings words = [&] {
            Strings w;
            size_t p = 0;
            while (p < item.size()) {
                size_t q = item.find(' ', p);
                if (q == std::string::npos) q = item.size();
                w.push_back(fold_case(item.substr(p, q - p)));
                p = q + 1;
            }
            return w;
        }();
        for (size_t di = 0; di < docs.size(); ++di) {
            const auto tokens = _tokenize_pattern(docs[di]->text, Tokenizer::english());
            for (size_t i = 0; i + words.size() <= tokens.size(); ++i) {
                bool same = true;
                for (size_t j = 0; j < words.size() && same; ++j)
                    same = fold_case(tokens[i + j].word(docs[di]->text)) == words[j] &&
                           (j == 0 || !tokens[i + j].break_before);
                const Token& last = tokens[i + words.size() - 1];
                if (same && word_boundary_at(docs[di]->text, tokens[i].byte_start) &&
                    word_boundary_at(docs[di]->text, last.byte_end))
                    expected.push_back({static_cast<int64_t>(di), tokens[i].start, last.end});
            }
        }
    }
    ASSERT_EQ(batch.rows.size(), expected.size());
    ASSERT_GT(expected.size(), 5000u);
    for (size_t n = 0; n < expected.size(); ++n)
        ASSERT_EQ(batch.contexts.at(static_cast<int64_t>(n + 1)), expected[n]) << "line " << n + 1;
    // Each line is the line the plain concordance of its item cuts at that place.
    AnalysisSettings one;
    one.query = "United States";
    one.regex = false;
    one.span = 3;
    const ResultTable alone = analyze("Search", docs, {}, one);
    std::map<std::pair<int64_t, int64_t>, const Row*> by_place;
    for (const auto& row : alone.rows) {
        const ContextRef& c = alone.contexts.at(std::get<int64_t>(row.front()));
        by_place[{c.doc, c.start}] = &row;
    }
    size_t compared = 0;
    for (const auto& row : batch.rows) {
        const ContextRef& c = batch.contexts.at(std::get<int64_t>(row.front()));
        auto it = by_place.find({c.doc, c.start});
        if (it == by_place.end() || std::get<std::string>(row[2]) != std::get<std::string>((*it->second)[2])) continue;
        EXPECT_TRUE(std::equal(row.begin() + 1, row.end(), it->second->begin() + 1));
        ++compared;
    }
    EXPECT_EQ(compared, alone.rows.size());
}
