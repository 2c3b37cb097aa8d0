// The record codec: every value arrives exactly as sent, and no damaged record is ever misread.
#include <bit>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/worker/codec.h"
#include "engine/text/segment_words.h"
#include "engine/analysis/analyze.h"
#include "engine/analysis/concordance_source.h"

// The settings' fields that format 5 added, each one presence byte at the end of a record when
// absent: the extra statistics, the minimum frequency, the segmentation dictionary, the choice to
// show tags, the profile's view and the token query. A record of an older format is one of format 5
// without them.
constexpr size_t SETTINGS_SINCE_5 = 6;

namespace {

using namespace tess;
using namespace tess::worker;

ResultTable every_kind_of_cell() {
    ResultTable t;
    t.headers = {"Rank", "Term", "Frequency", "Score", "Ünïcödé 中文"};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> reals = {
        0.0, -0.0, 1e-05, 0.1 + 0.2, 12.0, -3.25e300, 4.9e-324, inf, -inf, nan, std::numeric_limits<double>::max()};
    int64_t rank = 1;
    for (double v : reals)
        t.rows.push_back({Cell{rank++}, Cell{std::string("w\tith\nbreaks\0and nul", 20)}, Cell{int64_t{-1}}, Cell{v},
                          Cell{std::string()}});
    t.rows.push_back({Cell{std::numeric_limits<int64_t>::min()}, Cell{std::numeric_limits<int64_t>::max()}});
    t.rows.push_back({});
    t.note = "A note with \"quotes\" and 1,200 texts";
    t.contexts = {{1, {0, 3, 9}}, {-7, {2, 0, 0}}, {std::numeric_limits<int64_t>::max(), {5, 100, 104}}};
    return t;
}

// Reals compare by bit pattern: == would accept 0.0 for -0.0 and reject every NaN.
void expect_same_bits(const ResultTable& a, const ResultTable& b) {
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (size_t r = 0; r < a.rows.size(); ++r) {
        ASSERT_EQ(a.rows[r].size(), b.rows[r].size());
        for (size_t c = 0; c < a.rows[r].size(); ++c) {
            ASSERT_EQ(a.rows[r][c].index(), b.rows[r][c].index()) << "row " << r << " column " << c;
            if (auto* x = std::get_if<double>(&a.rows[r][c]))
                EXPECT_EQ(std::bit_cast<uint64_t>(*x), std::bit_cast<uint64_t>(std::get<double>(b.rows[r][c])))
                    << "row " << r;
            else
                EXPECT_EQ(a.rows[r][c], b.rows[r][c]) << "row " << r << " column " << c;
        }
    }
}

TEST(WorkerCodec, TableRoundTripKeepsEveryCellKindAndEveryRealExactly) {
    ResultTable sent = every_kind_of_cell();
    ResultTable got = decode_table(flatten(encode(sent)));
    EXPECT_EQ(got.headers, sent.headers);
    EXPECT_EQ(got.note, sent.note);
    EXPECT_EQ(got.contexts, sent.contexts);
    expect_same_bits(sent, got);
    EXPECT_TRUE(std::signbit(std::get<double>(got.rows[1][3])));
    EXPECT_TRUE(std::isnan(std::get<double>(got.rows[9][3])));
}

TEST(WorkerCodec, AbsentAndPresentSettingsStayApart) {
    AnalysisSettings none;   // every field absent
    AnalysisSettings empty;  // every field present with an empty or false value
    empty.query = "";
    empty.regex = false;
    empty.case_sensitive = false;
    empty.token_mode = "";
    empty.token_pattern = "";
    empty.auto_pattern = false;
    empty.term_tokens = std::vector<std::string>{};
    empty.mode = "";
    empty.n = 0;
    empty.span = 0;
    empty.left = 0;
    empty.right = 0;
    empty.levels = std::vector<VocabularyLevel>{};
    empty.user_items = std::vector<std::string>{};
    empty.user_exclude = false;
    empty.collocate = "";
    empty.filter = "";
    empty.exclude = false;
    AnalysisSettings full;
    full.query = "free(dom)?";
    full.regex = true;
    full.case_sensitive = true;
    full.token_mode = "Word";
    full.token_pattern = "\\w+";
    full.auto_pattern = true;
    full.term_tokens = std::vector<std::string>{"free", "dom"};
    full.mode = "Word";
    full.n = 5;
    full.span = -15;
    full.left = std::numeric_limits<int64_t>::min();
    full.right = std::numeric_limits<int64_t>::max();
    full.levels = std::vector<VocabularyLevel>{{"K1", {{"cats", "cat"}, {"cat", "cat"}}}, {"empty", {}}};
    full.user_items = std::vector<std::string>{"a b", "中文"};
    full.user_exclude = true;
    full.collocate = "mat";
    full.filter = "^x";
    full.exclude = true;

    auto same = [](const AnalysisSettings& a, const AnalysisSettings& b) {
        auto levels = [](const AnalysisSettings& s) {
            std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> out;
            if (s.levels)
                for (const auto& l : *s.levels) out.push_back({l.name, l.mapping});
            return std::make_pair(s.levels.has_value(), out);
        };
        return a.query == b.query && a.regex == b.regex && a.case_sensitive == b.case_sensitive &&
               a.token_mode == b.token_mode && a.token_pattern == b.token_pattern && a.auto_pattern == b.auto_pattern &&
               a.term_tokens == b.term_tokens && a.mode == b.mode && a.n == b.n && a.span == b.span &&
               a.left == b.left && a.right == b.right && levels(a) == levels(b) && a.user_items == b.user_items &&
               a.user_exclude == b.user_exclude && a.collocate == b.collocate && a.filter == b.filter &&
               a.exclude == b.exclude;
    };
    for (const auto* s : {&none, &empty, &full}) EXPECT_TRUE(same(*s, decode_settings(flatten(encode(*s)))));
    EXPECT_FALSE(same(none, empty));  // the comparison itself tells absent from present
    AnalysisSettings back = decode_settings(flatten(encode(none)));
    EXPECT_FALSE(back.collocate.has_value());
    EXPECT_FALSE(back.term_tokens.has_value());
}

TEST(WorkerCodec, RequestCarriesKeysWithAndWithoutTheirTexts) {
    std::string big(300 * 1024, 'x');  // long enough to travel by reference, not by copy
    big += " ünïcödé";
    auto held = make_document("held.txt", "A", "short text", "/c/held.txt");
    auto sent = make_document("big.txt", "sub/dir", big, "/c/a.zip::big.txt");
    AnalysisRequest r{
        "Keyword", {{key_of(*held), nullptr}, {key_of(*sent), sent}}, {{key_of(*held), held}}, AnalysisSettings{}};
    Request q = decode_request(flatten(encode(Request{"analyze", r})));
    ASSERT_EQ(q.task, "analyze");
    auto& got = std::get<AnalysisRequest>(q.payload);
    EXPECT_EQ(got.action, "Keyword");
    ASSERT_EQ(got.docs.size(), 2u);
    EXPECT_EQ(got.docs[0].key, key_of(*held));
    EXPECT_FALSE(got.docs[0].document);
    ASSERT_TRUE(got.docs[1].document);
    EXPECT_EQ(got.docs[1].key, key_of(*sent));
    EXPECT_EQ(got.docs[1].document->text, big);
    EXPECT_EQ(got.docs[1].document->group, "sub/dir");
    EXPECT_EQ(got.docs[1].document->source, "/c/a.zip::big.txt");
    EXPECT_EQ(got.docs[1].document->language(), sent->language());
    EXPECT_NE(got.docs[1].document->id(), sent->id());  // the receiver's own copy
    ASSERT_EQ(got.refs.size(), 1u);
    EXPECT_EQ(got.refs[0].document->text, "short text");

    ImportRequest imp{{"/a", "/b c/ü.txt"}, "GB18030", {}};
    auto back = std::get<ImportRequest>(decode_request(flatten(encode(Request{"import", imp}))).payload);
    EXPECT_EQ(back.paths, imp.paths);
    EXPECT_EQ(back.encoding, "GB18030");
}

TEST(WorkerCodec, EveryReplyKindRoundTrips) {
    ImportResult imported{
        {make_document("a.txt", "g", "text a", "/g/a.txt")},
        {"b.txt: could not be read."},
        {"a.txt: read as Windows-1252, but it looks like KOI8-R text; open it again with that encoding."}};
    const std::vector<Reply> replies = {Reply::ready(), Reply::ok(every_kind_of_cell()), Reply::ok(imported),
                                        Reply::error("The background process ran out of memory."), Reply::error("")};
    for (const auto& r : replies) {
        Reply got = decode_reply(flatten(encode(r)));
        EXPECT_EQ(got.state, r.state);
        ASSERT_EQ(got.data.index(), r.data.index()) << r.state;
        EXPECT_EQ(got.message(), r.message());
        if (auto* i = std::get_if<ImportResult>(&got.data)) {
            ASSERT_EQ(i->documents.size(), 1u);
            EXPECT_EQ(i->documents[0]->name, "a.txt");
            EXPECT_EQ(i->documents[0]->text, "text a");
            EXPECT_EQ(i->errors, imported.errors);
            EXPECT_EQ(i->notices, imported.notices);
        }
    }
}

// Every record cut short, and every record with a byte too many, is refused: no prefix of a valid
// record may read as a record, whatever length field it happens to end in.
TEST(WorkerCodec, DamagedRecordsAreRefusedNeverMisread) {
    auto doc = make_document("a.txt", "g", "some text", "/a.txt");
    AnalysisSettings cfg;
    cfg.levels = std::vector<VocabularyLevel>{{"K1", {{"a", "a"}}}};
    cfg.collocate = "";
    const std::string request = flatten(encode(Request{"analyze", AnalysisRequest{"Search", entries({doc}), {}, cfg}}));
    const std::string reply = flatten(encode(Reply::ok(every_kind_of_cell())));
    for (size_t n = 0; n < request.size(); ++n)
        EXPECT_THROW(decode_request(std::string_view(request).substr(0, n)), MalformedRecord) << n;
    for (size_t n = 0; n < reply.size(); ++n)
        EXPECT_THROW(decode_reply(std::string_view(reply).substr(0, n)), MalformedRecord) << n;
    EXPECT_THROW(decode_request(request + '\0'), MalformedRecord);
    EXPECT_THROW(decode_reply(reply + '\0'), MalformedRecord);
}

TEST(WorkerCodec, ImpossibleValuesAreRefused) {
    auto u64 = [](uint64_t v) {
        std::string s;
        for (int i = 0; i < 8; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    auto text = [&](const std::string& t) { return u64(t.size()) + t; };
    const std::string format = "\x01";
    const struct {
        const char* what;
        std::string record;
    } cases[] = {
        {"a later format", "\x06" + text("analyze") + '\0'},
        {"no format", "\x00" + text("analyze") + '\0'},
        {"a text longer than the record", format + u64(uint64_t{1} << 62) + "analyze"},
        {"a payload of an unknown kind", format + text("analyze") + '\x07'},
        {"a presence flag of 2", format + text("analyze") + '\x01' + text("Search") + u64(1) + u64(7) + u64(7) +
                                     text("a.txt") + text("") + text("") + '\x02'},
        {"more paths than bytes", format + text("import") + '\x02' + u64(~uint64_t{0}) + text("/a")},
        {"an empty record", ""},
    };
    for (const auto& c : cases) EXPECT_THROW(decode_request(c.record), MalformedRecord) << c.what;

    // A well-formed request built the same way is read, so the cases fail for the reason named.
    Request ok = decode_request(format + text("import") + '\x02' + u64(1) + text("/a") + text("Auto"));
    EXPECT_EQ(std::get<ImportRequest>(ok.payload).paths, std::vector<std::string>{"/a"});

    const struct {
        const char* what;
        std::string record;
    } replies[] = {
        {"a map that repeats a key", format + text("ok") + '\x01' + u64(1) + text("Rank") + u64(0) + text("") + u64(2) +
                                         u64(1) + u64(0) + u64(0) + u64(0) + u64(1) + u64(0) + u64(0) + u64(0)},
        {"a cell of an unknown kind", format + text("ok") + '\x01' + u64(1) + text("Rank") + u64(1) + u64(1) + '\x03'},
        {"an absent imported document", format + text("ok") + '\x02' + u64(1) + '\x00' + u64(0)},
    };
    for (const auto& c : replies) EXPECT_THROW(decode_reply(c.record), MalformedRecord) << c.what;
}

}  // namespace

namespace {

using namespace tess;
using namespace tess::worker;

// Word segmentation travels with the settings; a window of the format before it still reaches a
// worker that reads it as off.
// A progress record reads back exactly, and is known as one even when its contents are damaged, so
// the window can pass it over; the answers of older formats, which never held one, read unchanged.
TEST(WorkerCodec, ProgressRecordsTravelAndOlderAnswersStillRead) {
    for (const auto& [done, total] :
         std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}, {3, 7}, {~uint64_t{0}, ~uint64_t{0}}}) {
        const std::string record = flatten(encode(Reply::progress(done, total)));
        EXPECT_TRUE(is_progress_record(record));
        const Reply got = decode_reply(record);
        EXPECT_EQ(got.state, "progress");
        ASSERT_TRUE(std::holds_alternative<Progress>(got.data));
        EXPECT_EQ(std::get<Progress>(got.data).done, done);
        EXPECT_EQ(std::get<Progress>(got.data).total, total);
    }

    const std::string progress = flatten(encode(Reply::progress(3, 7)));
    const size_t state_ends = 1 + 8 + std::string("progress").size();
    for (size_t n = 0; n < progress.size(); ++n) {
        const std::string_view cut = std::string_view(progress).substr(0, n);
        EXPECT_EQ(is_progress_record(cut), n >= state_ends) << n;
        EXPECT_THROW(decode_reply(cut), MalformedRecord) << n;
    }

    ImportResult imported{{make_document("a.txt", "g", "text a", "/g/a.txt")}, {}, {}};
    // Before format 5 a document ended with its source, without the flag of an annotation.
    const auto older_document = [](std::string record) {
        record.erase(record.rfind("/g/a.txt") + 8, 1);
        return record;
    };
    const std::vector<Reply> answers = {Reply::ready(), Reply::ok(every_kind_of_cell()), Reply::ok(imported),
                                        Reply::error("Invalid regular expression.")};
    for (const auto& answer : answers) {
        const std::string current = flatten(encode(answer));
        EXPECT_FALSE(is_progress_record(current)) << answer.state;
        for (char format : {'\x01', '\x02', '\x03', '\x04'}) {
            std::string old = current;
            old.front() = format;
            if (std::holds_alternative<ResultTable>(answer.data)) {
                // Before format 5 a table held no basis (here two empty lists, before the flag of
                // line places), and before format 4 it ended where its contexts do, without the flag.
                old.erase(old.size() - 17, 16);
                if (format < '\x04') old.pop_back();
            }
            // Before format 5 an import result ended with its error lines, without its notices,
            // and its documents had no annotation flag.
            if (std::holds_alternative<ImportResult>(answer.data)) old = older_document(old.substr(0, old.size() - 8));
            const Reply got = decode_reply(old);
            EXPECT_EQ(got.state, answer.state);
            ASSERT_EQ(got.data.index(), answer.data.index()) << answer.state;
            EXPECT_EQ(got.message(), answer.message());
            if (auto* table = std::get_if<ResultTable>(&got.data)) {
                EXPECT_EQ(table->rows.size(), every_kind_of_cell().rows.size());
                EXPECT_EQ(table->note, every_kind_of_cell().note);
            }
        }
    }
}

TEST(WorkerCodec, SegmentationTravelsAndRecordsWithoutItStillRead) {
    for (std::optional<bool> segment : {std::optional<bool>{}, std::optional<bool>{false}, std::optional<bool>{true}}) {
        AnalysisSettings cfg;
        cfg.query = "语言";
        cfg.segment = segment;
        EXPECT_EQ(decode_settings(flatten(encode(cfg))).segment, segment);
    }

    // A record of format 1 is a record of format 2 without the fields added since: here the
    // settings' last fields, absent, which are one presence byte each at the end (segment, then
    // those of format 5).
    AnalysisSettings cfg;
    cfg.query = "free";
    cfg.token_pattern = "\\w+";
    cfg.user_items = std::vector<std::string>{"a", "b"};
    auto doc = make_document("a.txt", "g", "free text", "/a.txt");
    std::string request = flatten(encode(Request{"analyze", AnalysisRequest{"Search", entries({doc}), {}, cfg}}));
    ASSERT_EQ(request.front(), '\x05');  // formats 3 and 4 added nothing to a request
    // The segmentation, then format 5's fields, all absent; and after a document's source, format
    // 5's annotation flag.
    ASSERT_EQ(request.substr(request.size() - 1 - SETTINGS_SINCE_5), std::string(1 + SETTINGS_SINCE_5, '\x00'));
    std::string old = request.substr(0, request.size() - 1 - SETTINGS_SINCE_5);
    old.erase(old.rfind("/a.txt") + 6, 1);
    old.front() = '\x01';
    const Request read = decode_request(old);
    const auto& analysis = std::get<AnalysisRequest>(read.payload);
    EXPECT_EQ(analysis.settings.query, cfg.query);
    EXPECT_EQ(analysis.settings.token_pattern, cfg.token_pattern);
    EXPECT_EQ(analysis.settings.user_items, cfg.user_items);
    EXPECT_FALSE(analysis.settings.segment.has_value());
    EXPECT_FALSE(analysis.settings.get_segment());
    EXPECT_EQ(analysis.docs.at(0).document->text, "free text");
    // Of format 1 the record must end where its fields do; of format 2 it must hold the new field.
    EXPECT_THROW(decode_request(old + '\x00'), MalformedRecord);
    old.front() = '\x02';
    EXPECT_THROW(decode_request(old), MalformedRecord);
}

}  // namespace

