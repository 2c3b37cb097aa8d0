/*
 * Lets tests drive an exchange from either end: over a bare socket pair whose worker side the test
 * plays, or through a WorkerHandle with a started worker. The handle is started first, then an
 * Exchange runs on its connection and is waited for, and the reply comes back by value. Tables in
 * replies may draw their rows from a source, so they are turned into plain rows before being
 * compared.
 */
#include "worker_support.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/worker/exchange.h"

namespace worker_support {

using namespace tess;
using namespace tess::worker;

SocketPair::SocketPair() {
    // Close-on-exec keeps a program started meanwhile from inheriting an end, which would hide the
    // end of file from the peer.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd) != 0) throw std::runtime_error("socketpair failed");
}

SocketPair::~SocketPair() {
    close_end(0);
    close_end(1);
}

void SocketPair::close_end(int i) {
    if (fd[i] >= 0) ::close(fd[i]);
    // The -1 lets a test close an end early without the destructor closing that descriptor number
    // again.
    fd[i] = -1;
}

// Adds no length header, so a test can send broken framing; a short write continues with the
// remaining bytes.
void write_raw(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) throw std::runtime_error("write failed");
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

namespace {
// The texts of an analysis request as the window holds them: those the request carries. A request
// that leaves a text out (the worker holds it) must be given them by its caller.
Docs carried_texts(const Request& request) {
    Docs docs;
    if (const auto* r = std::get_if<AnalysisRequest>(&request.payload))
        for (const auto& e : r->docs) docs.push_back(e.document);
    return docs;
}

Reply run_exchange(int conn, const Request& request, bool starting, const Docs& documents) {
    Exchange x(conn, request, starting);
    x.documents = documents;
    x.start();
    x.wait();
    return x.reply ? *x.reply : Reply::error("the exchange gave no reply");
}
}  // namespace

Reply exchange(WorkerHandle& handle, const Request& request) {
    bool starting = handle.ensure_started();
    return run_exchange(handle.conn(), request, starting, carried_texts(request));
}

Sent run_analysis(WorkerHandle& handle, const std::string& action, const Docs& docs, const Docs& refs,
                  const AnalysisSettings& cfg) {
    bool starting = handle.ensure_started();
    Request q = handle.build_request(action, docs, refs, cfg);
    // Passes docs rather than the request's own texts, since the request may leave out those the
    // worker already holds.
    Reply r = run_exchange(handle.conn(), q, starting, docs);
    return {std::move(q), std::move(r)};
}

Heard run_listening(Exchange& x) {
    Heard heard;
    x.on_progress = [&](uint64_t done, uint64_t total) {
        heard.progress.emplace_back(done, total);
        // Stays true once any progress is heard with the reply already set.
        heard.after_answer = heard.after_answer || x.reply.has_value();
    };
    x.start();
    x.wait();
    return heard;
}

// Returns once sent bytes sit unread by the peer, or when the ioctl fails; there is no time limit.
void wait_until_sent(int fd) {
    int queued = 0;
    while (::ioctl(fd, SIOCOUTQ, &queued) == 0 && queued == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

WorkerHandle host_handle() { return WorkerHandle(TESSAROW_WORKER_HOST); }

Docs small_corpus() {
    return {
        make_document("one.txt", "A", "The cat sat on the mat. A dog barked at the cat.", "/c/one.txt"),
        make_document("two.txt", "A", "No animals here, only words.", "/c/two.txt"),
        make_document("three.txt", "B", "Cat and cat and CAT: the cat is everywhere.", "/c/three.txt"),
    };
}

AnalysisSettings search_for(const std::string& query) {
    AnalysisSettings cfg;
    cfg.query = query;
    cfg.regex = true;
    return cfg;
}

ResultTable held(const ResultTable& t) {
    if (!t.source) return t;
    ResultTable out = t;
    out.source.reset();
    for (size_t i = 0; i < row_count(t); ++i) {
        out.rows.push_back(row_at(t, i).cells());
        // Contexts are keyed from 1 while rows count from 0: row 0 has its context under key 1.
        out.contexts.emplace(static_cast<int64_t>(i) + 1, *context_of(t, static_cast<int64_t>(i) + 1));
    }
    return out;
}

void expect_same_table(const ResultTable& a, const ResultTable& b) {
    EXPECT_EQ(a.headers, b.headers);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.note, b.note);
    EXPECT_EQ(a.contexts, b.contexts);
}

// A missing table is recorded as a test failure, yet the caller still gets an empty table and runs
// on.
ResultTable table_of(const Reply& r) {
    auto* t = std::get_if<ResultTable>(&r.data);
    EXPECT_EQ(r.state, "ok") << r.message();
    EXPECT_TRUE(t) << "the reply carries no table";
    return t ? held(*t) : ResultTable();
}

}  // namespace worker_support
