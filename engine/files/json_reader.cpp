/*
 * Pulls values out of JSON text with one offset, at_, that only moves forward, at the pace of the
 * caller's calls. The caller opens an object or list, then alternates next_member or next_element
 * with reading or skipping exactly one value, until that call returns false behind the closing
 * bracket. Texts and member names pass through scan_text and numbers through number_token, also
 * when skip_value merely runs over them. Faults and stop requests leave as exceptions, which end
 * the reading midway.
 */
#include "engine/files/json_reader.h"

#include <charconv>
#include <limits>
#include <utility>

namespace tess {
namespace {

// How many bytes the reader passes between two questions to the stop request: often enough that a
// stop takes effect at once, seldom enough that asking costs nothing.
constexpr size_t CHECK_EVERY = size_t{4} << 20;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The lead byte carries the length and the top bits, each following byte six bits more: U+20AC
// becomes E2 82 AC. `cp` must not be a surrogate, which would come out as invalid UTF-8; scan_text
// replaces unpaired ones beforehand.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

JsonReader::JsonReader(std::string_view json, CancelTest cancelled)
    : json_(json), cancelled_(std::move(cancelled)), next_check_(CHECK_EVERY) {}

void JsonReader::fail(std::string problem) const { fail_at(at_, std::move(problem)); }

void JsonReader::fail_at(size_t offset, std::string problem) { throw JsonSyntaxError{offset, std::move(problem)}; }

void JsonReader::check_stop() {
    if (cancelled_ && cancelled_()) throw Cancelled();
    // Counted from where the reader stands now, not from the last mark, so one long stretch
    // without a question is not followed by several in a row.
    next_check_ = at_ + CHECK_EVERY;
}

void JsonReader::skip_space() {
    while (at_ < json_.size()) {
        const char c = json_[at_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
        ++at_;
    }
}

// Leaves at_ on the byte it returns, so it can be asked again before the value is read. Only that
// byte is judged: a 't' may still fail later as something other than "true".
char JsonReader::peek() {
    skip_space();
    if (at_ >= json_.size()) fail("a value was expected");
    const char c = json_[at_];
    if (c == '{' || c == '[' || c == '"' || c == '-' || is_digit(c) || c == 't' || c == 'f' || c == 'n') return c;
    fail("a value was expected");
}

void JsonReader::expect(char c, const char* problem) {
    skip_space();
    if (at_ >= json_.size() || json_[at_] != c) fail(problem);
    ++at_;
}

void JsonReader::open_object() { expect('{', "an object was expected"); }

void JsonReader::open_list() { expect('[', "a list was expected"); }

// The step shared by objects and lists. A comma is demanded only between values, and a bracket
// straight after one is not taken as the close: in "[1,]" the comma gives true, and reading the
// next value then fails at the bracket.
bool JsonReader::next(bool first, char close) {
    if (at_ >= next_check_) check_stop();
    skip_space();
    if (at_ >= json_.size()) fail("the text ends before every bracket is closed");
    if (json_[at_] == close) {
        ++at_;
        return false;
    }
    if (!first)
        expect(',',
               close == '}' ? "a comma or a closing brace was expected" : "a comma or a closing bracket was expected");
    return true;
}

bool JsonReader::next_member(bool first, std::string& key) {
    if (!next(first, '}')) return false;
    skip_space();
    if (at_ >= json_.size() || json_[at_] != '"') fail("a member name was expected");
    scan_text(&key);
    expect(':', "a colon was expected after a member name");
    return true;
}

bool JsonReader::next_element(bool first) { return next(first, ']'); }

void JsonReader::read_text(std::string& out) {
    skip_space();
    if (at_ >= json_.size() || json_[at_] != '"') fail("a text was expected");
    scan_text(&out);
}

// Kept whole: one pass over a text's bytes and escapes, with its stop requests.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void JsonReader::scan_text(std::string* out) {
    if (out) out->clear();
    // at_ must stand on the opening quote, which the callers have checked. The place is kept
    // because an unclosed text is reported where it begins, not at the end of the input.
    const size_t start = at_++;
    size_t run = at_;  // the start of the bytes not yet copied
    // Plain bytes are copied a run at a time: a text holding ab, an escaped line feed and cd is
    // appended as "ab", the line feed, "cd".
    const auto flush = [&] {
        if (out) out->append(json_.substr(run, at_ - run));
    };
    while (true) {
        if (at_ >= json_.size()) fail_at(start, "a text is not closed");
        if (at_ >= next_check_) check_stop();
        // Unsigned, because where char is signed the bytes of non-ASCII characters are negative
        // and would pass for control characters below.
        const auto c = static_cast<unsigned char>(json_[at_]);
        if (c == '"') {
            flush();
            ++at_;
            return;
        }
        if (c < 0x20) fail("a control character stands unescaped in a text");
        if (c != '\\') {
            ++at_;
            continue;
        }
        // Has to come before at_ moves on, since the run ends at the backslash, which is not part
        // of the text.
        flush();
        const size_t escape = at_;
        if (++at_ >= json_.size()) fail_at(start, "a text is not closed");
        const char e = json_[at_++];
        char32_t cp = 0;
        switch (e) {
        case '"':
        case '\\':
        case '/': cp = static_cast<char32_t>(e); break;
        case 'b': cp = '\b'; break;
        case 'f': cp = '\f'; break;
        case 'n': cp = '\n'; break;
        case 'r': cp = '\r'; break;
        case 't': cp = '\t'; break;
        case 'u': {
            // Reads without moving at_, so that the escape after a high surrogate can be examined
            // before it is known to belong to it.
            const auto four_hex = [this, escape](size_t from) {
                int value = 0;
                for (size_t i = 0; i < 4; ++i) {
                    const int digit = from + i < json_.size() ? hex_value(json_[from + i]) : -1;
                    if (digit < 0) fail_at(escape, "a \\u escape lacks its four hexadecimal digits");
                    value = value * 16 + digit;
                }
                return static_cast<char32_t>(value);
            };
            cp = four_hex(at_);
            at_ += 4;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                // A high surrogate counts only with the low one escaped right after it.
                const bool paired = at_ + 1 < json_.size() && json_[at_] == '\\' && json_[at_ + 1] == 'u';
                const char32_t low = paired ? four_hex(at_ + 2) : 0;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Each half gives ten bits: D83D and DE00 make 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    at_ += 6;
                } else {
                    cp = 0xFFFD;
                }
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                cp = 0xFFFD;
            }
            break;
        }
        default: fail_at(escape, "an unknown escape stands in a text");
        }
        if (out) append_utf8(*out, cp);
        run = at_;
    }
}