namespace {

using namespace tess;
using namespace tess::worker;

Docs two_texts() {
    return {make_document("a.txt", "A", "The cat sat on the mat.\nThe end.", "/a.txt"),
            make_document("b.txt", "B", "Ünïcödé: the cat and the dog, the end", "/b.txt")};
}

AnalysisSettings search(const std::string& query, int64_t span) {
    AnalysisSettings cfg;
    cfg.query = query;
    cfg.span = span;
    return cfg;
}

// The window's way of a search: the worker's table of line places arrives as places and is cut
// from the window's own texts into exactly the rows and contexts of the table of held rows.
// The user's words for segmentation travel with the settings and make the same key on the other
// side; a window of format 4 reaches a worker that reads them as absent.
TEST(WorkerCodec, SegmentationDictionaryTravelsAndFormatFourRequestsStillRead) {
    AnalysisSettings cfg;
    cfg.query = "人工智能";
    cfg.segment = true;
    cfg.segment_dictionary = std::make_shared<const SegmentWords>(std::vector<std::string>{"人工智能", "机器学习"});
    const AnalysisSettings got = decode_settings(flatten(encode(cfg)));
    ASSERT_TRUE(got.segment_dictionary);
    EXPECT_EQ(got.segment_dictionary->words(), cfg.segment_dictionary->words());
    EXPECT_EQ(got.segment_dictionary->key(), cfg.segment_dictionary->key());
    EXPECT_NE(got.segment_dictionary, cfg.segment_dictionary);  // the receiver's own list

    cfg.segment_dictionary.reset();
    auto doc = make_document("a.txt", "g", "free text", "/a.txt");
    std::string request = flatten(encode(Request{"analyze", AnalysisRequest{"Search", entries({doc}), {}, cfg}}));
    // Format 5's fields at the end, all absent; and the document's annotation flag after its source.
    ASSERT_EQ(request.substr(request.size() - SETTINGS_SINCE_5), std::string(SETTINGS_SINCE_5, '\x00'));
    std::string old = request.substr(0, request.size() - SETTINGS_SINCE_5);
    old.erase(old.rfind("/a.txt") + 6, 1);
    old.front() = '\x04';
    const Request read = decode_request(old);
    const auto& analysis = std::get<AnalysisRequest>(read.payload);
    EXPECT_EQ(analysis.settings.segment, std::optional<bool>(true));
    EXPECT_FALSE(analysis.settings.segment_dictionary);
    old.front() = '\x05';
    EXPECT_THROW(decode_request(old), MalformedRecord);
}

TEST(WorkerCodec, LinePlacesTravelAndCutTheSameRows) {
    const Docs docs = two_texts();
    const ResultTable places = analyze_with_places("Search", docs, {}, search("the", 2));
    ASSERT_TRUE(places.source);
    const ResultTable rows = analyze("Search", docs, {}, search("the", 2));
    ASSERT_EQ(rows.rows.size(), 6u);

    const std::string record = flatten(encode(Reply::ok(places)));
    // The cells do not travel: the record is far smaller than one with the rows.
    EXPECT_LT(record.size(), flatten(encode(Reply::ok(rows))).size());
    const Reply got = decode_reply(record, docs);
    const ResultTable& table = std::get<ResultTable>(got.data);
    ASSERT_TRUE(table.source);
    EXPECT_EQ(table.headers, rows.headers);
    EXPECT_EQ(table.note, rows.note);
    ASSERT_EQ(row_count(table), rows.rows.size());
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        EXPECT_EQ(row_at(table, i).cells(), rows.rows[i]) << i;
        EXPECT_EQ(context_of(table, int64_t(i) + 1), rows.contexts.at(int64_t(i) + 1)) << i;
    }
    EXPECT_FALSE(context_of(table, 0));
    EXPECT_FALSE(context_of(table, int64_t(rows.rows.size()) + 1));
    // Written again, it is the same record.
    EXPECT_EQ(flatten(encode(got)), record);
}

