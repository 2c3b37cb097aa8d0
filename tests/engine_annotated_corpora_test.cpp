// Real annotated corpora: inaugural addresses tagged at test time by the rule-based tagger of
// tagged_corpora.h, and the words and tags of the Sinica Treebank's parse trees. Every form of the
// same annotation gives the same tables; the tables equal counts made here from the tagged tokens;
// and every row drilled down finds as many lines as it counted.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "engine/analysis/analyze.h"
#include "engine/files/import.h"
#include "engine/text/casefold.h"
#include "engine/text/words.h"
#include "tagged_corpora.h"
#include "test_support.h"

using namespace tess;
using namespace testing_support;

namespace {

using Sentences = std::vector<TaggedSentence>;
using Frequencies = std::map<std::string, int64_t>;

// The first addresses of the inaugural corpus, tagged.
std::vector<Sentences> tagged_addresses(const std::string& archive, size_t count) {
    const char* const names[] = {"1789-Washington", "1793-Washington", "1797-Adams",   "1801-Jefferson",
                                 "1805-Jefferson",  "1809-Madison",    "1813-Madison", "1817-Monroe",
                                 "1821-Monroe",     "1825-Adams",      "1829-Jackson", "1833-Jackson"};
    std::vector<Sentences> out;
    for (size_t i = 0; i < count && i < std::size(names); ++i)
        out.push_back(tag_english(zip_member_text(archive, std::string("inaugural/") + names[i] + ".txt")));
    return out;
}

// One file per text, each form in a folder named "corpus" of its own, so that every table has the
// same subcorpus column whichever form it was read from.
Docs imported(const TempDir& dir, const std::string& form, const std::vector<std::string>& texts,
              const std::string& extension, const AnnotationChoice& how) {
    for (size_t i = 0; i < texts.size(); ++i)
        dir.write(form + "/corpus/t" + std::to_string(100 + i) + extension, texts[i]);
    const ImportResult r = import_paths({(dir.path() / form / "corpus").string()}, "Auto", how);
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    return r.documents;
}

AnnotationChoice reading(AnnotationKind kind, std::string separator = "_", TagColumn column = TagColumn::upos) {
    return {.kind = kind, .tag_separator = std::move(separator), .tag_column = column};
}

AnalysisSettings counting(const std::string& mode, bool case_sensitive, int64_t n) {
    AnalysisSettings cfg;
    cfg.mode = mode;
    cfg.case_sensitive = case_sensitive;
    cfg.n = n;
    return cfg;
}

Frequencies frequencies(const ResultTable& t) {
    Frequencies out;
    for (const auto& row : t.rows) out[std::get<std::string>(row[1])] = std::get<int64_t>(row[2]);
    return out;
}

// Unigram counts made from the tagged tokens themselves, as the engine should value them.
Frequencies counted_here(const std::vector<Sentences>& texts, const std::string& mode) {
    Frequencies out;
    for (const auto& text : texts)
        for (const auto& sentence : text)
            for (const auto& t : sentence) {
                if (mode == "POS") {
                    if (!t.tag.empty()) ++out[t.tag];
                } else if (mode == "Lemma") {
                    ++out[fold_case(t.lemma.empty() ? t.word : t.lemma)];
                } else if (mode == "Word+POS") {
                    ++out[fold_case(t.word) + (t.tag.empty() ? "" : "_" + t.tag)];
                } else {
                    ++out[fold_case(t.word)];
                }
            }
    return out;
}

// Two tables of frequencies, their differences named one by one.
void expect_same(const Frequencies& got, const Frequencies& expected) {
    EXPECT_EQ(got.size(), expected.size());
    size_t shown = 0;
    for (const auto& [term, count] : expected) {
        const auto it = got.find(term);
        const int64_t have = it == got.end() ? 0 : it->second;
        if (have != count && shown++ < 10) ADD_FAILURE() << "\"" << term << "\": " << have << " instead of " << count;
    }
    for (const auto& [term, count] : got)
        if (!expected.count(term) && shown++ < 10) ADD_FAILURE() << "\"" << term << "\" counted " << count;
}

// The top rows of a list, each drilled down as the window does, find as many lines as they counted.
void expect_top_rows_drill_down(const Docs& docs, const AnalysisSettings& cfg, size_t rows) {
    const ResultTable list = analyze("List", docs, {}, cfg);
    ASSERT_FALSE(list.rows.empty());
    for (size_t r = 0; r < std::min(rows, list.rows.size()); ++r) {
        const std::string term = std::get<std::string>(list.rows[r][1]);
        AnalysisSettings drill = cfg;
        drill.query = term;
        drill.regex = false;
        drill.term_tokens = split_at_whitespace(term);
        EXPECT_EQ(static_cast<int64_t>(analyze("Search", docs, {}, drill).rows.size()),
                  std::get<int64_t>(list.rows[r][2]))
            << cfg.get_mode() << " N=" << cfg.get_n() << " \"" << term << "\"";
    }
}

TEST(AnnotatedCorpora, TaggedEnglishReadsAlikeInEveryFormAndCountsWhatItsTokensSay) {
    REQUIRE_CORPUS(archive, "inaugural.zip");
    const auto texts = tagged_addresses(archive.string(), 12);
    ASSERT_EQ(texts.size(), 12u);
    std::vector<std::string> vertical, conllu, xpos, inline_form;
    for (const auto& t : texts) {
        vertical.push_back(as_vertical(t));
        conllu.push_back(as_conllu(t));
        xpos.push_back(as_conllu(t, true));
        inline_form.push_back(as_inline(t, "_"));
    }
    TempDir dir;
    const Docs from_vertical = imported(dir, "vertical", vertical, ".vrt", reading(AnnotationKind::vertical));
    const Docs from_conllu = imported(dir, "conllu", conllu, ".conllu", reading(AnnotationKind::conllu));
    const Docs from_xpos =
        imported(dir, "xpos", xpos, ".conllu", reading(AnnotationKind::conllu, "_", TagColumn::xpos));
    const Docs from_inline = imported(dir, "inline", inline_form, ".txt", reading(AnnotationKind::inline_tags));
    ASSERT_EQ(from_vertical.size(), 12u);
    // Every form gives the same text: the words as prose, a sentence a line.
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(from_conllu[i]->text, from_vertical[i]->text);
        EXPECT_EQ(from_inline[i]->text, from_vertical[i]->text);
        EXPECT_EQ(from_vertical[i]->language(), "English");
    }
    for (const std::string mode : {"Word", "Lemma", "POS", "Word+POS"})
        for (bool case_sensitive : {false, true})
            for (int64_t n : {1, 2}) {
                SCOPED_TRACE(mode + " case " + std::to_string(case_sensitive) + " N=" + std::to_string(n));
                const AnalysisSettings cfg = counting(mode, case_sensitive, n);
                const ResultTable table = analyze("List", from_vertical, {}, cfg);
                EXPECT_EQ(analyze("List", from_conllu, {}, cfg).rows, table.rows);
                EXPECT_EQ(analyze("List", from_xpos, {}, cfg).rows, table.rows);
                // The inline form has no lemmas: by lemma it counts its words.
                if (mode != "Lemma") {
                    EXPECT_EQ(analyze("List", from_inline, {}, cfg).rows, table.rows);
                }
                if (n == 1 && !case_sensitive) expect_same(frequencies(table), counted_here(texts, mode));
            }
    EXPECT_EQ(frequencies(analyze("List", from_inline, {}, counting("Lemma", false, 1))), counted_here(texts, "Word"));
    for (const std::string mode : {"Word", "Lemma", "POS", "Word+POS"})
        for (int64_t n : {1, 2}) expect_top_rows_drill_down(from_vertical, counting(mode, false, n), 25);
    // Keywords of the later addresses against the earlier ones, by tag, count every tagged token.
    const Docs later(from_vertical.begin() + 6, from_vertical.end());
    const Docs earlier(from_vertical.begin(), from_vertical.begin() + 6);
    int64_t tagged_later = 0;
    for (const auto& t : Frequencies(counted_here({texts.begin() + 6, texts.end()}, "POS"))) tagged_later += t.second;
    const ResultTable keywords = analyze("Keyword", later, earlier, counting("POS", false, 1));
    int64_t sum = 0;
    for (const auto& row : keywords.rows) sum += std::get<int64_t>(row[2]);
    EXPECT_EQ(sum, tagged_later);
}

