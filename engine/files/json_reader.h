#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/errors.h"

namespace tess {

// A fault in JSON text: where it is (a byte offset into the text given to the reader) and what it
// is, as a phrase that completes "... is not a corpus project: ".
struct JsonSyntaxError {
    size_t offset;
    std::string problem;
};

// Reads JSON text (RFC 8259) value by value, straight from its bytes, so that a file of hundreds of
// megabytes is read without a tree of it in memory and can be stopped between any two values and
// inside long texts. The bytes must already be known to be UTF-8. Faults throw JsonSyntaxError;
// a stop asked for by `cancelled` throws Cancelled.
class JsonReader {
public:
    explicit JsonReader(std::string_view json, CancelTest cancelled = {});

    // The first byte of the next value, after white space: '{', '[', '"', '-' or a digit, 't',
    // 'f' or 'n'; throws when no value can begin there.
    char peek();
    // Steps into the object or list that comes next.
    void open_object();
    void open_list();
    // Moves to the next member of the object or element of the list being read: true when there
    // is one, false (past the closing bracket) when there is none. `first` is true for the first
    // call after opening. For an object, `key` receives the member's name and the colon is read.
    bool next_member(bool first, std::string& key);
    bool next_element(bool first);
    // Reads a text value, escapes resolved, into `out` (replacing what it held). An escaped
    // surrogate without its other half becomes U+FFFD, so the result is always UTF-8.
    void read_text(std::string& out);
    // Reads a number value; a magnitude beyond a double's range gives an infinity.
    double read_number();
    // Passes over the next value, whatever it holds.
    void skip_value();
    // Fails unless only white space is left.
    void expect_end();

    size_t offset() const { return at_; }

private:
    void skip_space();
    [[noreturn]] void fail(std::string problem) const;
    [[noreturn]] static void fail_at(size_t offset, std::string problem);
    void expect(char c, const char* problem);
    bool next(bool first, char close);
    void skip_literal();
    // Reads the text that begins here into `out`, or only passes over it when `out` is null.
    void scan_text(std::string* out);
    std::string_view number_token();
    void check_stop();

    std::string_view json_;
    size_t at_ = 0;
    CancelTest cancelled_;
    size_t next_check_ = 0;  // the offset past which the stop request is asked again
};

// Walks a list of a file's contents whose entries are checked one by one, where the first fault
// found is kept rather than thrown (so that the whole file is still read as JSON first): with
// anything but a list at `reader`, `fault` becomes `not_a_list` and the value is passed over;
// otherwise `entry` hears each element's number (from 1) until `fault` is set, and the elements
// after that are only passed over. `entry` must read or pass over its element.
template <class Entry>
void read_checked_list(JsonReader& reader, std::optional<std::string>& fault, const std::string& not_a_list,
                       Entry entry) {
    if (reader.peek() != '[') {
        fault = not_a_list;
        reader.skip_value();
        return;
    }
    reader.open_list();
    size_t number = 0;
    for (bool first = true; reader.next_element(first); first = false) {
        ++number;
        if (fault) {
            reader.skip_value();
            continue;
        }
        entry(number);
    }
}

}  // namespace tess
