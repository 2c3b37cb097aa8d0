// Token queries: the grammar read with every fault named where it stands, the matches over a tagged
// fixture and a plain text, the query on every road of the search (concordance, batch items,
// collocation nodes, distribution), and a real tagged corpus matched by a matcher of this file.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "engine/analysis/analyze.h"
#include "engine/analysis/concordance.h"
#include "engine/analysis/token_query_match.h"
#include "engine/records/errors.h"
#include "engine/text/annotation_formats.h"
#include "engine/text/token_query.h"
#include "error_message.h"
#include "tagged_corpora.h"
#include "test_support.h"

using namespace tess;
using namespace testing_support;

namespace {

// Four sentences, one a line of the text: a token without a tag ("Bob"), punctuation, words whose
// lemmas differ from them, capitals, and words with the expression library's special characters.
const char* const FIXTURE =
    "<s>\nMake\tVVB\tmake\ntea\tNN1\ttea\n,\tPUN\t,\nBob\t\tBob\n.\tPUN\t.\n</s>\n"
    "<s>\nThe\tAT0\tthe\ncats\tNN2\tcat\nmade\tVVD\tmake\na\tAT0\ta\nbig\tAJ0\tbig\nmess\tNN1\tmess\n.\tPUN\t.\n</s>\n"
    "<s>\nShe\tPNP\tshe\nmakes\tVVZ\tmake\nthe\tAT0\tthe\nbest\tAJS\tgood\ncoffee\tNN1\tcoffee\n"
    "e.g.\tAV0\te.g.\nexgx\tNN1\texgx\nMAKING\tVVG\tmake\npeople\tNN0\tpeople\n</s>\n"
    "<s>\nthe\tAT0\tthe\nvery\tAV0\tvery\nvery\tAV0\tvery\nold\tAJ0\told\npeople\tNN0\tpeople\n</s>\n";

// Reads FIXTURE as vertical text, one token a line, and wraps the outcome in a Document. The
// engine joins the words with spaces and ends each sentence with a line break, which is why
// expected hits read "Make tea" or "people\nthe". The four sentences hold 5, 7, 9 and 5 tokens, so
// adding or removing a fixture line changes the counts and pairings that several tests state.
DocPtr tagged_fixture() {
    AnnotationChoice how;
    // The format is set by hand, so the reading of the fixture does not depend on its name or on a
    // guess from its content.
    how.kind = AnnotationKind::vertical;
    AnnotatedText a = read_annotated(FIXTURE, how, "fixture.vrt");
    // The text and its annotation are moved out together because the annotation describes
    // positions in exactly that text; the local result is not used again.
    return std::make_shared<Document>("fixture.vrt", "", std::move(a.text), "/fixture.vrt", std::move(a.annotation));
}

// Sets the query, the token query switch and the case rule, and leaves every other setting at its
// default, so a test that needs a window, batch items or another token pattern changes the
// returned settings itself.
AnalysisSettings token_search(const std::string& query, bool case_sensitive = false) {
    AnalysisSettings cfg;
    cfg.query = query;
    cfg.token_query = true;
    cfg.case_sensitive = case_sensitive;
    return cfg;
}

// The hits of a concordance, joined by "|".
std::string hits_of(const ResultTable& t) {
    // Column 2 of a search row is the text of the hit, and the rows are taken in the order of the
    // table. A table without rows gives an empty string, so an expected "" in the case tables
    // means that nothing was found.
    std::string out;
    for (const auto& row : t.rows) out += (out.empty() ? "" : "|") + std::get<std::string>(row[2]);
    return out;
}

// Runs the whole search through analyze rather than the matcher alone, so an expected string also
// covers how a match is cut out of the text and how the rows are ordered.
std::string search_hits(const Docs& docs, const std::string& query, bool case_sensitive = false) {
    return hits_of(analyze("Search", docs, {}, token_search(query, case_sensitive)));
}

// One row of the match tables: the label is printed when the row fails, and hits is compared with
// the output of search_hits as one string, so order and number of hits both count.
struct MatchCase {
    const char* label;
    const char* query;
    bool case_sensitive;
    const char* hits;  // joined by "|"
};

// Each row runs one query over the fixture. For the gap before a noun, "makes" is followed by the,
// best and coffee: a gap of 2 reaches coffee (NN1), a gap of 3 would need a noun at "e.g." (AV0),
// so the hit ends at coffee. From "Make" only a gap of 0 lands on a noun, which gives "Make tea".
TEST(TokenQuery, FindsTheTokensItsConditionsDescribeInATaggedText) {
    const Docs docs{tagged_fixture()};
    // The rows depend on matches being leftmost, longest and free of overlap. Any token taken
    // twice cuts the 26 tokens into 13 pairs, and one of them, a full stop and "The", crosses a
    // sentence end because the query has no within clause.
    const std::vector<MatchCase> cases = {
        {"a sequence of words", "\"the\" \"cats\"", false, "The cats"},
        {"a lemma, every form", "[lemma=\"make\"]", false, "Make|made|makes|MAKING"},
        {"a word caseless", "[word=\"make\"]", false, "Make"},
        {"a word with case", "[word=\"make\"]", true, ""},
        {"a word with case, its capital", "[word=\"Make\"]", true, "Make"},
        {"a lemma with case", "[lemma=\"make\"]", true, "Make|made|makes|MAKING"},
        {"a tag is never folded", "[pos=\"nn1\"]", false, ""},
        {"a tag", "[pos=\"NN1\"]", false, "tea|mess|coffee|exgx"},
        {"a gap before a noun", "[lemma=\"make\"] []{0,3} [pos=\"N.*\"]", false,
         "Make tea|made a big mess|makes the best coffee|MAKING people"},
        {"a gap runs over sentences", "\"people\" []", false, "people\nthe"},
        {"within one sentence", "\"people\" [] within <s/>", false, ""},
        {"within one sentence, inside it", "[pos=\"AT0\"] [] within <s/>", false, "The cats|a big|the best|the very"},
        {"one or more, the longest", "\"very\"+", false, "very very"},
        {"each once", "\"very\"", false, "very|very"},
        {"exactly twice", "\"very\"{2}", false, "very very"},
        {"optional, the longest at the leftmost start", "\"very\"? \"old\"", false, "very old"},
        {"a repeat of tags", "[pos=\"AV0\"]{1,2} [pos=\"AJ0\"]", false, "very very old"},
        {"at least once, up to the bound", "[pos=\"AV0\"]{1,} \"old\"", false, "very very old"},
        {"any token, twice, without overlap", "[]{2}", false,
         "Make tea|, Bob|.\nThe|cats made|a big|mess .|She makes|the best|coffee e.g.|exgx MAKING|people\nthe|very "
         "very|old people"},
        {"a tag unequal", "\"the\" [pos!=\"N.*\"]", false, "the best|the very"},
        {"a condition negated", "\"the\" [!pos=\"N.*\"]", false, "the best|the very"},
        {"a group negated", "[!(pos=\"N.*\" | pos=\"PUN\" | pos=\"AT0\" | pos=\"AV0\" | pos=\"V.*\")] \"people\"",
         false, "old people"},
        {"alternatives in the expression", "[lemma=\"cat|coffee\"]", false, "cats|coffee"},
        {"alternatives of clauses", "[pos=\"NN1\" | pos=\"NN2\"]", false, "tea|cats|mess|coffee|exgx"},
        {"both clauses", "[pos=\"AT0\" & word=\"the\"]", false, "The|the|the"},
        {"& binds tighter than |", "[word=\"a\" | word=\"the\" & pos=\"NN1\"]", false, "a"},
        {"parentheses change that", "[(word=\"a\" | word=\"the\") & pos=\"AT0\"]", false, "The|a|the|the"},
        {"the whole value, not a part", "\"ma\"", false, ""},
        {"the whole value by an expression", "\"ma.*\"", false, "Make|made|makes|MAKING"},
        {"a start anchor changes nothing", "\"^mak.*$\"", false, "Make|makes|MAKING"},
        {"a special character means what it means", "\"e.g.\"", false, "e.g.|exgx"},
        {"an escaped one stands for itself", "\"e\\.g\\.\"", false, "e.g."},
        {"a full stop escaped", "\"\\.\"", false, ".|."},
        {"an empty expression finds tokens without a tag", "[pos=\"\"]", false, "Bob"},
        {"a lemma other than the word", "[lemma=\"good\"]", false, "best"},
        {"a quotation mark inside the quotes", "[word=\"\\\"\"]", false, ""},
        {"an item left out at the start", "[]? \"tea\"", false, "Make tea"},
        {"nothing but what may be left out matches no token", "\"zzz\"?", false, ""},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, so one run shows
    // every row that a change has broken.
    for (const auto& c : cases) EXPECT_EQ(search_hits(docs, c.query, c.case_sensitive), c.hits) << c.label;
}

// Without annotation a token is its own lemma, its tag is the empty string and a line counts as a
// sentence. A test for unequal tags therefore passes on every token, while a test for a tag such
// as "N.*" fails on each of them.
TEST(TokenQuery, APlainTextHasItsWordsAsLemmasNoTagsAndLinesAsSentences) {
    // The comma lies between two adjacent tokens, so "tea" followed by "and" matches, and the hit
    // is the stretch of text from the first token to the last, comma included: "tea, and". The
    // line break before the last "make" is there for the sentence rule.
    const Docs docs{make_document("plain.txt", "", "The cats made a big mess.\nPeople make tea, and people\nmake it")};
    // In the row of unequal tags the 13 words fall into four groups of three; the last word, "it",
    // is left over and gives no hit because the count must be exactly three.
    const std::vector<MatchCase> cases = {
        {"a lemma is the word", "[lemma=\"make\"]", false, "make|make"},
        {"no tag matches a tag", "[pos=\"N.*\"]", false, ""},
        {"every tag is empty", "\"tea\" [pos=\"\"]", false, "tea, and"},
        {"unequal tags", "[pos!=\"N.*\"]{3}", false, "The cats made|a big mess|People make tea|and people\nmake"},
        {"a gap over a line break", "\"people\" []", false, "People make|people\nmake"},
        {"within a line", "\"people\" [] within <s/>", false, "People make"},
        {"a comma is no token", "\"tea\" \"and\"", false, "tea, and"},
    };
    for (const auto& c : cases) EXPECT_EQ(search_hits(docs, c.query, c.case_sensitive), c.hits) << c.label;
}

// Holds two expectations for each text: what the quick check answers and what the search finds. A
// false may_match must go with empty hits, but a true one may go with empty hits too, since the
// check only rules texts out.
struct PlainCase {
    const char* label;
    const char* text;
    const char* query;
    bool case_sensitive;
    bool may_match;    // whether the text is read for matches at all
    const char* hits;  // joined by "|"
};

// A plain text that lacks a word every match needs is passed over unread; the matches of a text that
// is read are the same either way.
TEST(TokenQuery, APlainTextIsPassedOverOnlyWhenNoMatchCanLieInIt) {
    // "remake" shows the gap between the two answers: the letters of "make" occur in the text, so
    // it has to be read, yet no whole token equals the word and nothing is found.
    const std::vector<PlainCase> cases = {
        {"a needed word absent", "People drink tea.", "\"make\" \"tea\"", false, false, ""},
        {"a needed word only inside a longer one", "They remake tea.", "\"make\"", false, true, ""},
        {"caseless, in capitals", "MAKE TEA", "\"make\" \"tea\"", false, true, "MAKE TEA"},
        {"with case, in other capitals", "MAKE TEA", "\"make\"", true, false, ""},
        // "Право и право"
        {"caseless beyond ASCII", "\u041F\u0440\u0430\u0432\u043E \u0438 \u043F\u0440\u0430\u0432\u043E",
         "\"\u043F\u0440\u0430\u0432\u043E\"", false, true,
         "\u041F\u0440\u0430\u0432\u043E|\u043F\u0440\u0430\u0432\u043E"},
        {"with case beyond ASCII", "\u041F\u0440\u0430\u0432\u043E \u0438", "\"\u043F\u0440\u0430\u0432\u043E\"", true,
         false, ""},
        {"a tag test an empty tag fails", "make tea", "\"make\" [pos=\"N.*\"]", false, false, ""},
        {"a tag test an empty tag passes", "make tea", "\"make\" [pos!=\"N.*\"]", false, true, "make tea"},
        {"an optional word is not needed", "drink tea", "\"make\"? \"tea\"", false, true, "tea"},
        {"one side of | is not needed", "drink tea", "[word=\"make\" | word=\"drink\"] \"tea\"", false, true,
         "drink tea"},
        {"each side of & is needed", "drink tea", "[lemma=\"drink\" & word=\"make\"]", false, false, ""},
        {"a negated word is not needed", "drink tea", "[word!=\"make\"]", false, true, "drink|tea"},
        {"an expression is no word", "drink tea", "\"dr.*\"", false, true, "drink"},
        {"a special character of the word itself", "e.g. tea", "\"e\\.g\\.\" \"tea\"", false, true, ""},
    };
    for (const auto& c : cases) {
        // Each row brings its own text, so a document is built inside the loop, unlike in the
        // tests that share the tagged fixture.
        const Docs docs{make_document("plain.txt", "", c.text)};
        // The matcher is built directly from the parsed query because the answer of may_match does
        // not show in a result table; an empty table looks the same whether the text was skipped
        // or read.
        const TokenQueryMatcher matcher(parse_token_query(c.query), c.case_sensitive);
        EXPECT_EQ(matcher.may_match(*docs.front()), c.may_match) << c.label;
        AnalysisSettings cfg = token_search(c.query, c.case_sensitive);
        // This pattern also splits "e.g." into the tokens e and g. In the last row the text does
        // hold the characters "e.g.", so it is read, but no single token equals them and the hits
        // stay empty.
        cfg.token_pattern = "\\p{L}+";  // the letters of every script
        EXPECT_EQ(hits_of(analyze("Search", docs, {}, cfg)), c.hits) << c.label;
    }
}

// The same pair of expectations as in PlainCase, without a text, since every row runs over the one
// tagged fixture.
struct TaggedCase {
    const char* label;
    const char* query;
    bool case_sensitive;
    bool may_match;
    const char* hits;
};

// An annotated text is read for a query that may start at any token only when each test every
// match needs passes somewhere in it; its matches, found from its ids or its tokens, are the same.
TEST(TokenQuery, AnAnnotatedTextIsPassedOverOnlyWhenNoMatchCanLieInIt) {
    // The last row marks the limit of the check: its first item picks out tokens by itself, so the
    // text counts as possible although "zzz" occurs nowhere, and the search then finds nothing.
    // The rows that begin with a gap or an optional item are the ones where a needed test that
    // passes nowhere rules the text out.
    const std::vector<TaggedCase> cases = {
        {"a gap first, a needed word absent", "[]{0,3} \"zzz\"", false, false, ""},
        {"an optional first item, a needed tag absent", "\"very\"? [pos=\"XYZ\"]", false, false, ""},
        {"any token first, within a sentence, a needed lemma absent", "[] [lemma=\"zzz\"] within <s/>", false, false,
         ""},
        {"a gap first, the needed word present", "[]{0,1} \"coffee\"", false, true, "best coffee"},
        {"within a sentence, the needed word present", "[]{0,1} \"coffee\" within <s/>", false, true, "best coffee"},
        {"one side of | absent is not needed", "[]? [lemma=\"zzz\" | lemma=\"tea\"]", false, true, "Make tea"},
        {"a needed word with case, absent in that case", "[]? \"MAKE\"", true, false, ""},
        {"a first item that chooses its tokens", "\"tea\" \"zzz\"", false, true, ""},
    };
    // One document serves all rows; a row differs from the next only in its query and case rule.
    const Docs docs{tagged_fixture()};
    for (const auto& c : cases) {
        const TokenQueryMatcher matcher(parse_token_query(c.query), c.case_sensitive);
        // A wrong false here would lose hits without any error, which is why the hits of the same
        // query are checked beside it on the full road of the search.
        EXPECT_EQ(matcher.may_match(*docs.front()), c.may_match) << c.label;
        EXPECT_EQ(search_hits(docs, c.query, c.case_sensitive), c.hits) << c.label;
    }
}

// The message is compared whole, so wording, character number and the name of what was found
// instead are all fixed by a row.
struct SyntaxCase {
    const char* query;
    const char* message;
};

// Characters are counted from 1, and a fault at the end of the query is placed one past its last
// character: [word="a" has 9 characters, so the missing bracket is reported at character 10.
// Blanks count as well, so a query of three blanks ends at character 4.
TEST(TokenQuery, EveryFaultOfTheGrammarIsOneSentenceNamingItsCharacter) {
    // The list of expected things follows the state of the reader. "]" is offered right after "["
    // because [] is any token, but not after "&", where a condition must follow; a second repeat
    // sign is refused because a token takes only one.
    const std::vector<SyntaxCase> cases = {
        {"word=\"a\"", "The token query expects \"[\" or a quoted expression at character 1, where it has \"word\"."},
        {"   ", "The token query expects \"[\" or a quoted expression at character 4, where it ends."},
        {"[word=\"a\"", "The token query expects \"&\", \"|\" or \"]\" at character 10, where it ends."},
        {"[word \"a\"]", "The token query expects \"=\" or \"!=\" at character 7, where it has a quotation mark."},
        {"[tag=\"NN\"]",
         "The token query expects an attribute (word, lemma or pos), \"!\", \"(\" or \"]\" at character 2, where it "
         "has \"tag\"."},
        {"[word=\"a\" & tag=\"b\"]",
         "The token query expects an attribute (word, lemma or pos), \"!\" or \"(\" at character 13, where it has "
         "\"tag\"."},
        {"[word=\"a\" &]",
         "The token query expects an attribute (word, lemma or pos), \"!\" or \"(\" at character 12, where it has "
         "\"]\"."},
        {"[word=a]", "The token query expects a quoted expression at character 7, where it has \"a\"."},
        {"[word=\"a]",
         "The token query expects a quotation mark to close the one at character 7 at character 10, where it ends."},
        {"[word=\"a\\\"]",
         "The token query expects a quotation mark to close the one at character 7 at character 12, where it ends."},
        {"[(word=\"a\"]", "The token query expects \"&\", \"|\" or \")\" at character 11, where it has \"]\"."},
        {"\"a\" {2,x}", "The token query expects a whole number or \"}\" at character 8, where it has \"x\"."},
        {"\"a\"{2", "The token query expects \",\" or \"}\" at character 6, where it ends."},
        {"\"a\"{,2}", "The token query expects a whole number at character 5, where it has \",\"."},
        {"\"a\"{1,2", "The token query expects \"}\" at character 8, where it ends."},
        {"\"a\" )",
         "The token query expects \"[\", a quoted expression, a repeat or \"within\" at character 5, where it has "
         "\")\"."},
        {"\"a\"? ?",
         "The token query expects \"[\", a quoted expression or \"within\" at character 6, where it has \"?\"."},
        {"\"a\" within <s>", "The token query expects \"<s/>\" at character 12, where it has \"<\"."},
        {"\"a\" within", "The token query expects \"<s/>\" at character 11, where it ends."},
        {"\"a\" within <s/> \"b\"",
         "The token query expects the end of the query at character 17, where it has a quotation mark."},
        {"within <s/>",
         "The token query expects \"[\" or a quoted expression at character 1, where it has \"within\"."},
        // Characters, not bytes: "é" is two bytes of UTF-8 and one character.
        {"\"é\" [x]",
         "The token query expects an attribute (word, lemma or pos), \"!\", \"(\" or \"]\" at character 6, where it "
         "has \"x\"."},
        {"\"a\"{101}",
         "The token query repeats a token more than 100 times at character 5; a repeat may take at most 100 tokens."},
        {"\"a\"{1,1000000000000}",
         "The token query repeats a token more than 100 times at character 7; a repeat may take at most 100 tokens."},
        {"\"a\"{3,1}",
         "The token query repeats a token at least 3 but at most 1 times at character 4, which no number of tokens "
         "can be."},
        {"[word=\"(\"]",
         "The token query has an expression that is not valid at character 9: missing closing "
         "parenthesis."},
        {"\"é\" \"a[\"",
         "The token query has an expression that is not valid at character 8: missing terminating ] "
         "for character class."},
    };
    // Each query fails twice, once when it is only turned into a matcher and once through a full
    // search, and both must give the same sentence.
    for (const auto& c : cases) {
        // Read and compiled before any text: an analysis fails alike, whatever its texts.
        EXPECT_EQ(error_message([&] { token_query_of(token_search(c.query)); }), c.message) << c.query;
        // The fixture is a text that could be searched, so this shows that a faulty query is
        // reported even when there is something to read.
        EXPECT_EQ(error_message([&] { analyze("Search", {tagged_fixture()}, {}, token_search(c.query)); }), c.message)
            << c.query;
    }
    // An empty query gets a message of its own and not the one for a missing "[", which a query of
    // blanks receives.
    EXPECT_EQ(error_message([&] { token_query_of(token_search("")); }), "Enter a search query.");
    // The byte 0xFF occurs nowhere in valid UTF-8, so characters could not be counted here and the
    // message names no position.
    EXPECT_EQ(error_message([&] { parse_token_query("\"\xff\""); }), "The token query is not valid UTF-8 text.");
}

// Checks the parsed form itself: items in order, each with its repeat bounds and a condition that
// is either ANY or an index into nodes, whose operands are indexes into nodes again. The odd
// blanks and the tab in the query show that white space between the signs is skipped but still
// counted in positions.
TEST(TokenQuery, IsReadAsTheGrammarSays) {
    const TokenQuery q = parse_token_query(
        " [ lemma = \"make\" ] []{0,3}\t[pos!=\"N.*\" & !(word=\"a\" | word=\"b\")]+ "
        "\"x\"? within  <s/> ");
    // The size is asserted before the items are indexed, so a wrong parse ends the test here
    // instead of reading past the vector.
    ASSERT_EQ(q.items.size(), 4u);
    EXPECT_TRUE(q.within_sentence);
    // An item without a repeat sign is stored as 1 to 1, so the matcher needs no separate case for
    // it.
    EXPECT_EQ(q.items[0].min, 1u);
    EXPECT_EQ(q.items[0].max, 1u);
    // [] has no condition node at all and adds nothing to tests, which is why the five tests below
    // come from the other three items.
    EXPECT_EQ(q.items[1].condition, TokenItem::ANY);
    EXPECT_EQ(q.items[1].min, 0u);
    EXPECT_EQ(q.items[1].max, 3u);
    EXPECT_EQ(q.items[2].min, 1u);
    EXPECT_EQ(q.items[2].max, MAX_REPEAT);  // "+" is bounded too
    EXPECT_EQ(q.items[3].max, 1u);
    // Tests are kept flat, in the order in which they are written: make, N.*, a, b, x. That makes
    // index 4 the test of the last item.
    ASSERT_EQ(q.tests.size(), 5u);
    // The last number is the position of the first character inside the quotes, counted from 1:
    // the opening quote is character 12, so "make" starts at 13. Faults inside an expression are
    // reported from this position.
    EXPECT_EQ(q.tests[0], (AttributeTest{TokenAttribute::lemma, false, "make", 13}));
    // "!=" is kept as a flag of the test, whereas "!" before a group becomes a negation node, as
    // the third item shows further down.
    EXPECT_EQ(q.tests[1], (AttributeTest{TokenAttribute::pos, true, "N.*", 36}));
    EXPECT_EQ(q.tests[4], (AttributeTest{TokenAttribute::word, false, "x", 69}));
    // The third item: an "&" of a tag test and the negation of an "|".
    const ConditionNode& all = q.nodes[static_cast<size_t>(q.items[2].condition)];
    ASSERT_EQ(all.kind, ConditionNode::Kind::all);
    // The operands stand in written order, so index 0 is the tag test and index 1 the negated
    // group; the size is asserted first because index 1 is read next.
    ASSERT_EQ(all.operands.size(), 2u);
    const ConditionNode& negation = q.nodes[all.operands[1]];
    ASSERT_EQ(negation.kind, ConditionNode::Kind::negation);
    EXPECT_EQ(q.nodes[negation.operands[0]].kind, ConditionNode::Kind::any);
    // A literal of any text reads back as an expression that stands for exactly that text.
    for (const std::string text : {"e.g.", "a \"quoted\" word", "C++", "back\\slash", "(x)"}) {
        // The literal goes through two layers of reading, the quotes of the query and the
        // expression inside them. The sample texts hold characters that mean something in each:
        // quotation marks and a backslash for the first, full stops, plus signs and parentheses
        // for the second.
        const TokenQuery literal = parse_token_query("[word=\"" + token_query_literal(text) + "\"]");
        // Going back to the plain text is also what tells a plain word from a real expression such
        // as "dr.*", for which no single text stands.
        EXPECT_EQ(plain_text_of(literal.tests.at(0).expression), text);
    }
}

// A batch search reads each item as a token query; a faulty item fails before any text, named.
TEST(TokenQuery, BatchItemsAreTokenQueriesWhenTheBoxIsOn) {
    // The query itself stays empty in this test: the items take its place, so the message about an
    // empty query must not appear.
    const Docs docs{tagged_fixture()};
    AnalysisSettings cfg = token_search("");
    // The third item is the second with blanks around it and counts as the same item, so it adds
    // no hits and uses up no numbers.
    cfg.user_items = std::vector<std::string>{"[lemma=\"make\"] [pos=\"N.*\"]", "\"very\"+", " \"very\"+ ", "\"the\""};
    const ResultTable t = analyze("Search", docs, {}, cfg);
    // Sorted by the hits' texts; numbered item by item, each distinct item once.
    EXPECT_EQ(hits_of(t), "Make tea|MAKING people|The|the|the|very very");
    std::vector<int64_t> ranks;
    for (const auto& row : t.rows) ranks.push_back(std::get<int64_t>(row[0]));
    // Numbers are given before sorting: the first item takes 1 and 2, "very"+ takes 3 and "the"
    // takes 4 to 6. Sorting by text then puts "very very" last, still carrying its 3.
    EXPECT_EQ(ranks, (std::vector<int64_t>{1, 2, 4, 5, 6, 3}));
    // The contexts are filed under the same numbers as the rows, and with a single document each
    // of them must point to document 0.
    for (const auto& [rank, ref] : t.contexts) EXPECT_EQ(ref.doc, 0);
    // The valid item comes first to show that one good item does not let the search begin. The
    // position is counted within the faulty item, 13 characters long, and not across the whole
    // list.
    cfg.user_items = std::vector<std::string>{"\"fine\"", "[lemma=\"make\""};
    EXPECT_EQ(error_message([&] { analyze("Search", docs, {}, cfg); }),
              "The token query of the item \"[lemma=\"make\"\" expects \"&\", \"|\" or \"]\" at character 14, where it "
              "ends.");
    // The check can be made without any documents and must give the same sentence as the search.
    EXPECT_EQ(error_message([&] { check_token_queries("Search", cfg); }),
              "The token query of the item \"[lemma=\"make\"\" expects \"&\", \"|\" or \"]\" at character 14, where it "
              "ends.");
    // The same items as plain words are a plain batch search, as before.
    cfg.token_query.reset();
    // With the switch unset, "very" is found twice as a plain word, where the token query "very"+
    // gave one hit for the pair.
    cfg.user_items = std::vector<std::string>{"very", "the"};
    EXPECT_EQ(hits_of(analyze("Search", docs, {}, cfg)), "The|the|the|very|very");
}

// The node of a collocation and the hits of a distribution are the token query's matches.
TEST(TokenQuery, CollocationNodesAndDistributionsAreItsMatches) {
    // A window of one token on each side keeps the result small enough to work out by hand from
    // the fixture.
    const Docs docs{tagged_fixture()};
    AnalysisSettings cfg = token_search("[lemma=\"make\"] [pos=\"N.*\"]");
    cfg.left = 1;
    cfg.right = 1;
    const ResultTable colloc = analyze("Collocation", docs, {}, cfg);
    // Two nodes ("Make tea", "MAKING people"): the first has only its right neighbour, the second
    // both, and the tokens of a node are not its own collocates.
    EXPECT_EQ(colloc.note.substr(0, colloc.note.find('.')), "Node hits: 2; valid window positions: 3");
    std::vector<std::string> collocates = text_column(colloc, 1);
    // Sorted here because the table has an order of its own that this test does not care about.
    // "exgx" and "the" surround "MAKING people", the latter from the next sentence, so the window
    // runs over sentence ends; the comma follows "Make tea".
    std::sort(collocates.begin(), collocates.end());
    EXPECT_EQ(collocates, (std::vector<std::string>{",", "exgx", "the"}));

    // A distribution has one row for each document, here with the token count in column 3 and the
    // hits in column 4. The 26 tokens are 5 + 7 + 9 + 5 and include the punctuation, which has
    // lines of its own in the fixture.
    const ResultTable dist = analyze("Distribution", docs, {}, token_search("[lemma=\"make\"]"));
    ASSERT_EQ(dist.rows.size(), 1u);
    EXPECT_EQ(std::get<int64_t>(dist.rows[0][3]), 26);  // tokens
    EXPECT_EQ(std::get<int64_t>(dist.rows[0][4]), 4);   // hits
    // A faulty node fails before any text.
    EXPECT_EQ(error_message([&] { analyze("Collocation", docs, {}, token_search("[lemma=")); }),
              "The token query expects a quoted expression at character 8, where it ends.");
}

// Held rows, places cut in the window and the command line's stream give the same lines, through a
// token cache or without one.
TEST(TokenQuery, EveryOutputOfTheSearchGivesTheSameLines) {
    // One tagged and one plain document, so the outputs are compared over both kinds of text and
    // across the change from one document to the next.
    const Docs docs{tagged_fixture(), make_document("plain.txt", "g", "People make tea.\nThey make it well.")};
    // The gap of at most 2 decides the plain text: the first "make" is followed by tea, They,
    // make, it, so "it" would need a gap of 3 and there is no hit, while the second "make" has
    // "it" right after it.
    const AnalysisSettings cfg = token_search("[lemma=\"make\"] []{0,2} [pos=\"N.*\" | word=\"it\"]");
    const ResultTable rows = analyze("Search", docs, {}, cfg);
    EXPECT_EQ(hits_of(rows), "Make tea|made a big mess|makes the best coffee|MAKING people|make it");
    // One cache is shared by the next runs: the first fills it, and the second must give the same
    // rows from what was stored.
    TokenCache cache(1000);
    EXPECT_EQ(analyze("Search", docs, {}, cfg, &cache).rows, rows.rows);
    EXPECT_EQ(analyze("Search", docs, {}, cfg, &cache).rows, rows.rows);  // from the cache
    const ResultTable places = analyze_with_places("Search", docs, {}, cfg, &cache);
    // Asserted because the loop below goes through this pointer; the equal size makes every index
    // of the held rows valid for the source as well.
    ASSERT_TRUE(places.source);
    ASSERT_EQ(places.source->size(), rows.rows.size());
    // One row is reused for all calls, so row_into must replace what the previous call left in it
    // and not append to it.
    Row row;
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        places.source->row_into(i, row);
        EXPECT_EQ(row, rows.rows[i]) << i;
    }
    // Checks first that this search may be streamed at all with these settings, since the
    // comparison below rests on it.
    ASSERT_TRUE(streams_rows("Search", cfg));
    // Formatted on any thread, written in order.
    std::string streamed, held;
    // The first function captures nothing and writes only into the string it is handed, so it can
    // run on several threads at once. The second appends to a shared string without a lock and
    // relies on being called for one piece at a time, in row order.
    search_streamed(
        docs, cfg, [](const Row& r, std::string& out) { append_serialized(out, r); },
        [&](std::string_view text, size_t) { streamed += text; });
    // The held rows go through the same serializer, so any difference between the two strings
    // comes from the rows or their order and not from the formatting.
    for (const auto& r : rows.rows) append_serialized(held, r);
    EXPECT_EQ(streamed, held);
    EXPECT_EQ(rows.contexts, analyze("Search", docs, {}, cfg).contexts);
}

// Off, the box changes nothing: every road reads the query as characters, as before.
TEST(TokenQuery, OffItLeavesPlainAndRegexQueriesAsTheyWere) {
    const Docs docs{tagged_fixture(), make_document("plain.txt", "g", "People make tea.\nThey make [it] well.")};
    // Three actions, two kinds of query and three texts make 18 combinations, of which the three
    // with "[it]" as an expression are skipped. "[it]" is the telling query, since it would be a
    // faulty token query and must be read as plain characters here.
    for (const std::string action : {"Search", "Collocation", "Distribution"})
        for (const bool regex : {false, true})
            for (const std::string query : {"make", "[it]", "ma(ke|de)"}) {
                // Compares a switch that was never set with one set to false; the two are distinct
                // values of the setting and must act alike.
                AnalysisSettings absent;
                absent.query = query;
                absent.regex = regex;
                AnalysisSettings off = absent;
                off.token_query = false;
                if (regex && query == "[it]") continue;  // a character class, fine but no word
                const ResultTable a = analyze(action, docs, {}, absent);
                const ResultTable b = analyze(action, docs, {}, off);
                EXPECT_EQ(b.headers, a.headers);
                EXPECT_EQ(b.rows, a.rows) << action << " " << query;
                EXPECT_EQ(b.note, a.note);
                EXPECT_EQ(b.contexts, a.contexts);
            }
    AnalysisSettings literal;
    literal.query = "[it]";
    EXPECT_EQ(hits_of(analyze("Search", docs, {}, literal)), "");  // no word edge before "["
    // The brackets in the plain text do not belong to the word, so "it" is found inside them once.
    literal.query = "it";
    EXPECT_EQ(hits_of(analyze("Search", docs, {}, literal)), "it");
}

// ---- A real tagged corpus against a matcher of this file --------------------------------------

// One condition of the independent matcher: a predicate over a tagged token.
using Predicate = std::function<bool(const TaggedToken&)>;
// One item of a query written out by hand: a condition and the least and greatest number of tokens
// in a row that must satisfy it.
struct Step {
    Predicate holds;
    size_t min;
    size_t max;
};

// Three vectors of equal length with one entry for each token, so an index found in one is valid
// in the others.
struct Flat {
    std::vector<TaggedToken> tokens;
    std::vector<bool> sentence_start;
    std::vector<int64_t> starts;  // code points of each token in the document's text
};

// The tokens of a tagged text in order, with where each starts in the text the engine makes of them
// (words joined by spaces, a sentence a line; the tagger keeps ASCII words only).
Flat flatten(const std::vector<TaggedSentence>& sentences) {
    Flat f;
    // Counts bytes, which equal code points only because the words are ASCII. The 1 added after
    // each word stands for the blank or the line break behind it: after "Make" at 0, the next word
    // starts at 5.
    int64_t at = 0;
    for (const auto& s : sentences)
        for (size_t i = 0; i < s.size(); ++i) {
            f.tokens.push_back(s[i]);
            f.sentence_start.push_back(i == 0);
            f.starts.push_back(at);
            at += static_cast<int64_t>(s[i].word.size()) + 1;
        }
    return f;
}

// The longest match of steps[k...] from token t on, by trying every count (backtracking); -1 when
// none. `first` is where the match began, for the sentence rule.
int64_t longest(const Flat& f, const std::vector<Step>& steps, size_t k, size_t t, size_t first, bool within) {
    // All steps are used up, so t is one past the last token of the match. With no token taken it
    // equals the starting token, which the caller has to tell apart from a real match.
    if (k == steps.size()) return static_cast<int64_t>(t);
    int64_t best = -1;
    size_t taken = 0;
    size_t at = t;
    while (true) {
        // Tried before a further token is taken, so a count of zero is covered when the minimum is
        // 0. A failed try returns -1 and leaves best as it was. For a step of 0 to 3, the rest is
        // tried after 0, 1, 2 and 3 tokens, and the furthest end wins.
        if (taken >= steps[k].min) best = std::max(best, longest(f, steps, k + 1, at, first, within));
        if (taken == steps[k].max || at >= f.tokens.size()) break;
        // The first token of a match may open a sentence, so the rule applies only to tokens after
        // it: one that opens a sentence would carry the match over the border.
        if (within && at > first && f.sentence_start[at]) break;
        if (!steps[k].holds(f.tokens[at])) break;
        ++taken;
        ++at;
    }
    return best;
}

// Every match, leftmost, longest, not overlapping, holding a token: (start, end) in code points.
std::vector<std::pair<int64_t, int64_t>> matches_here(const Flat& f, const std::vector<Step>& steps, bool within) {
    std::vector<std::pair<int64_t, int64_t>> out;
    // The loop head does not advance t, because the step depends on whether a match was found.
    for (size_t t = 0; t < f.tokens.size();) {
        const int64_t end = longest(f, steps, 0, t, t, within);
        // Covers both no match (-1) and a match that took no token (end equal to t). Moving on by
        // one is what keeps a query made only of optional items from looping for ever.
        if (end <= static_cast<int64_t>(t)) {
            ++t;
            continue;
        }
        const auto last = static_cast<size_t>(end - 1);
        // The end is the start of the last token plus its length, so the blank or line break
        // behind it stays outside, as in the positions the search reports.
        out.emplace_back(f.starts[t], f.starts[last] + static_cast<int64_t>(f.tokens[last].word.size()));
        // Going on from the end of the match keeps matches from overlapping; it is larger than t
        // here, so the loop always moves forward.
        t = static_cast<size_t>(end);
    }
    return out;
}

// Builds a condition on one field of a token. Folding case is the default, for words and lemmas in
// a caseless query; callers pass false for tags, which the engine compares with case in every
// query.
Predicate matching(std::string TaggedToken::*field, const std::string& pattern, bool icase = true) {
    const std::regex re(pattern, icase ? std::regex::ECMAScript | std::regex::icase : std::regex::ECMAScript);
    // The compiled expression is captured by value, so the predicate can be stored in a Step after
    // this function has returned.
    return [re, field](const TaggedToken& t) {
        // A token without a lemma has its word as lemma.
        const std::string& value = field == &TaggedToken::lemma && t.lemma.empty() ? t.word : t.*field;
        // regex_match asks for the whole value, in line with the query rule that "ma" does not
        // find "make".
        return std::regex_match(value, re);
    };
}

// The counterpart of [] in a query; how often it applies is set by the bounds of its Step.
Predicate any_token() {
    return [](const TaggedToken&) { return true; };
}

// The query text and the steps say the same thing twice, once for the engine and once for the
// matcher here, so a change to one needs the same change to the other. "?" is written as 0 to 1,
// "+" as 1 to 100 and "*" as 0 to 100.
struct CorpusQuery {
    const char* query;
    bool case_sensitive;
    std::vector<Step> steps;
    bool within;
};

TEST(TokenQuery, ARealTaggedCorpusMatchesAsAMatcherOfItsOwnTokensSays) {
    REQUIRE_CORPUS(archive, "inaugural.zip");
    const char* const names[] = {"1789-Washington", "1797-Adams", "1801-Jefferson", "1829-Jackson", "1861-Lincoln"};
    // flats, docs and names run in parallel: the same index means the same speech in all three,
    // and the comparison at the end relies on it.
    std::vector<Flat> flats;
    Docs docs;
    AnnotationChoice how;
    how.kind = AnnotationKind::vertical;
    for (const char* name : names) {
        const auto sentences =
            tag_english(zip_member_text(archive.string(), std::string("inaugural/") + name + ".txt"));
        // The flat tokens and the document come from the same tagged sentences, so a difference in
        // the results cannot come from the tagging.
        flats.push_back(flatten(sentences));
        AnnotatedText a = read_annotated(as_vertical(sentences), how, name);
        docs.push_back(std::make_shared<Document>(name, "", std::move(a.text), "", std::move(a.annotation)));
    }
    // Short names for the fields that matching reads. Two of the steps below hold them by
    // reference, so they must stay alive for as long as queries is used.
    const auto word = &TaggedToken::word;
    const auto lemma = &TaggedToken::lemma;
    const auto tag = &TaggedToken::tag;
    // Takes its predicate by value and keeps a copy inside the new one, so a temporary from
    // matching can be handed in.
    const auto not_ = [](Predicate p) { return [p](const TaggedToken& t) { return !p(t); }; };
    const std::vector<CorpusQuery> queries = {
        {"[lemma=\"have\"] []{0,3} [pos=\"N.*\"]",
         false,
         {{matching(lemma, "have"), 1, 1}, {any_token(), 0, 3}, {matching(tag, "N.*", false), 1, 1}},
         false},
        {"[pos=\"AT0\"] [pos=\"NN1\"]+",
         false,
         {{matching(tag, "AT0", false), 1, 1}, {matching(tag, "NN1", false), 1, 100}},
         false},
        {"\"the\" [pos!=\"N.*\"] within <s/>",
         false,
         {{matching(word, "the"), 1, 1}, {not_(matching(tag, "N.*", false)), 1, 1}},
         true},
        {"\"The\" [pos=\"NN.\"]",
         true,
         {{matching(word, "The", false), 1, 1}, {matching(tag, "NN.", false), 1, 1}},
         false},
        {"[pos=\"PRP\"] [] [pos=\"NN.\" | lemma=\"people\"] within <s/>",
         false,
         {{matching(tag, "PRP", false), 1, 1},
          {any_token(), 1, 1},
          {[&](const TaggedToken& t) { return matching(tag, "NN.", false)(t) || matching(lemma, "people")(t); }, 1, 1}},
         true},
        {"[pos=\"DPS\"] []? [word=\".*ing|.*ed\" & !lemma=\"be\"]",
         false,
         {{matching(tag, "DPS", false), 1, 1},
          {any_token(), 0, 1},
          {[&](const TaggedToken& t) { return matching(word, ".*ing|.*ed")(t) && !matching(lemma, "be")(t); }, 1, 1}},
         false},
        {"[pos=\"AV0\"]* [pos=\"VV.|NN1\"]{2,3}",
         false,
         {{matching(tag, "AV0", false), 0, 100}, {matching(tag, "VV.|NN1", false), 2, 3}},
         false},
    };
    for (const auto& q : queries) {
        SCOPED_TRACE(q.query);
        const ResultTable t = analyze("Search", docs, {}, token_search(q.query, q.case_sensitive));
        std::vector<std::vector<std::pair<int64_t, int64_t>>> got(docs.size());
        // Sorts the reported positions by document. Their order within a document is kept and
        // compared too, so the contexts have to come in text order, as matches_here lists its own.
        for (const auto& [rank, ref] : t.contexts) got[static_cast<size_t>(ref.doc)].emplace_back(ref.start, ref.end);
        size_t total = 0;
        for (size_t d = 0; d < docs.size(); ++d) {
            const auto expected = matches_here(flats[d], q.steps, q.within);
            // Counted over all speeches, so a query may find nothing in one of them without
            // failing the check on the total.
            total += expected.size();
            EXPECT_EQ(got[d], expected) << names[d];
        }
        EXPECT_GT(total, 5u);  // every query finds something, so the comparison says something
    }
}

}  // namespace
