// Token queries: the reader of the query language over any bytes (the first byte sets Case). A
// query that does not read fails with one sentence naming a character of the query, or the end just
// after it; one that reads is a well-formed tree within the repeat's bound, and searching a tagged
// and a plain text with it gives matches in order, apart, each of whole tokens inside the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/analysis/token_query_match.h"
#include "engine/records/errors.h"
#include "engine/text/annotation_formats.h"
#include "engine/text/token_pattern.h"
#include "engine/text/token_query.h"
#include "engine/text/utf8.h"
#include "engine/text/utf8_check.h"
#include "fuzz/support.h"

namespace {

const tess::Docs& texts() {
    static const tess::Docs docs = [] {
        tess::AnnotationChoice how;
        how.kind = tess::AnnotationKind::vertical;
        const char* vertical =
            "The\tAT0\tthe\ncats\tNN2\tcat\nmade\tVVD\tmake\na\tAT0\ta\nmess\tNN1\tmess\n.\tPUN\t.\n\n"
            "She\tPNP\tshe\nmakes\tVVZ\tmake\ne.g.\tAV0\nBob\n\"\tPUQ\t\"\n\xE4\xBA\xBA\tNN1\t\xE4\xBA\xBA\n";
        return tess::Docs{tess::make_annotated_document("a.vrt", "", tess::read_annotated(vertical, how, "a.vrt")),
                          tess::make_document("b.txt", "",
                                              "People make tea, and people\nmake it. \xC3\x9F Stra\xC3\x9F"
                                              "e 12 e.g.")};
    }();
    return docs;
}

void check_tree(const tess::TokenQuery& q, int64_t characters) {
    fuzz::check(!q.items.empty(), "a query read without an item");
    for (const auto& item : q.items) {
        fuzz::check(item.min <= item.max && item.max <= tess::MAX_REPEAT, "a repeat beyond its bounds");
        fuzz::check(item.condition == tess::TokenItem::ANY ||
                        (item.condition >= 0 && static_cast<size_t>(item.condition) < q.nodes.size()),
                    "an item's condition is no node");
    }
    for (size_t n = 0; n < q.nodes.size(); ++n) {
        const auto& node = q.nodes[n];
        if (node.kind == tess::ConditionNode::Kind::test) {
            fuzz::check(node.test < q.tests.size(), "a node names no test");
            continue;
        }
        fuzz::check(!node.operands.empty(), "an operator without operands");
        // Operands are made before the node that joins them.
        for (uint32_t o : node.operands) fuzz::check(o < n, "an operand made after its operator");
    }
    for (const auto& t : q.tests) {
        fuzz::check(t.at >= 1 && t.at <= characters + 1, "an expression placed outside the query");
        fuzz::check_utf8(t.expression, "an expression");
    }
}

void check_matches(const tess::TokenQueryMatcher& matcher) {
    for (const auto& d : texts()) {
        const tess::TokenVector tokens = tess::_tokenize_pattern(d->text, tess::document_pattern(*d, {}));
        int64_t last_end = -1;
        const auto hits = matcher.hits(*d, tokens);
        if (!hits.empty()) fuzz::check(matcher.may_match(*d), "a text with a match said to hold none");
        for (const auto& h : hits) {
            fuzz::check(h.start < h.end && h.start >= last_end, "matches out of order, empty or overlapping");
            fuzz::check(h.byte_end <= d->text.size() &&
                            d->slice(h.start, h.end) ==
                                std::string_view(d->text).substr(h.byte_start, h.byte_end - h.byte_start),
                        "a match's bytes and code points differ");
            bool starts = false, ends = false;
            for (const auto& t : tokens) {
                starts = starts || t.byte_start == h.byte_start;
                ends = ends || t.byte_end == h.byte_end;
            }
            fuzz::check(starts && ends, "a match that does not begin and end with a token");
            last_end = h.end;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    const bool case_sensitive = (bytes[0] & 1) != 0;
    const std::string_view query(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    // A text quoted into a query by the drill-downs reads back as exactly that text.
    if (tess::is_valid_utf8(query) && !query.empty()) {
        const tess::TokenQuery literal = tess::parse_token_query("\"" + tess::token_query_literal(query) + "\"");
        fuzz::check(tess::plain_text_of(literal.tests.at(0).expression) == query, "a literal reads back otherwise");
    }
    tess::TokenQuery q;
    try {
        q = tess::parse_token_query(query);
    } catch (const tess::TokenQuerySyntaxError& e) {
        fuzz::check_sentence(e.what());
        fuzz::check(e.position >= 1 && e.position <= tess::utf8::count(query) + 1, "a fault placed outside the query");
        return 0;
    } catch (const tess::Error& e) {
        fuzz::check_sentence(e.what());
        return 0;
    }
    check_tree(q, tess::utf8::count(query));
    try {
        const tess::TokenQueryMatcher matcher(std::move(q), case_sensitive);
        check_matches(matcher);
    } catch (const tess::Error& e) {
        fuzz::check_sentence(e.what());
    }
    return 0;
}
