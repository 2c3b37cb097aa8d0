#include "channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tess::worker {

namespace {

constexpr size_t HEADER_BYTES = 8;
// Receive buffers grow by at most this much ahead of the bytes that arrived: about what the socket
// hands over at once, so a damaged length costs no more than that. The capacity still doubles, so
// a large record is copied only a few times.
constexpr size_t GROWTH_STEP = size_t{256} << 10;
// sendmsg takes a bounded number of ranges per call.
constexpr size_t MAX_RANGES_PER_CALL = 512;

[[noreturn]] void fail(int err) {
    if (err == EPIPE || err == ECONNRESET) throw ChannelClosed();
    std::string message = std::strerror(err);
    if (!message.empty() && message.back() != '.') message += '.';
    throw ChannelError("The channel to the background process failed: " + message);
}

void encode_length(uint64_t n, char* out) {
    for (size_t i = 0; i < HEADER_BYTES; ++i) out[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
}

uint64_t decode_length(const char* in) {
    uint64_t n = 0;
    for (size_t i = 0; i < HEADER_BYTES; ++i) n |= uint64_t{static_cast<unsigned char>(in[i])} << (8 * i);
    return n;
}

// Reads exactly n bytes; false when the channel closed before the first byte, ChannelClosed when
// it closed after some of them.
bool read_exact(int fd, char* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::recv(fd, out + got, n - got, 0);
        if (r > 0) {
            got += static_cast<size_t>(r);
            continue;
        }
        if (r == 0) {
            if (got == 0) return false;
            throw ChannelClosed();
        }
        if (errno == EINTR) continue;
        fail(errno);
    }
    return true;
}

}  // namespace

void send_record(int fd, const RecordPieces& pieces) {
    uint64_t total = 0;
    for (auto p : pieces) total += p.size();
    if (total > MAX_RECORD_BYTES) throw RecordTooLarge();

    char header[HEADER_BYTES];
    encode_length(total, header);
    std::vector<iovec> ranges;
    ranges.reserve(pieces.size() + 1);
    ranges.push_back({header, HEADER_BYTES});
    for (auto p : pieces)
        if (!p.empty()) ranges.push_back({const_cast<char*>(p.data()), p.size()});

    size_t first = 0;
    while (first < ranges.size()) {
        msghdr msg{};
        msg.msg_iov = ranges.data() + first;
        msg.msg_iovlen = std::min(ranges.size() - first, MAX_RANGES_PER_CALL);
        ssize_t sent = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        // Skip the ranges that went out whole and advance into the one that went out in part.
        auto left = static_cast<size_t>(sent);
        while (first < ranges.size() && left >= ranges[first].iov_len) left -= ranges[first++].iov_len;
        if (left > 0) {
            ranges[first].iov_base = static_cast<char*>(ranges[first].iov_base) + left;
            ranges[first].iov_len -= left;
        }
    }
}

void send_record(int fd, std::string_view bytes) { send_record(fd, RecordPieces{bytes}); }

uint64_t receive_record_length(int fd) {
    char header[HEADER_BYTES];
    if (!read_exact(fd, header, HEADER_BYTES)) throw ChannelClosed();
    uint64_t length = decode_length(header);
    if (length > MAX_RECORD_BYTES) throw MalformedRecord("A record on the channel announced more than 2 GiB.");
    return length;
}

void receive_record_bytes(int fd, char* out, size_t n) {
    if (n > 0 && !read_exact(fd, out, n)) throw ChannelClosed();
}

std::string receive_record(int fd) {
    const uint64_t length = receive_record_length(fd);

    std::string body;
    size_t got = 0;
    while (got < length) {
        size_t target = static_cast<size_t>(std::min<uint64_t>(length, got + GROWTH_STEP));
        // Geometric growth keeps the copying linear; the cap keeps it within what was announced.
        if (target > body.capacity())
            body.reserve(static_cast<size_t>(std::min<uint64_t>(length, std::max(target, 2 * body.capacity()))));
        body.resize(target);
        if (!read_exact(fd, body.data() + got, target - got)) throw ChannelClosed();
        got = target;
    }
    return body;
}

bool wait_readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int r = ::poll(&p, 1, timeout_ms);
        if (r >= 0) return r > 0;
        if (errno != EINTR) fail(errno);
    }
}

}  // namespace tess::worker
