#include "codec.h"

#include <algorithm>
#include <bit>
#include <concepts>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/analysis/concordance_source.h"
#include "engine/text/segment_words.h"

namespace tess::worker {

namespace {

// Texts at least this long are sent from where they live instead of being copied: a corpus of many
// short texts would otherwise be held twice while it is sent.
constexpr size_t REFERENCE_FROM = 512;
// The first byte of every record: a window and a worker from different builds refuse each other
// instead of misreading each other. Format 2 added fields at the end of the settings; a record of
// format 1 is still read, those fields then absent (so their defaults hold). Format 3 added the
// progress record, a new kind of reply that older records never hold; their layout is unchanged.
// Format 4 added, at the end of a table, the places of its lines in the request's texts (for a
// concordance whose rows are cut in the window); an older table holds none. Format 5 added fields
// at the end of the settings (fields_since_5), at the end of an import result its notices and,
// before the places, a table's basis, the counts behind its scores; after the fields of each record
// that had them, a document's annotation (its strings and its tokens' ids; absent for a plain text)
// and the annotation choice of an import request; and after the flag of a table's places, whether
// they are cut in the tagged form. An older record holds none of them, so the settings keep their
// defaults, an import has no notices, the basis stays empty, texts are plain and contexts untagged.
constexpr uint8_t FORMAT = 5;
constexpr uint8_t OLDEST_FORMAT = 1;
// Vectors grow by at most this many items ahead of the items actually decoded.
constexpr size_t RESERVE_AT_MOST = 4096;

// Each record lists its fields once, in the order they travel; writing and reading both walk
// that one list, so the two sides cannot drift apart.
template <class T, class F>
void fields(T& c, F&& f) requires std::same_as<std::remove_const_t<T>, ContextRef> {
    f(c.doc), f(c.start), f(c.end);
}
template <class T, class F>
void fields(T& l, F&& f) requires std::same_as<std::remove_const_t<T>, VocabularyLevel> {
    f(l.name), f(l.mapping);
}
template <class T, class F>
void fields(T& s, F&& f) requires std::same_as<std::remove_const_t<T>, AnalysisSettings> {
    f(s.query), f(s.regex), f(s.case_sensitive), f(s.token_mode), f(s.token_pattern), f(s.auto_pattern);
    f(s.term_tokens), f(s.mode), f(s.n), f(s.span), f(s.left), f(s.right), f(s.levels), f(s.user_items);
    f(s.user_exclude), f(s.collocate), f(s.filter), f(s.exclude);
}
// The settings' fields that format 2 added, after the others.
template <class T, class F>
void fields_since_2(T& s, F&& f) {
    f(s.segment);
}
// The settings' fields that format 5 added, after those of format 2; the import result's too.
template <class T, class F>
void fields_since_5(T& s, F&& f) requires std::same_as<std::remove_const_t<T>, AnalysisSettings> {
    f(s.extra_stats), f(s.min_freq), f(s.segment_dictionary), f(s.show_tags), f(s.profile_view);
    f(s.token_query);
}
template <class T, class F>
void fields_since_5(T& r, F&& f) requires std::same_as<std::remove_const_t<T>, ImportResult> {
    f(r.notices);
}
template <class T, class F>
void fields(T& b, F&& f) requires std::same_as<std::remove_const_t<T>, TableBasis> {
    f(b.totals), f(b.per_row);
}
template <class T, class F>
void fields(T& t, F&& f) requires std::same_as<std::remove_const_t<T>, ResultTable> {
    f(t.headers), f(t.rows), f(t.note), f(t.contexts);
}
template <class T, class F>
void fields(T& p, F&& f) requires std::same_as<std::remove_const_t<T>, LinePlace> {
    f(p.doc), f(p.left), f(p.hit_start), f(p.hit_end), f(p.right), f(p.start), f(p.end);
}
// The bytes of one line place on the channel.
constexpr size_t PLACE_BYTES = size_t{7} * 4;
template <class T, class F>
void fields(T& r, F&& f) requires std::same_as<std::remove_const_t<T>, ImportResult> {
    f(r.documents), f(r.errors);
}
template <class T, class F>
void fields(T& p, F&& f) requires std::same_as<std::remove_const_t<T>, Progress> {
    f(p.done), f(p.total);
}
template <class T, class F>
void fields(T& k, F&& f) requires std::same_as<std::remove_const_t<T>, DocumentKey> {
    f(k.document), f(k.text), f(k.name), f(k.group), f(k.source);
}
template <class T, class F>
void fields(T& e, F&& f) requires std::same_as<std::remove_const_t<T>, DocumentEntry> {
    f(e.key), f(e.document);
}
template <class T, class F>
void fields(T& q, F&& f) requires std::same_as<std::remove_const_t<T>, AnalysisRequest> {
    f(q.action), f(q.docs), f(q.refs), f(q.settings);
}
template <class T, class F>
void fields(T& q, F&& f) requires std::same_as<std::remove_const_t<T>, ImportRequest> {
    f(q.paths), f(q.encoding);
}
// The import request's fields that format 5 added: how the texts are annotated.
template <class T, class F>
void import_fields_since_5(T& q, F&& f) {
    f(q.annotation);
}
// The bytes of one token's ids on the channel.
constexpr size_t TOKEN_TAGS_BYTES = size_t{3} * 4;

template <class T, class F>
void fields(T& q, F&& f) requires std::same_as<std::remove_const_t<T>, Request> {
    f(q.task), f(q.payload);
}
template <class T, class F>
void fields(T& r, F&& f) requires std::same_as<std::remove_const_t<T>, Reply> {
    f(r.state), f(r.data);
}

template <class T>
concept Record = requires(T& t) {
    fields(t, [](auto&) {});
};

// ---- writing ----

void put(Writer& w, const std::string& s) { w.text(s); }
void put(Writer& w, int64_t v) { w.i64(v); }
void put(Writer& w, uint64_t v) { w.u64(v); }
void put(Writer& w, uint32_t v) { w.u32(v); }
void put(Writer& w, double v) { w.real(v); }
void put(Writer& w, bool v) { w.byte(v ? 1 : 0); }
// A request or reply without a payload: the variant's index, written before it, says all.
void put(Writer& /*w*/, std::monostate /*nothing*/) {}

void put(Writer& w, const AnnotationChoice& a) {
    put(w, std::string(annotation_kind_name(a.kind)));
    put(w, a.tag_separator);
    put(w, std::string(tag_column_name(a.tag_column)));
}

// An annotation travels as its vocabulary's index in the record, followed by the vocabulary's strings
// (the first the empty one) when it is the first text of the record to use it, and its tokens' ids;
// the token records themselves are made again from the text on the other side.
void put(Writer& w, const Annotation& a) {
    const auto [index, first] = w.vocabulary(a.strings.get());
    w.u64(index);
    if (first) {
        w.u64(a.strings->size());
        for (uint32_t id = 0; id < a.strings->size(); ++id) w.text(a.strings->at(id));
    }
    w.u64(a.tokens.size());
    if (std::endian::native == std::endian::little && sizeof(TokenTags) == TOKEN_TAGS_BYTES) {
        w.in_place({reinterpret_cast<const char*>(a.tokens.data()), a.tokens.size() * TOKEN_TAGS_BYTES});
    } else {
        w.reserve(a.tokens.size() * TOKEN_TAGS_BYTES);
        for (const TokenTags& t : a.tokens) w.u32(t.word), w.u32(t.lemma), w.u32(t.pos);
    }
}

void put(Writer& w, const DocPtr& d) {
    w.byte(d ? 1 : 0);
    if (!d) return;
    put(w, d->name);
    put(w, d->group);
    put(w, d->text);
    put(w, d->source);
    w.byte(d->annotation ? 1 : 0);
    if (d->annotation) put(w, *d->annotation);
}

template <class T>
void put(Writer& w, const std::vector<T>& items);
template <class T>
void put(Writer& w, const std::optional<T>& v);
template <class K, class V>
void put(Writer& w, const std::map<K, V>& m);
template <class... T>
void put(Writer& w, const std::variant<T...>& v);
void put(Writer& w, const AnalysisSettings& s);
void put(Writer& w, const ImportRequest& q);
void put(Writer& w, const ResultTable& t);
void put(Writer& w, const ImportResult& r);
void put(Writer& w, const std::shared_ptr<const SegmentWords>& words);

template <Record T>
void put(Writer& w, const T& record) {
    fields(record, [&](const auto& field) { put(w, field); });
}

void put(Writer& w, const AnalysisSettings& s) {
    fields(s, [&](const auto& field) { put(w, field); });
    fields_since_2(s, [&](const auto& field) { put(w, field); });
    fields_since_5(s, [&](const auto& field) { put(w, field); });
}

void put(Writer& w, const ImportRequest& q) {
    fields(q, [&](const auto& field) { put(w, field); });
    import_fields_since_5(q, [&](const auto& field) { put(w, field); });
}

void put(Writer& w, const ImportResult& r) {
    fields(r, [&](const auto& field) { put(w, field); });
    fields_since_5(r, [&](const auto& field) { put(w, field); });
}

// A user's word list travels as its words; the other side makes its own list of them.
void put(Writer& w, const std::shared_ptr<const SegmentWords>& words) {
    w.byte(words ? 1 : 0);
    if (words) put(w, words->words());
}

// A table's rows travel as cells, or, when its rows are cut from the request's texts, as the places
// of its lines: a flag, then the places, after the table's basis.
void put_places(Writer& w, const ResultTable& t);

void put(Writer& w, const ResultTable& t) {
    fields(t, [&](const auto& field) { put(w, field); });
    put(w, t.basis);
    put_places(w, t);
}

void put_places(Writer& w, const ResultTable& t) {
    const auto* lines = dynamic_cast<const ConcordanceSource*>(t.source.get());
    if (t.source && !lines) throw Error("The result table cannot be passed on in this form.");
    w.byte(lines ? 1 : 0);
    if (!lines) return;
    w.byte(lines->tagged() ? 1 : 0);
    const auto& places = lines->places();
    w.u64(places.size());
    // On a little-endian machine the places in memory already are their encoding: they are sent
    // from where they live, so a big concordance is not held twice while it is sent.
    if (std::endian::native == std::endian::little && sizeof(LinePlace) == PLACE_BYTES) {
        w.in_place({reinterpret_cast<const char*>(places.data()), places.size() * PLACE_BYTES});
    } else {
        w.reserve(places.size() * PLACE_BYTES);
        for (const LinePlace& p : places) fields(p, [&](const auto& field) { put(w, field); });
    }
}

template <class A, class B>
void put(Writer& w, const std::pair<A, B>& p) {
    put(w, p.first);
    put(w, p.second);
}

template <class T>
void put(Writer& w, const std::vector<T>& items) {
    w.u64(items.size());
    for (const auto& item : items) put(w, item);
}

template <class T>
void put(Writer& w, const std::optional<T>& v) {
    w.byte(v ? 1 : 0);
    if (v) put(w, *v);
}

template <class K, class V>
void put(Writer& w, const std::map<K, V>& m) {
    w.u64(m.size());
    for (const auto& item : m) put(w, item);
}

template <class... T>
void put(Writer& w, const std::variant<T...>& v) {
    w.byte(static_cast<uint8_t>(v.index()));
    std::visit([&](const auto& x) { put(w, x); }, v);
}

// ---- reading ----

void get(Reader& r, std::string& s) { s = r.text(); }
void get(Reader& r, int64_t& v) { v = r.i64(); }
void get(Reader& r, uint64_t& v) { v = r.u64(); }
void get(Reader& r, uint32_t& v) { v = r.u32(); }
void get(Reader& r, double& v) { v = r.real(); }
void get(Reader& r, bool& v) { v = r.truth(); }
// Nothing follows the index of an empty payload.
void get(Reader& /*r*/, std::monostate& /*nothing*/) {}

void get(Reader& r, AnnotationChoice& a) {
    const auto kind = annotation_kind_named(r.text());
    a.tag_separator = r.text();
    const auto column = tag_column_named(r.text());
    if (!kind || !column) throw MalformedRecord("A record names an annotation this program does not know.");
    a.kind = *kind;
    a.tag_column = *column;
}

AnnotationPtr get_annotation(Reader& r, std::string_view text) {
    auto& vocabularies = r.vocabularies();
    const uint64_t index = r.u64();
    if (index > vocabularies.size())
        throw MalformedRecord("A text refers to a vocabulary that did not come before it.");
    try {
        if (index == vocabularies.size()) {
            std::vector<std::string> strings(r.count(8));
            for (std::string& s : strings) s = r.text();
            vocabularies.push_back(restore_vocabulary(strings));
        }
        std::vector<TokenTags> tokens(r.count(TOKEN_TAGS_BYTES));
        for (TokenTags& t : tokens) {
            t.word = r.u32();
            t.lemma = r.u32();
            t.pos = r.u32();
        }
        return restore_annotation(text, vocabularies[index], std::move(tokens));
    } catch (const MalformedRecord&) {
        throw;
    } catch (const Error& e) {
        throw MalformedRecord(e.what());
    }
}

void get(Reader& r, DocPtr& d) {
    if (!r.truth()) {
        d.reset();
        return;
    }
    std::string name = r.text();
    std::string group = r.text();
    std::string text = r.text();
    std::string source = r.text();
    AnnotationPtr annotation;
    if (r.format() >= 5 && r.truth()) annotation = get_annotation(r, text);
    d = std::make_shared<Document>(std::move(name), std::move(group), std::move(text), std::move(source),
                                   std::move(annotation));
}

template <class T>
void get(Reader& r, std::vector<T>& items);
template <class T>
void get(Reader& r, std::optional<T>& v);
template <class K, class V>
void get(Reader& r, std::map<K, V>& m);
template <class... T>
void get(Reader& r, std::variant<T...>& v);
void get(Reader& r, AnalysisSettings& s);
void get(Reader& r, ImportRequest& q);
void get(Reader& r, ResultTable& t);
void get(Reader& r, ImportResult& imported);
void get(Reader& r, std::shared_ptr<const SegmentWords>& words);

template <Record T>
void get(Reader& r, T& record) {
    fields(record, [&](auto& field) { get(r, field); });
}

void get(Reader& r, AnalysisSettings& s) {
    fields(s, [&](auto& field) { get(r, field); });
    if (r.format() >= 2) fields_since_2(s, [&](auto& field) { get(r, field); });
    if (r.format() >= 5) fields_since_5(s, [&](auto& field) { get(r, field); });
}

void get(Reader& r, ImportRequest& q) {
    fields(q, [&](auto& field) { get(r, field); });
    if (r.format() >= 5) import_fields_since_5(q, [&](auto& field) { get(r, field); });
}

void get(Reader& r, ImportResult& imported) {
    fields(imported, [&](auto& field) { get(r, field); });
    if (r.format() >= 5) fields_since_5(imported, [&](auto& field) { get(r, field); });
}

void get(Reader& r, std::shared_ptr<const SegmentWords>& words) {
    words.reset();
    if (!r.truth()) return;
    std::vector<std::string> list;
    get(r, list);
    words = std::make_shared<const SegmentWords>(std::move(list));
}

void get_places(Reader& r, ResultTable& t);

void get(Reader& r, ResultTable& t) {
    fields(t, [&](auto& field) { get(r, field); });
    t.source.reset();
    t.basis = {};
    if (r.format() >= 5) get(r, t.basis);
    if (r.format() >= 4) get_places(r, t);
}

void get_places(Reader& r, ResultTable& t) {
    if (!r.truth()) return;
    if (!t.rows.empty() || !t.contexts.empty()) throw MalformedRecord("A table holds both rows and line places.");
    const bool tagged = r.format() >= 5 && r.truth();
    const Docs* documents = r.documents();
    if (!documents) throw MalformedRecord("A table refers to texts that did not come with it.");
    const size_t n = r.count(PLACE_BYTES);
    std::vector<LinePlace> places(n);
    for (LinePlace& p : places) {
        fields(p, [&](auto& field) { get(r, field); });
        // A damaged place must never let a cell be cut from outside its text.
        if (!place_fits(*documents, p)) throw MalformedRecord("A table holds a line outside its text.");
    }
    t.source = std::make_shared<const ConcordanceSource>(*documents, std::move(places), tagged);
}

template <class A, class B>
void get(Reader& r, std::pair<A, B>& p) {
    get(r, p.first);
    get(r, p.second);
}

template <class T>
void get(Reader& r, std::vector<T>& items) {
    items.clear();
    size_t n = r.count();
    items.reserve(std::min(n, RESERVE_AT_MOST));
    for (size_t i = 0; i < n; ++i) get(r, items.emplace_back());
}

template <class T>
void get(Reader& r, std::optional<T>& v) {
    if (r.truth())
        get(r, v.emplace());
    else
        v.reset();
}

template <class K, class V>
void get(Reader& r, std::map<K, V>& m) {
    m.clear();
    size_t n = r.count();
    for (size_t i = 0; i < n; ++i) {
        std::pair<K, V> item;
        get(r, item);
        if (!m.emplace(std::move(item)).second) throw MalformedRecord("A record repeats a key of a map.");
    }
}

// Fills a variant from its tag; every alternative must be default-constructible.
template <class V, size_t I = 0>
void get_alternative(Reader& r, V& v, size_t tag) {
    if constexpr (I < std::variant_size_v<V>) {
        if (tag == I) {
            get(r, v.template emplace<I>());
            return;
        }
        get_alternative<V, I + 1>(r, v, tag);
    } else {
        throw MalformedRecord("A record holds a value of an unknown kind.");
    }
}

template <class... T>
void get(Reader& r, std::variant<T...>& v) {
    get_alternative(r, v, r.byte());
}

void read_format(Reader& r) {
    const uint8_t format = r.byte();
    if (format < OLDEST_FORMAT || format > FORMAT)
        throw MalformedRecord("A record comes from an incompatible version of the program.");
    r.set_format(format);
}

template <class T>
void append_little_endian(std::string& out, T v) {
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

template <class T>
T from_little_endian(const char* in) {
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= T{static_cast<unsigned char>(in[i])} << (8 * i);
    return v;
}

Reader open_record(std::string_view record) {
    Reader r(record);
    read_format(r);
    return r;
}

template <class T>
Writer encode_one(const T& value) {
    Writer w;
    w.byte(FORMAT);
    put(w, value);
    return w;
}

template <class T>
T decode_one(std::string_view record, const Docs* documents = nullptr) {
    Reader r = open_record(record);
    r.set_documents(documents);
    T value;
    get(r, value);
    r.finish();
    return value;
}

}  // namespace

void Writer::u64(uint64_t v) { append_little_endian(current_, v); }

void Writer::u32(uint32_t v) { append_little_endian(current_, v); }

void Writer::real(double v) { u64(std::bit_cast<uint64_t>(v)); }

void Writer::text(std::string_view s) {
    u64(s.size());
    if (s.size() < REFERENCE_FROM)
        current_.append(s);
    else
        in_place(s);
}

std::pair<uint64_t, bool> Writer::vocabulary(const Vocabulary* v) {
    const auto at = std::find(vocabularies_.begin(), vocabularies_.end(), v);
    if (at != vocabularies_.end()) return {static_cast<uint64_t>(at - vocabularies_.begin()), false};
    vocabularies_.push_back(v);
    return {vocabularies_.size() - 1, true};
}

void Writer::in_place(std::string_view bytes) {
    close_current();
    order_.push_back(bytes);
    size_ += bytes.size();
}

void Writer::close_current() {
    if (current_.empty()) return;
    size_ += current_.size();
    closed_.push_back(std::move(current_));
    order_.push_back(closed_.back());
    current_.clear();
}

RecordPieces Writer::pieces() {
    close_current();
    return order_;
}

// Bytes taken from the channel beyond those a value needs, so that small values do not cost a
// call each.
constexpr size_t READ_AHEAD = size_t{64} << 10;

void Reader::need(uint64_t n) {
    if (n > left()) throw MalformedRecord("A record ends before its contents do.");
    const size_t have = in_.size() - pos_;
    if (n <= have) return;
    // Only a record read from the channel gets here: keep what is left, take what is missing, a
    // step at a time, so that memory grows with the bytes that arrive, not with a damaged length.
    buffer_.erase(0, pos_);
    buffer_.resize(have);
    const auto wanted = std::min<uint64_t>(unread_, std::max<uint64_t>(n - have, READ_AHEAD));
    for (uint64_t got = 0; got < wanted;) {
        const auto step = static_cast<size_t>(std::min<uint64_t>(wanted - got, READ_AHEAD * 4));
        const size_t at = buffer_.size();
        buffer_.resize(at + step);
        receive_record_bytes(fd_, buffer_.data() + at, step);
        got += step;
    }
    unread_ -= wanted;
    in_ = buffer_;
    pos_ = 0;
}

uint8_t Reader::byte() {
    need(1);
    return static_cast<uint8_t>(in_[pos_++]);
}

uint64_t Reader::u64() {
    need(8);
    pos_ += 8;
    return from_little_endian<uint64_t>(in_.data() + pos_ - 8);
}

uint32_t Reader::u32() {
    need(4);
    pos_ += 4;
    return from_little_endian<uint32_t>(in_.data() + pos_ - 4);
}

double Reader::real() { return std::bit_cast<double>(u64()); }

bool Reader::truth() {
    uint8_t b = byte();
    if (b > 1) throw MalformedRecord("A record holds a truth value that is neither true nor false.");
    return b == 1;
}

std::string Reader::text() {
    uint64_t n = u64();
    need(n);
    std::string s(in_.substr(pos_, static_cast<size_t>(n)));
    pos_ += static_cast<size_t>(n);
    return s;
}

size_t Reader::count(size_t min_bytes) {
    uint64_t n = u64();
    if (n > left() / min_bytes) throw MalformedRecord("A record announces more items than it holds.");
    return static_cast<size_t>(n);
}

void Reader::finish() const {
    if (left() != 0) throw MalformedRecord("A record holds bytes after its contents.");
}

Writer encode(const std::string& task, const Payload& payload) {
    // A Request's fields, written from their parts so that the payload is not copied first.
    Writer w;
    w.byte(FORMAT);
    put(w, task);
    put(w, payload);
    return w;
}

Writer encode(const Request& request) { return encode(request.task, request.payload); }
Writer encode(const Reply& reply) { return encode_one(reply); }
Request decode_request(std::string_view record) { return decode_one<Request>(record); }

Request receive_request(int fd) {
    Reader r(fd, receive_record_length(fd));
    read_format(r);
    Request q;
    get(r, q);
    r.finish();
    return q;
}

namespace {

// What every reply must hold beyond its layout.
Reply checked(Reply reply) {
    if (auto* imported = std::get_if<ImportResult>(&reply.data))
        for (const auto& d : imported->documents)
            if (!d) throw MalformedRecord("An import result holds an absent document.");
    return reply;
}

}  // namespace

Reply receive_reply(int fd, uint64_t length, const Docs& documents) {
    Reader r(fd, length);
    r.set_documents(&documents);
    read_format(r);
    Reply reply;
    get(r, reply);
    r.finish();
    return checked(std::move(reply));
}

Reply decode_reply(std::string_view record, const Docs& documents) {
    return checked(decode_one<Reply>(record, &documents));
}

bool is_progress_record(std::string_view record) {
    try {
        Reader r = open_record(record);
        return r.text() == "progress";
    } catch (const MalformedRecord&) {
        return false;
    }
}

Writer encode(const ResultTable& table) { return encode_one(table); }
Writer encode(const AnalysisSettings& settings) { return encode_one(settings); }
ResultTable decode_table(std::string_view record, const Docs& documents) {
    return decode_one<ResultTable>(record, &documents);
}
AnalysisSettings decode_settings(std::string_view record) { return decode_one<AnalysisSettings>(record); }

std::string flatten(Writer&& w) {
    std::string out;
    out.reserve(static_cast<size_t>(w.size()));
    for (auto p : w.pieces()) out.append(p);
    return out;
}

}  // namespace tess::worker