// Every field of every place is damaged in turn: a place that names a text that is not there, or
// lies outside its text or out of order, is a malformed record; no cell is ever cut from it.
TEST(WorkerCodec, DamagedLinePlacesAreRefused) {
    const Docs docs = two_texts();
    const ResultTable places = analyze_with_places("Search", docs, {}, search("end", 1));
    const auto& lines = dynamic_cast<const ConcordanceSource&>(*places.source).places();
    ASSERT_EQ(lines.size(), 2u);
    const std::string record = flatten(encode(Reply::ok(places)));
    const size_t last = record.size() - 28;  // the last place: seven 32-bit fields
    auto with_field = [&](size_t field, uint32_t value) {
        std::string damaged = record;
        for (int i = 0; i < 4; ++i) damaged[last + field * 4 + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return damaged;
    };
    const uint32_t b_bytes = static_cast<uint32_t>(docs[1]->text.size());
    const uint32_t b_points = static_cast<uint32_t>(docs[1]->length());
    const LinePlace& p = lines[1];
    const struct {
        const char* what;
        size_t field;
        uint32_t value;
    } cases[] = {
        {"a text that is not there", 0, 2},
        {"a left context after the hit", 1, p.hit_start + 1},
        {"a hit that ends before it starts", 2, p.hit_end + 1},
        {"a hit that ends past its right context", 3, p.right + 1},
        {"a right context past the text", 4, b_bytes + 1},
        {"a hit whose code points end before they start", 5, p.end + 1},
        {"a hit past the text's code points", 6, b_points + 1},
        {"the largest offset", 4, ~uint32_t{0}},
        {"a left context that starts inside a character", 1, 1},        // "Ü" is two bytes
        {"a left context that starts inside a later character", 1, 4},  // so is "ï"
    };
    EXPECT_NO_THROW(decode_reply(with_field(0, 1), docs));  // the place as it is reads
    for (const auto& c : cases)
        EXPECT_THROW(decode_reply(with_field(c.field, c.value), docs), MalformedRecord) << c.what;
    // Without the texts it refers to, or with fewer of them, a table of places is refused too.
    EXPECT_THROW(decode_reply(record), MalformedRecord);
    EXPECT_THROW(decode_reply(record, {docs[0]}), MalformedRecord);
    EXPECT_THROW(decode_table(flatten(encode(places))), MalformedRecord);
    // Cut short anywhere, or with more places announced than it holds, it is refused.
    for (size_t n = 0; n < record.size(); ++n)
        EXPECT_THROW(decode_reply(std::string_view(record).substr(0, n), docs), MalformedRecord) << n;
}

}  // namespace

