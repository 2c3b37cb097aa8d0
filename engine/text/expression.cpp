#include "engine/text/expression.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <utility>

#include "engine/records/errors.h"
#include "engine/records/lru_cache.h"
#include "engine/text/han.h"
#include "engine/text/literal_scan.h"
#include "engine/text/search_bound.h"
#include "engine/text/utf8.h"
#include "engine/text/utf8_check.h"

namespace tess {

namespace {

// Every user expression runs in Unicode mode with fixed limits, so that no expression can run away.
// When a pattern sets its own limits as well, the library keeps the lower value of each.
constexpr std::string_view PREFIX = "(*UTF)(*UCP)(*LIMIT_MATCH=1000000)(*LIMIT_DEPTH=1000)";
constexpr int64_t CACHE_CAPACITY = 128;

std::string library_message(int code) {
    PCRE2_UCHAR buffer[256];
    int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    if (n < 0) return "error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

[[noreturn]] void throw_match_error(int code) {
    throw Error("The regular expression could not be matched: " + library_message(code) + ".");
}

struct MatchDataDeleter {
    void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

// Only the whole match is read, so one pair of offsets is enough; the library still matches
// groups internally and reports 0 ("vector too small") for a match with groups.
MatchData new_match_data() {
    MatchData m(pcre2_match_data_create(1, nullptr));
    if (!m) throw Error("There is not enough memory to match the regular expression.");
    return m;
}

// For the single calls that never hand control to a caller in between, one match data per thread
// spares an allocation per call and keeps the library's backtracking memory warm.
pcre2_match_data* thread_match_data() {
    thread_local MatchData m = new_match_data();
    return m.get();
}

// Runs one match; true when found, false when not, throws on any other outcome.
bool run_match(const pcre2_code* code, std::string_view subject, size_t offset, uint32_t options,
               pcre2_match_data* data) {
    int rc =
        pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), offset, options, data, nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) throw_match_error(rc);
    return true;
}

bool crlf_is_newline(const pcre2_code* code) {
    uint32_t newline = 0;
    pcre2_pattern_info(code, PCRE2_INFO_NEWLINE, &newline);
    return newline == PCRE2_NEWLINE_CRLF || newline == PCRE2_NEWLINE_ANY || newline == PCRE2_NEWLINE_ANYCRLF;
}

bool at_code_point_boundary(std::string_view s, size_t i) { return i >= s.size() || !utf8::is_continuation(s[i]); }

// The process-wide cache of compiled expressions, least recently used first, behind a lock. A search
// query and a plain expression of the same text are kept apart: only the query carries its twin and
// its scan.
class ExpressionCache {
public:
    struct Key {
        std::string pattern;
        bool case_sensitive;
        bool query;
        auto operator<=>(const Key&) const = default;
    };

    RegexPtr find(const Key& key) {
        std::lock_guard lock(mutex_);
        const RegexPtr* held = cache_.find(key);
        return held ? *held : nullptr;
    }

    // Stores `compiled` unless another thread stored the same key meanwhile; returns the stored one,
    // so that every caller of one key shares a single object.
    RegexPtr insert(Key key, RegexPtr compiled) {
        std::lock_guard lock(mutex_);
        if (const RegexPtr* held = cache_.find(key)) return *held;
        cache_.insert(std::move(key), compiled, 1);
        return compiled;
    }

private:
    std::mutex mutex_;
    LruCache<Key, RegexPtr> cache_{CACHE_CAPACITY};
};

ExpressionCache& expression_cache() {
    static ExpressionCache cache;
    return cache;
}

pcre2_code* compile_code(std::string_view pattern, bool case_sensitive, int& error, PCRE2_SIZE& error_offset) {
    std::string full;
    full.reserve(PREFIX.size() + pattern.size());
    full.append(PREFIX).append(pattern);
    return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(full.data()), full.size(), case_sensitive ? 0 : PCRE2_CASELESS,
                         &error, &error_offset, nullptr);
}

[[noreturn]] void throw_pattern_error(std::string_view pattern, int error, PCRE2_SIZE error_offset) {
    // The library counts bytes of the whole text; the user sees characters of their own pattern.
    size_t within = error_offset > PREFIX.size() ? std::min(error_offset - PREFIX.size(), pattern.size()) : 0;
    throw PatternError(utf8::count(pattern.substr(0, within)), library_message(error), within == pattern.size());
}

pcre2_code* compile_or_throw(std::string_view pattern, bool case_sensitive) {
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* code = compile_code(pattern, case_sensitive, error, error_offset);
    if (!code) throw_pattern_error(pattern, error, error_offset);
    return code;
}

// The same query between plain word boundaries: in a text without Chinese characters the two match
// alike. The \E ends a \Q quotation the expression may leave open. Null when it does not compile,
// which the bounded form would not either.
pcre2_code* outside_han_twin(const BoundedQuery& q) {
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    return compile_code("\\b(?:" + q.inner + "\\E)\\b", q.case_sensitive, error, error_offset);
}

RegexPtr compile(std::string_view pattern, bool case_sensitive) {
    return std::make_shared<const Regex>(compile_or_throw(pattern, case_sensitive), std::string(pattern),
                                         case_sensitive);
}

RegexPtr compile(const BoundedQuery& q) {
    std::string pattern = q.pattern();
    pcre2_code* code = compile_or_throw(pattern, q.case_sensitive);
    return std::make_shared<const Regex>(code, std::move(pattern), q.case_sensitive, outside_han_twin(q),
                                         LiteralScan::of(q.literal, q.case_sensitive));
}

}  // namespace

