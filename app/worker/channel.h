#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/errors.h"

namespace tess::worker {

// The largest record either side accepts: generous enough for a corpus of well over a gigabyte
// in one request, small enough that a corrupt length can never make a reader allocate without limit.
inline constexpr uint64_t MAX_RECORD_BYTES = uint64_t{2} << 30;  // 2 GiB

// A send or receive that failed on the channel itself. The message is one sentence, or empty when
// the other side simply closed its end (so that a dead peer reads as the bare prefix of the reply).
struct ChannelError : Error {
    using Error::Error;
};
struct ChannelClosed : ChannelError {
    ChannelClosed() : ChannelError("") {}
};

// A record whose length or contents cannot be what a sender of ours produced.
struct MalformedRecord : Error {
    using Error::Error;
};

// A record that this side refuses to send because the other side would refuse to read it.
struct RecordTooLarge : Error {
    RecordTooLarge() : Error("The data is too large to pass to the background process (2 GiB at most at once).") {}
};

// One record as a sequence of byte ranges, so large texts are sent from where they live instead of
// being copied into one buffer first. The ranges must stay valid until the record is sent.
using RecordPieces = std::vector<std::string_view>;

// Sends one length-prefixed record (a little-endian 64-bit byte count, then the bytes).
// Throws RecordTooLarge when the record is above MAX_RECORD_BYTES (nothing is sent then),
// ChannelClosed when the other side has gone, ChannelError for any other failure.
void send_record(int fd, const RecordPieces& pieces);
void send_record(int fd, std::string_view bytes);

// Receives one whole record. Throws ChannelClosed when the channel closes (also in the middle of a
// record), ChannelError on other failures, MalformedRecord when the announced length is too large.
// Memory grows with the bytes that actually arrive, not with the announced length.
std::string receive_record(int fd);

// The same in parts, for a reader that takes a record's bytes as it decodes them instead of holding
// the whole record first: the length of the next record (ChannelClosed, MalformedRecord as above),
// then exactly `n` of its bytes at a time (ChannelClosed when the channel closes first).
uint64_t receive_record_length(int fd);
void receive_record_bytes(int fd, char* out, size_t n);

// Waits up to timeout_ms for something to read (or for the other side to close); true when there is.
bool wait_readable(int fd, int timeout_ms);

}  // namespace tess::worker