namespace {

using namespace tess;
using namespace tess::worker;

DocPtr tagged_text() {
    AnnotationChoice how;
    how.kind = AnnotationKind::vertical;
    return make_annotated_document(
        "t.vrt", "T", read_annotated("The\tAT0\tthe\ncat\tNN1\tcat\n\nsat\t\tsit\n\xE4\xB8\xAD\tNN1\n", how, "t"),
        "/t.vrt");
}

void expect_same_annotation(const Document& a, const Document& b) {
    ASSERT_TRUE(a.annotation && b.annotation);
    EXPECT_EQ(a.text, b.text);
    ASSERT_EQ(a.annotation->tokens.size(), b.annotation->tokens.size());
    for (size_t i = 0; i < a.annotation->tokens.size(); ++i) {
        EXPECT_EQ(a.annotation->word(i), b.annotation->word(i)) << i;
        EXPECT_EQ(a.annotation->pos(i), b.annotation->pos(i)) << i;
        EXPECT_EQ(a.annotation->lemma(i), b.annotation->lemma(i)) << i;
    }
    EXPECT_EQ(a.annotation->marks, b.annotation->marks);
    EXPECT_EQ(a.annotation->untagged, b.annotation->untagged);
}

// Annotated texts travel with their tags and lemmas both ways, the annotation choice of an import
// and the tagged form of a search with them; plain texts and untouched settings travel as before.
TEST(WorkerCodec, AnnotationsTravelWithTheirTextsAndTheChoicesWithTheirRequests) {
    const DocPtr doc = tagged_text();
    AnalysisSettings cfg;
    cfg.query = "cat";
    cfg.mode = "Word+POS";
    cfg.show_tags = true;
    const Request request = decode_request(flatten(
        encode(Request{"analyze", AnalysisRequest{"Search", entries({doc, make_document("p", "", "x")}), {}, cfg}})));
    const auto& analysis = std::get<AnalysisRequest>(request.payload);
    expect_same_annotation(*doc, *analysis.docs.at(0).document);
    EXPECT_FALSE(analysis.docs.at(1).document->annotation);
    EXPECT_EQ(analysis.settings.mode, cfg.mode);
    EXPECT_EQ(analysis.settings.show_tags, std::optional<bool>(true));
    EXPECT_FALSE(decode_settings(flatten(encode(AnalysisSettings{}))).show_tags.has_value());

    ImportRequest import{{"/a"}, "Auto", {}};
    import.annotation.kind = AnnotationKind::inline_tags;
    import.annotation.tag_separator = "/";
    import.annotation.tag_column = TagColumn::xpos;
    const auto read_import =
        std::get<ImportRequest>(decode_request(flatten(encode(Request{"import", import}))).payload);
    EXPECT_EQ(read_import.annotation, import.annotation);

    const Reply imported = decode_reply(flatten(encode(Reply::ok(ImportResult{{doc}, {}, {}}))));
    expect_same_annotation(*doc, *std::get<ImportResult>(imported.data).documents.at(0));

    // A search's places cut in the tagged form arrive so, and cut the same rows in the window.
    const ResultTable places = analyze_with_places("Search", {doc}, {}, cfg);
    const Reply got = decode_reply(flatten(encode(Reply::ok(places))), {doc});
    const ResultTable& table = std::get<ResultTable>(got.data);
    ASSERT_EQ(row_count(table), 1u);
    EXPECT_EQ(row_at(table, 0).cells(), row_at(places, 0).cells());
    EXPECT_EQ(std::get<std::string>(row_at(table, 0).cells()[2]), "cat_NN1");
}

TEST(WorkerCodec, DamagedAnnotationsAndChoicesAreRefused) {
    const DocPtr doc = tagged_text();
    const std::string record = flatten(encode(Reply::ok(ImportResult{{doc}, {}, {}})));
    // The ids are the record's last bytes before the lists of errors and notices: 4 tokens of
    // three 32-bit ids.
    const size_t ids = record.size() - 16 - 4 * 12;
    const auto with_id = [&](size_t at, uint32_t value) {
        std::string damaged = record;
        for (int i = 0; i < 4; ++i) damaged[ids + at * 4 + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return damaged;
    };
    EXPECT_NO_THROW(decode_reply(with_id(0, doc->annotation->tokens[0].word)));
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"a word that is not the text's", 0, doc->annotation->tokens[1].word},
        {"a word that is the empty string", 3, 0},
        {"a tag past the strings", 2, 1000},
        {"the largest id", 4, ~uint32_t{0}},
    };
    for (const auto& c : cases) EXPECT_THROW(decode_reply(with_id(c.at, c.value)), MalformedRecord) << c.what;
    for (size_t n = 0; n < record.size(); ++n)
        EXPECT_THROW(decode_reply(std::string_view(record).substr(0, n)), MalformedRecord) << n;