std::string escape_literal(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* at = p;
        char32_t c = utf8::next(p, end);
        if ((c < 0x80 && EXPRESSION_SPECIAL.find(static_cast<char>(c)) != std::string_view::npos) ||
            utf8::is_whitespace(c))
            out += '\\';
        out.append(at, p);  // the original bytes, so that nothing of the query is altered
    }
    return out;
}

namespace {

bool is_ascii_alnum(char32_t c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

}  // namespace

// The plain text that `expression` stands for, or empty when it is anything but characters and
// escaped non-alphanumeric characters.
std::string plain_text_of(std::string_view expression) {
    std::string out;
    const char* p = expression.data();
    const char* end = p + expression.size();
    while (p < end) {
        if (*p == '\\') {
            ++p;
            if (p == end) return {};
            const char* at = p;
            char32_t c = utf8::next(p, end);
            // \b, \d, \x... are escapes with a meaning; a backslash before any other ASCII character
            // or before a whitespace character (as a literal query writes it) stands for that character.
            bool plain = c < 0x80 ? !is_ascii_alnum(c) : utf8::is_whitespace(c);
            if (!plain) return {};
            out.append(at, p);
            continue;
        }
        if (EXPRESSION_SPECIAL.find(*p) != std::string_view::npos) return {};
        out += *p++;
    }
    return out;
}

PatternError::PatternError(int64_t position_, std::string reason_, bool at_end)
    : Error("The regular expression is not valid " +
            (at_end ? std::string("at its end") : "at position " + std::to_string(position_ + 1)) + ": " + reason_ +
            "."),
      position(position_),
      reason(std::move(reason_)) {}

BoundedQuery BoundedQuery::of(std::string_view query, bool is_regex, bool case_sensitive) {
    BoundedQuery q;
    q.inner = is_regex ? std::string(query) : escape_literal(query);
    q.literal = plain_text_of(q.inner);
    q.case_sensitive = case_sensitive;
    return q;
}

std::string BoundedQuery::pattern() const { return bounded(inner); }

Regex::Regex(pcre2_code* code, std::string pattern, bool case_sensitive, pcre2_code* outside_han,
             std::optional<LiteralScan> scan)
    : code_(code),
      outside_han_(outside_han),
      scan_(std::move(scan)),
      pattern_(std::move(pattern)),
      case_(case_sensitive) {
    // A pattern the JIT cannot take (or a machine without it) is matched by the interpreter alone.
    jit_code_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
    jit_twin_ = outside_han_ && pcre2_jit_compile(outside_han_, PCRE2_JIT_COMPLETE) == 0;
}

Regex::~Regex() {
    pcre2_code_free(code_);
    pcre2_code_free(outside_han_);
}

const pcre2_code* Regex::code_for(std::string_view subject, bool ascii) const {
    return outside_han_ && (ascii || !holds_unspaced(subject)) ? outside_han_ : code_;
}

const AttemptProbe& Regex::probe() const {
    std::call_once(probe_once_,
                   [this] { probe_ = std::make_unique<AttemptProbe>(PREFIX, pattern_, case_ ? 0 : PCRE2_CASELESS); });
    return *probe_;
}

bool Regex::search(std::string_view subject) const {
    if (scan_ && is_valid_utf8(subject)) {
        size_t a = 0, b = 0;
        return scan_->find(code_, thread_match_data(), subject, 0, a, b);
    }
    uint64_t work = 0;
    return find(code_for(subject), subject, 0, 0, thread_match_data(), work);
}

bool Regex::match_at(std::string_view subject, size_t byte_offset) const {
    if (byte_offset > subject.size()) return false;
    return run_match(code_, subject, byte_offset, PCRE2_ANCHORED, thread_match_data());
}

bool Regex::matches_empty() const { return run_match(code_, std::string_view(), 0, 0, thread_match_data()); }

// Kept whole: the walk over matches with its empty-match and line-end rules.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void Regex::for_each_match(std::string_view subject, const std::function<bool(size_t, size_t)>& fn, bool ascii) const {
    assert(!ascii || std::all_of(subject.begin(), subject.end(), [](char c) { return (c & 0x80) == 0; }));
    // Match data of its own: fn may run other expressions on this thread while the walk goes on.
    MatchData data = new_match_data();
    if (scan_ && (ascii || is_valid_utf8(subject))) {
        // A search query for a plain word: the same matches, found by a byte scan (see LiteralScan).
        size_t a = 0, b = 0;
        for (size_t from = 0; scan_->find(code_, data.get(), subject, from, a, b); from = b)
            if (!fn(a, b)) return;
        return;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    const pcre2_code* code = code_for(subject, ascii);
    const bool crlf = crlf_is_newline(code);
    // The library validates the subject on the first call only; later calls start at positions this
    // walk has checked to lie on character boundaries, so a long walk stays linear.
    uint32_t checked = ascii ? PCRE2_NO_UTF_CHECK : 0;
    size_t offset = 0;
    bool after_empty = false;
    uint64_t work = 0;  // of the whole walk
    while (offset <= subject.size()) {
        uint32_t options = checked | (after_empty ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0);
        bool found = find(code, subject, offset, options, data.get(), work);
        checked = PCRE2_NO_UTF_CHECK;
        if (!found) {
            if (!after_empty) return;
            // No non-empty match starts here either: step over one character (a CRLF pair when it is
            // a newline) and search on.
            after_empty = false;
            if (offset >= subject.size()) return;
            if (crlf && subject[offset] == '\r' && offset + 1 < subject.size() && subject[offset + 1] == '\n')
                offset += 2;
            else
                do ++offset;
                while (offset < subject.size() && utf8::is_continuation(subject[offset]));
            continue;
        }
        size_t a = ovector[0], b = ovector[1];
        if (b < a) b = a;  // \K inside a lookahead can report an end before the start
        // \C can stop inside a character; a later unchecked call from there would be unsound.
        if (!at_code_point_boundary(subject, a) || !at_code_point_boundary(subject, b))
            throw Error("The regular expression matched part of a character; matches must cover whole characters.");
        if (!fn(a, b)) return;
        after_empty = a == b;
        offset = b;
    }
}

RegexPtr rx(std::string_view pattern, bool case_sensitive) {
    ExpressionCache& cache = expression_cache();
    ExpressionCache::Key key{std::string(pattern), case_sensitive, false};
    if (RegexPtr hit = cache.find(key)) return hit;
    // Compiled outside the lock so that a long compilation does not hold up other threads.
    return cache.insert(std::move(key), compile(pattern, case_sensitive));
}

RegexPtr rx(const BoundedQuery& query) {
    ExpressionCache& cache = expression_cache();
    ExpressionCache::Key key{query.pattern(), query.case_sensitive, true};
    if (RegexPtr hit = cache.find(key)) return hit;
    return cache.insert(std::move(key), compile(query));
}

void for_each_span(const Regex& compiled, std::string_view text, const std::function<bool(const Span&)>& fn,
                   bool ascii) {
    // Each step counts only the bytes since the previous match, so the whole walk is linear. The
    // walk's state sits in one record, so the callback holds a single reference and is made
    // without an allocation of its own: this runs once per searched text.
    struct Walk {
        std::string_view text;
        const std::function<bool(const Span&)>& fn;
        bool ascii;
        size_t last_byte = 0;
        int64_t last_code_point = 0;
        bool on(size_t a, size_t b) {
            std::string_view matched = text.substr(a, b - a);
            // An ASCII text's code points are its bytes.
            if (ascii) return fn(Span{static_cast<int64_t>(a), static_cast<int64_t>(b), matched});
            int64_t start = a < last_byte ? utf8::count(text.substr(0, a))
                                          : last_code_point + utf8::count(text.substr(last_byte, a - last_byte));
            int64_t end = start + utf8::count(matched);
            last_byte = b;
            last_code_point = end;
            return fn(Span{start, end, matched});
        }
    } walk{text, fn, ascii};
    compiled.for_each_match(
        text, [&walk](size_t a, size_t b) { return walk.on(a, b); }, ascii);
}

std::vector<Span> iter_spans(const Regex& compiled, std::string_view text) {
    std::vector<Span> spans;
    for_each_span(compiled, text, [&](const Span& s) {
        spans.push_back(s);
        return true;
    });
    return spans;
}

const std::string& word_edge() {
    static const std::string edge =
        "(?:\\b|(?<=" + std::string(UNSPACED_CLASS) + ")|(?=" + std::string(UNSPACED_CLASS) + "))";
    return edge;
}

std::string bounded(std::string_view inner) {
    const std::string& edge = word_edge();
    std::string out;
    out.reserve(2 * edge.size() + inner.size() + 6);
    out.append(edge).append("(?:").append(inner).append("\\E)").append(edge);
    return out;
}

bool word_boundary_at(std::string_view text, size_t pos) {
    if (!at_code_point_boundary(text, pos) || pos > text.size()) return false;
    static const RegexPtr boundary = rx(word_edge());
    // A word edge looks at one character on each side; matching over just those two keeps the library's
    // validation of the subject from scanning the whole text at every call.
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* left = begin + pos;
    if (left > begin) utf8::prev(left, begin);
    const char* right = begin + pos;
    if (right < end) utf8::next(right, end);
    std::string_view window(left, static_cast<size_t>(right - left));
    return boundary->match_at(window, pos - static_cast<size_t>(left - begin));
}

}  // namespace tess
