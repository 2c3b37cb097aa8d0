// The worker as a real child process: started from the test host, spoken to through exchanges.
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/worker/channel.h"
#include "app/worker/codec.h"
#include "app/worker/exchange.h"
#include "app/worker/worker_launch.h"
#include "test_support.h"
#include "worker_support.h"

namespace {

using namespace tess;
using namespace tess::worker;
using namespace worker_support;

// Reduces a request's list to one flag per entry: true where the text itself travels, false where
// just its key does. Order and length are kept, so comparing with an expected vector checks which
// entry carried its text as well as how many did.
std::vector<bool> payloads(const std::vector<DocumentEntry>& list) {
    std::vector<bool> out;
    for (const auto& e : list) out.push_back(e.document != nullptr);
    return out;
}

// The channel closes a moment before the process is reapable; this waits for the latter without
// reaping, so the handle still finds out for itself.
void wait_until_ended(pid_t pid) {
    // WNOWAIT leaves the ended child as a zombie, so a later wait by the handle can still collect
    // it. A failed ASSERT here leaves this helper, not the calling test.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
}

// The reference points into q, so q must outlive it. A request whose payload is of another kind
// makes std::get throw std::bad_variant_access.
const AnalysisRequest& analysis(const Request& q) { return std::get<AnalysisRequest>(q.payload); }

// Both runs share one handle, which remembers the keys it has sent. The flags therefore go from
// three times true to three times false for the same unchanged documents.
TEST(WorkerChild, RepeatedAnalysisSendsKeysOnlyAndGetsTheSameTable) {
    auto h = host_handle();
    Docs docs = small_corpus();
    Sent first = run_analysis(h, "Search", docs, {}, search_for("cat"));
    EXPECT_EQ(payloads(analysis(first.request).docs), std::vector<bool>(3, true));
    // Without this check the comparison below could pass on two empty tables.
    ASSERT_FALSE(table_of(first.reply).rows.empty());

    Sent again = run_analysis(h, "Search", docs, {}, search_for("cat"));
    EXPECT_EQ(payloads(analysis(again.request).docs), std::vector<bool>(3, false));
    // The worker can only answer from the texts it kept.
    expect_same_table(table_of(first.reply), table_of(again.reply));
}

// The worker tells how many texts it has read before it answers, every analysis alike; the count
// only grows, and the last one heard is every text of the request.
TEST(WorkerChild, AnalysesTellTheirProgressBeforeTheirAnswer) {
    Docs docs;
    for (int i = 0; i < 40; ++i)
        docs.push_back(
            make_document("t" + std::to_string(i) + ".txt", "", "a cat and a dog, text " + std::to_string(i)));
    const Docs refs = {make_document("ref.txt", "", "a dog and another dog")};
    AnalysisSettings batch;
    batch.user_items = std::vector<std::string>{"cat", "dog"};
    // The second Search case takes its terms from a list instead of a query. The references are
    // handed over in each case, whatever the action.
    const struct {
        const char* action;
        AnalysisSettings cfg;
    } cases[] = {{"Search", search_for("cat")},
                 {"Search", batch},
                 {"Collocation", search_for("cat")},
                 {"Distribution", search_for("dog")},
                 {"Keyword", AnalysisSettings{}}};
    auto h = host_handle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Has to come before h.conn(), which is -1 while no worker runs. The result is true on the
        // first round alone, as the handle outlives the loop; it tells the exchange that a fresh
        // worker's "ready" record comes ahead of the answer.
        const bool starting = h.ensure_started();
        Exchange x(h.conn(), h.build_request(c.action, docs, refs, c.cfg), starting);
        x.documents = docs;
        const auto [heard, after_answer] = run_listening(x);
        ASSERT_TRUE(x.reply);
        ASSERT_EQ(x.reply->state, "ok") << x.reply->message();
        ASSERT_FALSE(heard.empty());
        EXPECT_FALSE(after_answer);
        for (size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].second, docs.size());
            // Equal neighbours are allowed: 10, 10, 40 passes, while 10, 5, 40 fails.
            if (i > 0) {
                EXPECT_LE(heard[i - 1].first, heard[i].first);
            }
        }
        // The count covers the main texts and not the references: Keyword has one reference as
        // well, yet must end at 40, not 41.
        EXPECT_EQ(heard.back().first, docs.size());
    }
}