    ImportRequest import{{"/a"}, "Auto", {}};
    std::string request = flatten(encode(Request{"import", import}));
    const size_t kind = request.rfind("none");
    ASSERT_NE(kind, std::string::npos);
    request.replace(kind, 4, "nope");
    EXPECT_THROW(decode_request(request), MalformedRecord);
}

// The extra statistics, the minimum frequency and the profile's view travel with the settings,
// absent or set; a record of format 4, which lacks them, reads as absent, so their defaults (off,
// 0 and the words) hold.
TEST(WorkerCodec, ExtraStatisticsTravelAndOlderSettingsReadAsOff) {
    for (std::optional<bool> extra : {std::optional<bool>{}, std::optional<bool>{false}, std::optional<bool>{true}})
        for (std::optional<int64_t> min_freq :
             {std::optional<int64_t>{}, std::optional<int64_t>{0}, std::optional<int64_t>{1'000'000}}) {
            AnalysisSettings cfg;
            cfg.extra_stats = extra;
            cfg.min_freq = min_freq;
            const AnalysisSettings back = decode_settings(flatten(encode(cfg)));
            EXPECT_EQ(back.extra_stats, extra);
            EXPECT_EQ(back.min_freq, min_freq);
        }
    for (std::optional<std::string> view :
         {std::optional<std::string>{}, std::optional<std::string>{"Words"}, std::optional<std::string>{"Coverage"}}) {
        AnalysisSettings cfg;
        cfg.profile_view = view;
        EXPECT_EQ(decode_settings(flatten(encode(cfg))).profile_view, view);
    }
    AnalysisSettings cfg;
    cfg.query = "free";
    cfg.segment = true;
    std::string record = flatten(encode(cfg));
    // Format 5's fields at the end, all absent.
    ASSERT_EQ(record.substr(record.size() - SETTINGS_SINCE_5), std::string(SETTINGS_SINCE_5, '\x00'));
    std::string old = record.substr(0, record.size() - SETTINGS_SINCE_5);
    old.front() = '\x04';
    const AnalysisSettings read = decode_settings(old);
    EXPECT_EQ(read.query, cfg.query);
    EXPECT_EQ(read.segment, cfg.segment);
    EXPECT_FALSE(read.extra_stats.has_value());
    EXPECT_FALSE(read.min_freq.has_value());
    EXPECT_FALSE(read.profile_view.has_value());
    EXPECT_FALSE(read.get_extra_stats());
    EXPECT_EQ(read.get_min_freq(), 0);
    EXPECT_EQ(read.get_profile_view(), "Words");
}