TEST(AnnotatedCorpora, SinicaTreebankWordsAndTagsAreItsLeaves) {
    REQUIRE_CORPUS(archive, "sinica_treebank.zip");
    const std::string parsed = zip_member_text(archive.string(), "sinica_treebank/parsed");
    ASSERT_FALSE(parsed.empty());
    const Sentences sentences = sinica_sentences(parsed);
    ASSERT_GT(sentences.size(), 9000u);
    // A file of a thousand sentences each, in two forms: vertical, and inline with "/" between
    // word and tag, since the tags themselves hold underscores (V_11).
    std::vector<std::vector<Sentences>> texts;
    std::vector<std::string> vertical, inline_form;
    for (size_t first = 0; first < sentences.size(); first += 1000) {
        const Sentences part(sentences.begin() + static_cast<std::ptrdiff_t>(first),
                             sentences.begin() + static_cast<std::ptrdiff_t>(std::min(first + 1000, sentences.size())));
        texts.push_back({part});
        vertical.push_back(as_vertical(part));
        inline_form.push_back(as_inline(part, "/"));
    }
    std::vector<Sentences> all;
    for (const auto& t : texts) all.push_back(t.front());
    TempDir dir;
    const Docs from_vertical = imported(dir, "vertical", vertical, ".vrt", reading(AnnotationKind::vertical));
    const Docs from_inline = imported(dir, "inline", inline_form, ".txt", reading(AnnotationKind::inline_tags, "/"));
    ASSERT_EQ(from_vertical.size(), texts.size());
    size_t leaves = 0;
    for (const auto& s : sentences) leaves += s.size();
    size_t tokens = 0;
    for (const auto& d : from_vertical) {
        EXPECT_EQ(d->language(), "Chinese");
        tokens += d->annotation->tokens.size();
    }
    // Exactly the leaves, not the runs of Chinese characters that the Chinese pattern would cut.
    EXPECT_EQ(tokens, leaves);
    for (const std::string mode : {"Word", "POS", "Word+POS"})
        for (int64_t n : {1, 3}) {
            SCOPED_TRACE(mode + " N=" + std::to_string(n));
            const ResultTable table = analyze("List", from_vertical, {}, counting(mode, false, n));
            EXPECT_EQ(analyze("List", from_inline, {}, counting(mode, false, n)).rows, table.rows);
            if (n == 1) expect_same(frequencies(table), counted_here(all, mode));
        }
    EXPECT_EQ(frequencies(analyze("List", from_vertical, {}, counting("POS", false, 1))).at("V_11"),
              counted_here(all, "POS").at("V_11"));
    expect_top_rows_drill_down(from_vertical, counting("POS", false, 2), 15);
    expect_top_rows_drill_down(from_vertical, counting("Word", false, 1), 15);
    // The same inline text split at "_" cuts the tags that hold one: the separator is the user's choice.
    const Docs split_at_underscore =
        imported(dir, "underscore", inline_form, ".txt", reading(AnnotationKind::inline_tags, "_"));
    EXPECT_NE(frequencies(analyze("List", split_at_underscore, {}, counting("Word", false, 1))),
              counted_here(all, "Word"));
}

}  // namespace
