// The worker's records in both directions. An input whose first byte is even is one record,
// read as a request, a reply (also over a fixed pair of texts, which tables of line places refer
// to: no place may ever reach outside them), a table and a settings record; an odd one is a byte stream on a
// channel, cut into records by the framing and each read as a request and a reply. Whatever reads
// is written again the same way: encoding what was decoded and decoding that again gives the
// same bytes.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "app/worker/channel.h"
#include "app/worker/codec.h"
#include "engine/records/errors.h"
#include "fuzz/record_texts.h"
#include "fuzz/support.h"

namespace w = tess::worker;

namespace {

template <class Decode>
void read_record(std::string_view record, Decode decode) {
    try {
        auto value = decode(record);
        const std::string once = w::flatten(w::encode(value));
        const std::string twice = w::flatten(w::encode(decode(once)));
        fuzz::check(once == twice, "a record does not read back as it was written");
    } catch (const w::MalformedRecord& e) {
        fuzz::check_sentence(e.what());
    }
}

// A record is passed over as progress exactly when it names itself so: every reply that reads as
// progress is known as one, and the question never fails, however damaged the record.
void check_progress(std::string_view record) {
    const bool named = w::is_progress_record(record);
    try {
        const w::Reply reply = w::decode_reply(record);
        fuzz::check(named == (reply.state == "progress"), "a progress record is not known as one");
    } catch (const w::MalformedRecord&) {}
}

// A table of places read over the texts is cut row by row, as the window shows it: every cell is
// text. (Cells that travel as they are come as the worker wrote them.)
w::Reply cut_every_row(w::Reply reply) {
    const auto* table = std::get_if<tess::ResultTable>(&reply.data);
    if (table && table->source) {
        tess::Row row;
        for (size_t i = 0; i < tess::row_count(*table); ++i) {
            for (const auto& cell : tess::row_at(*table, i).cells(row))
                if (const auto* text = std::get_if<std::string>(&cell)) fuzz::check_utf8(*text, "a cut cell");
            (void)tess::context_of(*table, static_cast<int64_t>(i) + 1);
        }
    }
    return reply;
}

void read_all_kinds(std::string_view record, bool all) {
    check_progress(record);
    read_record(record, [](std::string_view r) { return w::decode_request(r); });
    read_record(record, [](std::string_view r) { return w::decode_reply(r); });
    read_record(record, [](std::string_view r) { return cut_every_row(w::decode_reply(r, fuzz::record_texts())); });
    if (!all) return;
    read_record(record, [](std::string_view r) { return w::decode_table(r); });
    read_record(record, [](std::string_view r) { return w::decode_settings(r); });
}

void read_stream(std::string_view bytes) {
    int fd[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd) != 0) fuzz::fail("no socket pair");
    // What fits into the socket's buffer goes in at once; only a larger input needs a writer of its
    // own while the reader takes records out (a thread per input would cost most of the run).
    size_t sent = 0;
    auto send_rest = [&](int flags) {
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd[1], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | flags);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    };
    send_rest(MSG_DONTWAIT);
    std::thread writer;
    if (sent < bytes.size())
        writer = std::thread([&] {
            send_rest(0);
            ::shutdown(fd[1], SHUT_WR);
        });
    else
        ::shutdown(fd[1], SHUT_WR);
    for (;;) {
        std::string record;
        try {
            record = w::receive_record(fd[0]);
        } catch (const w::ChannelClosed&) {
            break;
        } catch (const w::MalformedRecord& e) {
            fuzz::check_sentence(e.what());
            break;
        }
        read_all_kinds(record, false);
    }
    ::close(fd[0]);  // a writer still sending learns that the reader has gone
    if (writer.joinable()) writer.join();
    ::close(fd[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    if (bytes[0] % 2 == 0)
        read_all_kinds(rest, true);
    else
        read_stream(rest);
    return 0;
}