// Whether the query is a token query travels as set; settings of format 4, without the field, read
// as a query of characters.
TEST(WorkerCodec, TokenQueryTravelsAndOlderSettingsReadAsCharacters) {
    for (std::optional<bool> tokens : {std::optional<bool>{}, std::optional<bool>{false}, std::optional<bool>{true}}) {
        AnalysisSettings cfg;
        cfg.query = "[lemma=\"make\"] []{0,3} [pos=\"N.*\"]";
        cfg.token_query = tokens;
        const AnalysisSettings back = decode_settings(flatten(encode(cfg)));
        EXPECT_EQ(back.token_query, tokens);
        EXPECT_EQ(back.query, cfg.query);
    }
    AnalysisSettings cfg;
    cfg.query = "free";
    std::string record = flatten(encode(cfg));
    // The token query is the last field of the settings: absent, one presence byte.
    ASSERT_EQ(record.back(), '\x00');
    // A set field is one presence byte and the value's byte, in place of that one byte.
    cfg.token_query = true;
    const std::string with = flatten(encode(cfg));
    ASSERT_EQ(with.size(), record.size() + 1);
    EXPECT_EQ(with.substr(0, record.size() - 1), record.substr(0, record.size() - 1));
    // Format 4 ends before format 5's fields.
    std::string old = record.substr(0, record.size() - SETTINGS_SINCE_5);
    old.front() = '\x04';
    const AnalysisSettings read = decode_settings(old);
    EXPECT_FALSE(read.token_query.has_value());
    EXPECT_FALSE(read.get_token_query());
}

