/*
 * Cuts text into records with a state machine that looks at one byte at a time and gathers the
 * current field in a buffer. Finished fields move into one record, which goes to the callback at
 * each line end and is then reused; the list-returning form is that same pass with a callback that
 * stores records. Errors are thrown as they are met, so a callback may already have received the
 * records before the faulty line.
 */
#include "engine/files/delimited.h"

#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/utf8.h"

#include <utility>

namespace tess {
namespace {

// StartRecord and StartField differ only at a line end or the end of the text: an empty line gives
// no fields, while "a," gives "a" and an empty field.
enum class State { StartRecord, StartField, InField, InQuoted, QuoteInQuoted };

class FieldBuffer {
public:
    FieldBuffer(std::string_view name, const int64_t& line) : name_(name), line_(line) {}
    void add(char c) {
        // Continuation bytes are added without being counted, so a two-byte letter counts as one.
        // A field of exactly FIELD_SIZE_LIMIT code points passes; the next one throws.
        if (!utf8::is_continuation(c) && ++length_ > FIELD_SIZE_LIMIT)
            throw Error("Line " + std::to_string(line_) + " of " + std::string(name_) +
                        " holds a field longer than the limit of " + with_thousands(FIELD_SIZE_LIMIT) + " characters.");
        text_ += c;
    }
    std::string take() {
        length_ = 0;
        return std::exchange(text_, {});
    }

private:
    std::string_view name_;
    // Refers to the reader's own counter, so the message gives the line reached when the limit is
    // passed, which in a quoted field can be far below its start.
    const int64_t& line_;
    std::string text_;
    int64_t length_ = 0;
};

}  // namespace

std::vector<Record> read_delimited(std::string_view text, char delimiter, std::string_view name) {
    std::vector<Record> records;
    for_each_record(text, delimiter, name, [&](Record& record) { records.push_back(std::move(record)); });
    return records;
}

// Kept whole: one pass of the quoting state machine over the bytes.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void for_each_record(std::string_view text, char delimiter, std::string_view name,
                     const std::function<void(Record&)>& take) {
    Record record;
    int64_t line = 1;
    int64_t quote_line = 0;
    FieldBuffer field(name, line);
    State state = State::StartRecord;

    auto end_field = [&] { record.push_back(field.take()); };
    auto end_record = [&] {
        take(record);
        // The callback may have moved from the record, so it is cleared before reuse.
        record.clear();
        state = State::StartRecord;
    };
    // A CR outside quotes must begin a CR LF pair; returns after consuming the LF.
    auto expect_line_feed = [&](size_t& i) {
        // A CR as the very last byte passes this test and ends the record.
        if (i + 1 < text.size() && text[i + 1] != '\n')
            throw Error("Line " + std::to_string(line) + " of " + std::string(name) +
                        " ends in a carriage return without a line feed; save the file with ordinary line ends.");
        ++i;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (state) {
        case State::StartRecord:
        case State::StartField:
            if (c == '\n' || c == '\r') {
                if (c == '\r') expect_line_feed(i);
                if (state == State::StartField) end_field();
                end_record();
                ++line;
            } else if (c == '"') {
                state = State::InQuoted;
                quote_line = line;
            } else if (c == delimiter) {
                end_field();
                state = State::StartField;
            } else {
                field.add(c);
                state = State::InField;
            }
            break;
        case State::InField:
            if (c == '\n' || c == '\r') {
                if (c == '\r') expect_line_feed(i);
                end_field();
                end_record();
                ++line;
            } else if (c == delimiter) {
                end_field();
                state = State::StartField;
            } else {
                field.add(c);
            }
            break;
        case State::InQuoted:
            if (c == '"') {
                state = State::QuoteInQuoted;
            } else {
                // Only LF counts, so a CR LF inside quotes is one line.
                if (c == '\n') ++line;
                field.add(c);
            }
            break;
        case State::QuoteInQuoted:
            if (c == '"') {
                field.add('"');
                state = State::InQuoted;
            } else if (c == delimiter) {
                end_field();
                state = State::StartField;
            } else if (c == '\n' || c == '\r') {
                if (c == '\r') expect_line_feed(i);
                end_field();
                end_record();
                ++line;
            } else {
                // The rest is read as unquoted, where quotes are ordinary: "ab"c"d gives abc"d.
                field.add(c);
                state = State::InField;
            }
            break;
        }
    }
    switch (state) {
    case State::StartRecord: break;
    case State::InQuoted:
        throw Error("The quoted field that begins on line " + std::to_string(quote_line) + " of " + std::string(name) +
                    " is never closed.");
    // The last line needs no line end; after one, the state is StartRecord and no extra record is
    // made.
    default: end_field(); end_record();
    }
}

}  // namespace tess
