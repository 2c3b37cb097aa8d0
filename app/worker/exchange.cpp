#include "exchange.h"

#include <new>

#include "channel.h"
#include "codec.h"

namespace tess::worker {

namespace {

// An abandoned job is noticed within this time while the worker is still starting.
constexpr int READY_SLICE_MS = 50;
// Records shorter than this are read whole before they are read as a reply, so that a damaged
// progress record (always short) can be passed over as a whole.
constexpr uint64_t READ_WHOLE_BELOW = uint64_t{1} << 20;

// A reply is accepted only in a form the window can use: "ok" with a table or an import result,
// or "error" with a message. Anything else would be taken up as a result that is not one.
void check_answer(const Reply& r) {
    bool ok_data = std::holds_alternative<ResultTable>(r.data) || std::holds_alternative<ImportResult>(r.data);
    bool fits = (r.state == "ok" && ok_data) || (r.state == "error" && std::holds_alternative<std::string>(r.data));
    if (!fits) throw MalformedRecord("The background process sent an answer of an unknown kind.");
}

}  // namespace

Exchange::Exchange(int conn_, std::string task_, Payload payload_, bool starting_, QObject* parent)
    : JobThread(parent), conn(conn_), task(std::move(task_)), payload(std::move(payload_)), starting(starting_) {}

Exchange::Exchange(int conn_, Request request, bool starting_, QObject* parent)
    : Exchange(conn_, std::move(request.task), std::move(request.payload), starting_, parent) {}

bool Exchange::take_ready() {
    while (!wait_readable(conn, READY_SLICE_MS))
        if (isInterruptionRequested()) return false;
    if (decode_reply(receive_record(conn)).state != "ready") throw Error("Worker did not initialize.");
    return true;
}

void Exchange::take_progress(std::string_view record) {
    // A damaged or senseless progress record is passed over: it would only have moved a bar.
    Progress p;
    try {
        p = std::get<Progress>(decode_reply(record).data);
    } catch (const std::exception&) {
        return;
    }
    if (p.done > p.total) return;
    progress.set(p.done, p.total);
    if (on_progress) on_progress(p.done, p.total);
}

Reply Exchange::receive_answer() {
    for (;;) {
        const uint64_t length = receive_record_length(conn);
        // A long record can only be the answer: it is read as it arrives, so a big table is never
        // held twice, once as bytes and once read.
        if (length >= READ_WHOLE_BELOW) {
            progress.receiving.store(true, std::memory_order_relaxed);
            return receive_reply(conn, length, documents);
        }
        std::string record(static_cast<size_t>(length), '\0');
        receive_record_bytes(conn, record.data(), record.size());
        if (!is_progress_record(record)) return decode_reply(record, documents);
        take_progress(record);
    }
}

void Exchange::run() {
    try {
        if (starting && !take_ready()) return;
        if (isInterruptionRequested()) return;
        {
            Writer w = encode(task, payload);
            send_record(conn, w.pieces());
        }
        Reply answer = receive_answer();
        check_answer(answer);
        reply = std::move(answer);
    } catch (const Error& e) {
        reply = Reply::error(std::string(STOPPED_PREFIX) + e.what());
    } catch (const std::bad_alloc&) {
        reply = Reply::error(std::string(STOPPED_PREFIX) + "There was not enough memory for the exchange.");
    }
}

}  // namespace tess::worker
