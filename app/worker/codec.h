#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "channel.h"
#include "messages.h"

namespace tess::worker {

// Builds one record: little-endian 64-bit integers, reals by their bit pattern (so every value,
// -0.0 and NaN included, arrives exactly), texts as a byte count and their UTF-8 bytes. Long texts
// are referenced where they live, so a corpus is not copied before it is sent; whatever was
// written must outlive the Writer's pieces.
class Writer {
public:
    void byte(uint8_t b) { current_.push_back(static_cast<char>(b)); }
    void u64(uint64_t v);
    void u32(uint32_t v);
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    void real(double v);
    void text(std::string_view s);
    // Bytes already in their encoded form, referenced where they live like a long text.
    void in_place(std::string_view bytes);

    // The vocabularies of annotations written so far (each goes once per record, with the first
    // text that uses it); the index of `v`, and whether it is new.
    std::pair<uint64_t, bool> vocabulary(const Vocabulary* v);

    // The record's ranges in order; the Writer is finished and must not be written to afterwards.
    RecordPieces pieces();
    uint64_t size() const { return size_ + current_.size(); }
    // Room for `bytes` more in the current piece, so that a long run of small values is not copied
    // as it grows.
    void reserve(size_t bytes) { current_.reserve(current_.size() + bytes); }

private:
    void close_current();
    std::string current_;
    std::deque<std::string> closed_;  // a deque: closed chunks never move, so views stay valid
    RecordPieces order_;
    uint64_t size_ = 0;
    std::vector<const Vocabulary*> vocabularies_;
};

// Reads one record, checking every length against the bytes left before it allocates anything.
// Any inconsistency throws MalformedRecord.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    // Reads a record of `length` bytes straight from the channel `fd`, a part at a time, so that
    // the record is never held whole beside what is decoded from it.
    Reader(int fd, uint64_t length) : fd_(fd), unread_(length) {}
    uint8_t byte();
    uint64_t u64();
    uint32_t u32();
    int64_t i64() { return static_cast<int64_t>(u64()); }
    double real();
    bool truth();
    std::string text();
    // A count of items that each take at least min_bytes on the channel; throws when that many
    // items cannot fit in what is left.
    size_t count(size_t min_bytes = 1);
    // Whether all bytes have been read; a record with bytes left over is malformed.
    void finish() const;
    // The format named by the record's first byte; older formats lack fields added since.
    uint8_t format() const { return format_; }
    void set_format(uint8_t format) { format_ = format; }
    // The texts that a table's line places refer to: the request's documents, on the window's side.
    const Docs* documents() const { return documents_; }
    void set_documents(const Docs* documents) { documents_ = documents; }
    // The vocabularies of annotations read so far, in the order they came.
    std::vector<RestoredVocabulary>& vocabularies() { return vocabularies_; }

private:
    void need(uint64_t n);
    uint64_t left() const { return in_.size() - pos_ + unread_; }
    std::string_view in_;
    size_t pos_ = 0;
    int fd_ = -1;          // the channel of a record read as it arrives
    uint64_t unread_ = 0;  // its bytes still on the channel
    std::string buffer_;   // its bytes taken from the channel; `in_` views them
    uint8_t format_ = 0;
    const Docs* documents_ = nullptr;
    std::vector<RestoredVocabulary> vocabularies_;
};

Writer encode(const Request& request);
Writer encode(const std::string& task, const Payload& payload);
Writer encode(const Reply& reply);
Request decode_request(std::string_view record);
// Receives the next record on `fd` and reads it as a request while it arrives. Throws as
// receive_record and decode_request do.
Request receive_request(int fd);
// Reads the reply of `length` bytes (its length already received) as it arrives on `fd`, as
// decode_reply reads a whole record.
Reply receive_reply(int fd, uint64_t length, const Docs& documents = {});
// A table of line places is read over `documents`, the texts of the request it answers, and every
// place is checked against its text; without them such a table is a malformed record.
Reply decode_reply(std::string_view record, const Docs& documents = {});
// Whether a record names itself a progress record, even one whose contents are damaged: such a
// record is only ever passed over, never taken as the answer to a request.
bool is_progress_record(std::string_view record);

// Single records, for tests of the codec.
Writer encode(const ResultTable& table);
Writer encode(const AnalysisSettings& settings);
ResultTable decode_table(std::string_view record, const Docs& documents = {});
AnalysisSettings decode_settings(std::string_view record);

// Joins a Writer's pieces into one string (tests and small records).
std::string flatten(Writer&& w);

}  // namespace tess::worker