// Checks the number's form and returns a view into the input, not a copy. A leading zero ends the
// whole part, so "01" yields the token "0" and leaves the 1 for the next step to refuse.
std::string_view JsonReader::number_token() {
    skip_space();
    const size_t start = at_;
    const auto digits = [this] {
        const size_t from = at_;
        while (at_ < json_.size() && is_digit(json_[at_])) ++at_;
        return at_ > from;
    };
    const auto malformed = [start] { fail_at(start, "a number is malformed"); };
    if (at_ < json_.size() && json_[at_] == '-') ++at_;
    if (at_ < json_.size() && json_[at_] == '0')
        ++at_;
    else if (!digits())
        malformed();
    if (at_ < json_.size() && json_[at_] == '.') {
        ++at_;
        if (!digits()) malformed();
    }
    if (at_ < json_.size() && (json_[at_] == 'e' || json_[at_] == 'E')) {
        ++at_;
        if (at_ < json_.size() && (json_[at_] == '+' || json_[at_] == '-')) ++at_;
        if (!digits()) malformed();
    }
    return json_.substr(start, at_ - start);
}

double JsonReader::read_number() {
    const std::string_view token = number_token();
    double value = 0;
    // Takes the point as the decimal mark whatever the locale, and needs no terminating null,
    // which a view into the input lacks.
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) return std::numeric_limits<double>::quiet_NaN();
    return value;
}

void JsonReader::skip_literal() {
    for (const std::string_view word : {"true", "false", "null"})
        if (json_.substr(at_, word.size()) == word) {
            at_ += word.size();
            return;
        }
    fail("a value was expected");
}

// Keeps the open brackets in a vector instead of calling itself, so deeply nested input uses heap
// memory and cannot exhaust the call stack. For "[1,[]]" it opens the outer list, passes 1, opens
// the inner list, then finds both closed in one run of the inner loop and returns.
void JsonReader::skip_value() {
    std::vector<char> closes;  // the brackets still open, innermost last
    std::string unused;
    while (true) {
        const char c = peek();
        bool opened = false;
        if (c == '{' || c == '[') {
            ++at_;
            closes.push_back(c == '{' ? '}' : ']');
            opened = true;
        } else if (c == '"') {
            scan_text(nullptr);
        } else if (c == '-' || is_digit(c)) {
            number_token();
        } else {
            skip_literal();
        }
        // On to the next value inside the innermost open bracket, past those that close here.
        bool first = opened;
        while (!closes.empty()) {
            if (closes.back() == '}' ? next_member(first, unused) : next_element(first)) break;
            closes.pop_back();
            // The bracket just closed was itself a value of the one around it, so a comma is due
            // there before another value.
            first = false;
        }
        // A value that is no object or list opens nothing, so it ends here on the first round.
        if (closes.empty()) return;
    }
}

// Reading a value stops right behind it, so without this call "{} x" would go unnoticed; here it
// fails at offset 3.
void JsonReader::expect_end() {
    skip_space();
    if (at_ < json_.size()) fail("more follows the end of the value");
}

}  // namespace tess