// A table's basis (the counts behind its scores) arrives as sent, beside rows and beside places;
// a table of format 4 reads without one.
TEST(WorkerCodec, TableBasisTravelsAndOlderTablesHaveNone) {
    Docs docs{make_document("a.txt", "", "a b a c a b", "/a.txt")};
    AnalysisSettings cfg;
    cfg.query = "a";
    cfg.left = 1;
    cfg.right = 1;
    const ResultTable collocation = analyze("Collocation", docs, {}, cfg);
    ASSERT_FALSE(collocation.basis.per_row.empty());
    const ResultTable got = decode_table(flatten(encode(collocation)));
    EXPECT_EQ(got.basis, collocation.basis);
    EXPECT_EQ(got.rows, collocation.rows);

    ResultTable places = analyze_with_places("Search", docs, {}, cfg);
    places.basis.totals = {{"T", 6}};
    places.basis.per_row = {std::numeric_limits<int64_t>::min(), 0, std::numeric_limits<int64_t>::max()};
    const ResultTable both = decode_table(flatten(encode(places)), docs);
    EXPECT_EQ(both.basis, places.basis);
    EXPECT_EQ(row_count(both), row_count(places));

    ResultTable plain = every_kind_of_cell();
    std::string old = flatten(encode(plain));
    old.erase(old.size() - 17, 16);  // the two empty lists of the basis, before the places' flag
    old.front() = '\x04';
    const ResultTable read = decode_table(old);
    EXPECT_TRUE(read.basis.empty());
    EXPECT_EQ(read.note, plain.note);
    // A basis announced in a record of format 4 is bytes after its contents.
    plain.basis.totals = {{"T1", 3}};
    std::string announced = flatten(encode(plain));
    announced.front() = '\x04';
    EXPECT_THROW(decode_table(announced), MalformedRecord);
}

}  // namespace