// The group is part of a text's key. Changing it in place on the shared document gives a key the
// worker does not hold, so that one text has to travel while its neighbours go as keys.
TEST(WorkerChild, ChangedSubcorpusSendsThatOneTextAgain) {
    auto h = host_handle();
    Docs docs = small_corpus();
    run_analysis(h, "Search", docs, {}, search_for("cat"));
    docs[1]->group = "C";
    Sent next = run_analysis(h, "Search", docs, {}, search_for("cat"));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(payloads(analysis(next.request).docs), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(analysis(next.request).docs[1].key.group, "C");
    EXPECT_FALSE(table_of(next.reply).rows.empty());
    // Restoring the label (as Back does) sends the text once more, under its old key.
    docs[1]->group = "A";
    // The middle flag is true again because the previous request no longer named the key with
    // group "A", so it was dropped; having been sent once before is not enough.
    Sent back = run_analysis(h, "Search", docs, {}, search_for("cat"));
    EXPECT_EQ(payloads(analysis(back.request).docs), (std::vector<bool>{false, true, false}));
    table_of(back.reply);
}

TEST(WorkerChild, ReferencesTravelOnlyWithKeywordAndEveryTime) {
    auto h = host_handle();
    Docs docs = small_corpus();
    Docs refs = {make_document("ref.txt", "R", "A reference text about dogs and cats.", "/r/ref.txt")};
    Sent k1 = run_analysis(h, "Keyword", docs, refs, AnalysisSettings{});
    EXPECT_EQ(payloads(analysis(k1.request).refs), std::vector<bool>{true});
    EXPECT_TRUE(k1.reply.state == "ok" || k1.reply.state == "error");  // answered, whatever the analysis says

    Sent s = run_analysis(h, "Search", docs, refs, search_for("cat"));
    EXPECT_TRUE(analysis(s.request).refs.empty());
    EXPECT_EQ(payloads(analysis(s.request).docs), std::vector<bool>(3, false));
    // A search leaves the references out of its request, and the handle's set of keys then no
    // longer holds them. This is why the second Keyword run below sends the reference's text
    // again.
    EXPECT_FALSE(h.keys().count(key_of(*refs[0])));
    table_of(s.reply);

    Sent k2 = run_analysis(h, "Keyword", docs, refs, AnalysisSettings{});
    EXPECT_EQ(payloads(analysis(k2.request).refs), std::vector<bool>{true});
    EXPECT_EQ(payloads(analysis(k2.request).docs), std::vector<bool>(3, false));
    EXPECT_TRUE(h.keys().count(key_of(*refs[0])));
    // Either outcome is accepted for so small a reference, but sending the text a second time must
    // not change it.
    EXPECT_EQ(k2.reply.state, k1.reply.state);
}

TEST(WorkerChild, UnknownKeyWithoutTextIsRefusedAndTheWorkerKeepsWhatItHeld) {
    auto h = host_handle();
    Docs docs = small_corpus();
    Sent before = run_analysis(h, "Search", docs, {}, search_for("cat"));

    auto stranger = make_document("stranger.txt", "A", "cat", "/c/stranger.txt");
    // Built by hand so that both entries lack their text: the worker holds the first key from the
    // search above, but has not seen the second.
    std::vector<DocumentEntry> list = {{key_of(*docs[0]), nullptr}, {key_of(*stranger), nullptr}};
    Reply refused = exchange(h, {"analyze", AnalysisRequest{"Search", list, {}, search_for("cat")}});
    EXPECT_EQ(refused.state, "error");
    EXPECT_EQ(refused.message(),
              "The background process no longer holds the text \"stranger.txt\"; run the analysis again.");

    // Every text of the first request is still there: the refused one did not replace the table.
    Sent after = run_analysis(h, "Search", docs, {}, search_for("cat"));
    // Three false flags show that the handle, too, still counts the texts as held; the equal
    // tables below show that the worker really has them.
    EXPECT_EQ(payloads(analysis(after.request).docs), std::vector<bool>(3, false));
    expect_same_table(table_of(before.reply), table_of(after.reply));
}

TEST(WorkerChild, FailedRequestsAreAnsweredAndTheNextOneIsServed) {
    auto h = host_handle();
    Docs docs = small_corpus();
    // Each request is paired with its exact answer. Task names are made printable before they are
    // quoted: the control bytes 1B and 07 become the visible symbols U+241B and U+2407, the
    // invalid byte FF becomes U+FFFD, and a name of 1000 characters is cut to 64 and an ellipsis.
    const std::vector<std::pair<Request, std::string>> failing = {
        {{"frobnicate", std::monostate{}}, "The background process does not know the task \"frobnicate\"."},
        {{"", std::monostate{}}, "The background process does not know the task \"\"."},
        // Bytes from outside: escape sequences for a terminal, bytes that are no UTF-8, any length.
        {{"\x1B]0;owned\x07\xFF", std::monostate{}},
         "The background process does not know the task \"\xE2\x90\x9B]0;owned\xE2\x90\x87\xEF\xBF\xBD\"."},
        {{std::string(1000, 'x'), std::monostate{}},
         "The background process does not know the task \"" + std::string(64, 'x') + "\xE2\x80\xA6\"."},
        {{"analyze", std::monostate{}}, "The analysis request came without its texts and settings."},
        {{"import", std::monostate{}}, "The import request came without its paths."},
    };
    for (const auto& [request, message] : failing) {
        Reply r = exchange(h, request);
        EXPECT_EQ(r.state, "error") << request.task;
        EXPECT_EQ(r.message(), message);
        // A normal search after each failure shows that the same connection is still in step, with
        // no bytes of the refused request left to be read as the next one.
        table_of(run_analysis(h, "Search", docs, {}, search_for("cat")).reply);
    }
    // A failure of the analysis itself carries the analysis's own message.
    Reply bad = run_analysis(h, "Search", docs, {}, search_for("(")).reply;
    EXPECT_EQ(bad.state, "error");
    EXPECT_FALSE(bad.message().empty());
    EXPECT_TRUE(h.alive());
    table_of(run_analysis(h, "Search", docs, {}, search_for("cat")).reply);
}

TEST(WorkerChild, ImportIsAnsweredWithDocumentsAndErrorLines) {
    testing_support::TempDir dir;
    auto good = dir.write("texts/a.txt", "The first text.");
    dir.write("texts/sub/b.txt", "Ünïcödé text.");
    auto h = host_handle();
    // One path is a folder and the other does not exist. The import still ends as "ok": the folder
    // is read down into its subfolder, and the missing path becomes one error line instead of
    // failing the whole request.
    Reply r = exchange(
        h, {"import",
            ImportRequest{{(dir.path() / "texts").string(), (dir.path() / "missing.txt").string()}, "Auto", {}}});
    ASSERT_EQ(r.state, "ok") << r.message();
    const auto& imported = std::get<ImportResult>(r.data);
    ASSERT_EQ(imported.documents.size(), 2u);
    EXPECT_EQ(imported.documents[0]->name, "a.txt");
    EXPECT_EQ(imported.documents[0]->text, "The first text.");
    // The source is the resolved path, so the expected one is resolved too; a temporary folder
    // reached through a symbolic link would otherwise differ.
    EXPECT_EQ(imported.documents[0]->source, std::filesystem::canonical(good).string());
    EXPECT_EQ(imported.documents[1]->text, "Ünïcödé text.");
    ASSERT_EQ(imported.errors.size(), 1u);
    EXPECT_NE(imported.errors[0].find("missing.txt"), std::string::npos) << imported.errors[0];
}

TEST(WorkerChild, ClosingTheWindowsEndEndsTheWorkerNormally) {
    // Covers a worker that has answered a request and one that was merely started, whose "ready"
    // record nobody has read.
    for (bool served : {false, true}) {
        auto h = host_handle();
        if (served)
            table_of(run_analysis(h, "Search", small_corpus(), {}, search_for("cat")).reply);
        else
            h.ensure_started();
        int status = h.close_and_wait();
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(h.keys().empty());
    }
}

TEST(WorkerChild, WorkerKilledDuringItsWorkEndsTheWaitingExchange) {
    for (bool by_stop : {true, false}) {
        auto h = host_handle();
        Docs docs = small_corpus();
        table_of(run_analysis(h, "Search", docs, {}, search_for("cat")).reply);
        // Frozen, the worker holds the request but never answers: as if busy for ever.
        ASSERT_EQ(::kill(h.pid(), SIGSTOP), 0);
        // The flag is false because the search above already started this worker and took its
        // "ready" record.
        Exchange x(h.conn(), h.build_request("Search", docs, {}, search_for("cat")), false);
        x.start();
        // The request has to be out before the worker is ended, so that the exchange is caught
        // waiting for its answer and not still sending.
        wait_until_sent(h.conn());
        if (by_stop) {
            h.stop(&x);  // what cancelling does: end the worker, wait for the thread, close
            EXPECT_EQ(h.conn(), -1);
            EXPECT_TRUE(h.keys().empty());
        } else {
            // SIGKILL also ends a stopped process, whereas SIGTERM would stay pending until it was
            // continued.
            ASSERT_EQ(::kill(h.pid(), SIGKILL), 0);
            x.wait();
            wait_until_ended(h.pid());
            EXPECT_FALSE(h.alive());
        }
        ASSERT_TRUE(x.reply);
        EXPECT_EQ(x.reply->state, "error");
        // A worker that dies gives no reason, so the message is the bare prefix with its trailing
        // space.
        EXPECT_EQ(x.reply->message(), "The background task stopped: ");
    }
}

TEST(WorkerChild, DeadWorkerIsReplacedAndReceivesEveryTextAgain) {
    auto h = host_handle();
    Docs docs = small_corpus();
    Sent before = run_analysis(h, "Search", docs, {}, search_for("cat"));
    pid_t old = h.pid();
    ASSERT_EQ(::kill(old, SIGKILL), 0);
    // Without this wait alive() could run before the kernel has finished ending the process, and
    // still find it running.
    wait_until_ended(old);
    EXPECT_FALSE(h.alive());
    Sent after = run_analysis(h, "Search", docs, {}, search_for("cat"));
    EXPECT_NE(h.pid(), old);
    EXPECT_EQ(payloads(analysis(after.request).docs), std::vector<bool>(3, true));
    expect_same_table(table_of(before.reply), table_of(after.reply));
    EXPECT_FALSE(h.ensure_started());  // a live worker is reused
}

// Writes raw bytes to a fresh worker, closes the window's end and returns how the worker ended.
int status_after(const std::string& raw) {
    auto h = host_handle();
    h.ensure_started();
    // A fresh worker sends "ready" unasked; reading it first shows that it was up before the raw
    // bytes arrive. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(decode_reply(receive_record(h.conn())).state, "ready");
    write_raw(h.conn(), raw);
    return h.close_and_wait();
}

// Puts the channel's frame before a body: its length as eight bytes, lowest first. A body of 300
// bytes (0x12C) gets 2C 01 and six zero bytes.
std::string framed(const std::string& body) {
    std::string header;
    for (int i = 0; i < 8; ++i) header += static_cast<char>((body.size() >> (8 * i)) & 0xFF);
    return header + body;
}

TEST(WorkerChild, UnreadableRequestEndsTheWorkerAbnormallyAndTheWindowSideCarriesOn) {
    const std::string valid = flatten(encode(Request{"frobnicate", std::monostate{}}));
    // The first two cases are bare lengths with no body. The bytes 01 00 00 80 read lowest first
    // as 0x80000001, one more than 2 GiB; the explicit size 8 keeps the zero bytes, at which a
    // plain literal would end. The others have a correct frame around a damaged body.
    const struct {
        const char* what;
        std::string raw;
    } cases[] = {
        {"a length above 2 GiB", std::string("\x01\x00\x00\x80\x00\x00\x00\x00", 8)},
        {"a length of 2^64 - 1", std::string(8, '\xff')},
        {"another format", framed("\x09" + valid.substr(1))},
        {"a cut-short body", framed(valid.substr(0, valid.size() - 1))},
        {"bytes after the request", framed(valid + "x")},
        {"an empty body", framed("")},
    };
    for (const auto& c : cases) {
        int status = status_after(c.raw);
        EXPECT_TRUE(WIFEXITED(status)) << c.what << ": " << status;  // an orderly end, not a crash
        EXPECT_NE(WEXITSTATUS(status), 0) << c.what;
    }
    // The control case: it shows that framed() builds what the worker accepts, so the failures
    // above come from the damage and not from the frame.
    EXPECT_EQ(WEXITSTATUS(status_after(framed(valid))), 0) << "the valid request itself must not end the worker";

    // The window side: a worker gone this way is found dead and its exchange ends with the prefix.
    auto h = host_handle();
    h.ensure_started();
    // The flag is false although the worker is fresh, because the next line takes the "ready"
    // record by hand.
    Exchange x(h.conn(), Request{"frobnicate", std::monostate{}}, false);
    ASSERT_EQ(decode_reply(receive_record(h.conn())).state, "ready");
    write_raw(h.conn(), cases[0].raw);
    x.start();
    x.wait();
    ASSERT_TRUE(x.reply);
    EXPECT_EQ(x.reply->message(), "The background task stopped: ");
    wait_until_ended(h.pid());
    EXPECT_FALSE(h.alive());
}

TEST(WorkerChild, WorkerEndsWithTheWindowsProcess) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t window = ::fork();
    ASSERT_GE(window, 0);
    // The child leaves through _exit, so neither the handle's destructor nor the test framework's
    // exit code runs: the worker loses its window without being told to stop. A failed start still
    // writes -1, so the parent gets an answer either way.
    if (window == 0) {  // a stand-in window: starts a worker, tells its number, and dies
        auto h = host_handle();
        pid_t worker = -1;
        try {
            h.ensure_started();
            worker = h.pid();
        } catch (...) {}
        ssize_t n = ::write(report[1], &worker, sizeof worker);
        ::_exit(n == sizeof worker ? 0 : 1);
    }
    ::close(report[1]);
    // The parent has closed its own writing end, so if the child dies without writing, this read
    // returns 0 instead of blocking for ever.
    pid_t worker = -1;
    ASSERT_EQ(::read(report[0], &worker, sizeof worker), static_cast<ssize_t>(sizeof worker));
    ::close(report[0]);
    ASSERT_GT(worker, 0);
    // The worker is a grandchild, which waitpid cannot wait for. A pidfd can be polled instead and
    // turns readable when the process ends. It is opened before the window is reaped, but the
    // worker may already be gone by then, hence the skip below.
    int handle = static_cast<int>(::syscall(SYS_pidfd_open, worker, 0));
    int status = 0;
    ASSERT_EQ(::waitpid(window, &status, 0), window);
    if (handle < 0) GTEST_SKIP() << "the worker ended before it could be watched";
    pollfd p{handle, POLLIN, 0};
    // Generous: the worker is killed by the kernel as soon as the window is gone.
    EXPECT_EQ(::poll(&p, 1, 30'000), 1) << "the worker outlived its window";
    ::close(handle);
}

TEST(WorkerChild, StartFailureIsOneSentence) {
    // Making the handle does not fail even for a missing program; the error comes from
    // ensure_started, which must leave the handle with no worker and no connection.
    WorkerHandle h("/nonexistent/tessarow");
    try {
        h.ensure_started();
        FAIL() << "a worker started from a missing program";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "The background process could not be started: No such file or directory.");
    }
    EXPECT_FALSE(h.alive());
    EXPECT_EQ(h.conn(), -1);
}

TEST(WorkerLaunch, OnlyTheOwnArgumentWithAnOpenSocketRunsTheWorker) {
    // Recognition looks for the argument alone and not for a usable number after it, so a broken
    // worker launch is refused by run_worker instead of opening as a normal program.
    const std::vector<std::pair<std::vector<std::string>, bool>> launches = {
        {{"tessarow"}, false},
        {{"tessarow", "--gui-smoke", "report.json"}, false},
        {{"tessarow", "--tessarow-worker-fd", "7"}, true},
        {{"tessarow", "--tessarow-worker-fd"}, true},  // recognised, then refused by run_worker
    };
    for (const auto& [args, worker] : launches) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // As in a real argv, a null pointer ends the array but is not counted, so args.size() is
        // passed. The pointers refer to the strings in args, which must stay unchanged during the
        // call.
        argv.push_back(nullptr);
        EXPECT_EQ(is_worker_launch(static_cast<int>(args.size()), argv.data()), worker) << args.back();
    }

    testing_support::TempDir dir;
    // An open descriptor that is an ordinary file: the number is valid, so the refusal has to come
    // from checking that it is a socket.
    int file = ::open(dir.write("f", "x").c_str(), O_RDONLY | O_CLOEXEC);
    // In order: no number, no digits, standard output, a descriptor not expected to be open, a
    // negative one, the file above, and a value too large even for a signed 64-bit integer.
    const std::vector<std::vector<std::string>> refused = {
        {"t", "--tessarow-worker-fd"},
        {"t", "--tessarow-worker-fd", "abc"},
        {"t", "--tessarow-worker-fd", "1"},
        {"t", "--tessarow-worker-fd", "999999"},
        {"t", "--tessarow-worker-fd", "-3"},
        {"t", "--tessarow-worker-fd", std::to_string(file)},
        {"t", "--tessarow-worker-fd", "12345678901234567890"},
    };
    for (const auto& args : refused) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // run_worker is called inside the test process itself, so a refusal has to come back as a
        // nonzero result and must not end the process.
        EXPECT_NE(run_worker(static_cast<int>(args.size()), argv.data()), 0) << args.back();
    }
    ::close(file);
}

}  // namespace
