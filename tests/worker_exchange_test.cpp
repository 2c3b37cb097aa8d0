// The channel and the window's side of one exchange, against a worker played by the test.
#include <thread>

#include <gtest/gtest.h>

#include "app/worker/channel.h"
#include "app/worker/codec.h"
#include "app/worker/exchange.h"
#include "engine/analysis/analyze.h"
#include "worker_support.h"

namespace {

using namespace tess;
using namespace tess::worker;
using worker_support::SocketPair;
using worker_support::write_raw;

const std::string PREFIX = "The background task stopped: ";

void send(int fd, const Reply& r) { send_record(fd, flatten(encode(r))); }

Request analyze_request(Docs docs) {
    return {"analyze", AnalysisRequest{"Search", entries(docs), {}, worker_support::search_for("cat")}};
}

ResultTable small_table() {
    ResultTable t;
    t.headers = {"Rank", "Term"};
    t.rows = {{Cell{int64_t{1}}, Cell{std::string("cat")}}};
    return t;
}

TEST(WorkerChannel, RecordsOfManyRangesAndLargeSizeArriveWhole) {
    SocketPair ch;
    std::vector<std::string> parts;
    for (int i = 0; i < 2000; ++i) parts.push_back(std::to_string(i) + ",");
    parts.push_back(std::string(3 << 20, 'z'));  // far above what the channel buffers at once
    parts.push_back("");
    RecordPieces pieces(parts.begin(), parts.end());
    std::string whole;
    for (const auto& p : parts) whole += p;

    std::thread sender([&] { send_record(ch.fd[0], pieces); });
    std::string got = receive_record(ch.fd[1]);
    sender.join();
    EXPECT_EQ(got, whole);
}

// The worker reads a request as it arrives instead of holding the whole record first: what it
// reads is what the record says, over texts short and long (beyond what one read takes), and a
// record cut short or damaged fails as it does when read whole.
TEST(WorkerChannel, ARequestReadAsItArrivesIsTheRequestReadWhole) {
    Docs docs;
    for (int i = 0; i < 300; ++i)
        docs.push_back(make_document("t" + std::to_string(i), "g",
                                     std::string(size_t(i) * 7, static_cast<char>('a' + i % 26)), "/t"));
    docs.push_back(make_document("long.txt", "", std::string(size_t{3} << 20, 'z') + "\xC3\xA9 end", "/long.txt"));
    docs.push_back(make_document("empty.txt", "", "", "/empty.txt"));
    AnalysisSettings cfg;
    cfg.query = "end";
    const Request sent{"analyze", AnalysisRequest{"Search", entries(docs), {}, cfg}};
    const std::string record = flatten(encode(sent));
    const std::string again = flatten(encode(decode_request(record)));
    {
        SocketPair ch;
        std::thread sender([&] { send_record(ch.fd[0], encode(sent).pieces()); });
        const Request got = receive_request(ch.fd[1]);
        sender.join();
        EXPECT_EQ(flatten(encode(got)), again);
    }
    auto framed = [](const std::string& body, uint64_t length) {
        std::string header;
        for (int i = 0; i < 8; ++i) header += static_cast<char>((length >> (8 * i)) & 0xFF);
        return header + body;
    };
    for (size_t cut : {size_t{0}, size_t{1}, size_t{5000}, record.size() - 1}) {
        SocketPair ch;  // the channel closes before the announced bytes have come
        std::thread writer([&] {
            write_raw(ch.fd[0], framed(record.substr(0, cut), record.size()));
            ch.close_end(0);
        });
        EXPECT_THROW(receive_request(ch.fd[1]), ChannelClosed) << cut;
        writer.join();
    }
    for (size_t length : {size_t{1}, size_t{5000}, record.size() - 1}) {
        SocketPair ch;  // the record ends before its contents do
        std::thread writer([&] { write_raw(ch.fd[0], framed(record.substr(0, length), length)); });
        EXPECT_THROW(receive_request(ch.fd[1]), MalformedRecord) << length;
        writer.join();
    }
    SocketPair ch;  // a byte too many
    std::thread writer([&] { write_raw(ch.fd[0], framed(record + '\0', record.size() + 1)); });
    EXPECT_THROW(receive_request(ch.fd[1]), MalformedRecord);
    writer.join();
}

// A long answer is read as it arrives, over the texts of its request: a table of line places, and
// a table of held rows, read so are those read from the whole record.
TEST(WorkerChannel, ALongAnswerReadAsItArrivesIsTheAnswerReadWhole) {
    std::string text;
    for (int i = 0; i < 60000; ++i) text += i % 3 ? "the cat " : "The\nend ";
    const Docs docs = {make_document("a.txt", "A", "no hit", "/a.txt"), make_document("b.txt", "B", text, "/b.txt")};
    AnalysisSettings cfg;
    cfg.query = "the";
    const std::vector<Reply> answers = {Reply::ok(analyze_with_places("Search", docs, {}, cfg)),
                                        Reply::ok(analyze("Search", docs, {}, cfg))};
    for (const Reply& answer : answers) {
        const std::string record = flatten(encode(answer));
        ASSERT_GT(record.size(), size_t{1} << 20);
        SocketPair ch;
        std::thread sender([&] { send_record(ch.fd[0], encode(answer).pieces()); });
        const Reply got = receive_reply(ch.fd[1], receive_record_length(ch.fd[1]), docs);
        sender.join();
        EXPECT_EQ(flatten(encode(got)), record);
        const ResultTable table = worker_support::held(std::get<ResultTable>(got.data));
        worker_support::expect_same_table(table,
                                          worker_support::held(std::get<ResultTable>(decode_reply(record, docs).data)));
        EXPECT_EQ(table.rows.size(), size_t{60000});
    }
}

TEST(WorkerChannel, ClosedAndOversizedChannelsAreToldApart) {
    {
        SocketPair ch;
        ch.close_end(0);
        EXPECT_THROW(receive_record(ch.fd[1]), ChannelClosed);
        EXPECT_THROW(send_record(ch.fd[1], "x"), ChannelClosed);  // and no signal ends the test
    }
    {
        SocketPair ch;  // closed in the middle of a record
        std::string header = "\x10" + std::string(7, '\0');
        write_raw(ch.fd[0], header + "abc");
        ch.close_end(0);
        EXPECT_THROW(receive_record(ch.fd[1]), ChannelClosed);
    }
    {
        SocketPair ch;  // a length of 2 GiB plus one byte is refused before anything is allocated
        std::string header = std::string("\x01\x00\x00\x80", 4) + std::string(4, '\0');
        write_raw(ch.fd[0], header);
        EXPECT_THROW(receive_record(ch.fd[1]), MalformedRecord);
    }
}

TEST(WorkerExchange, PassesTheWorkersAnswerThroughUnchanged) {
    const std::vector<Reply> answers = {Reply::ok(small_table()), Reply::error("Invalid regular expression.")};
    for (const auto& answer : answers) {
        SocketPair ch;
        std::string big(1 << 20, 'a');
        Docs docs = {make_document("a.txt", "g", big + " cat")};
        std::thread worker([&] {
            send(ch.fd[1], Reply::ready());
            Request q = decode_request(receive_record(ch.fd[1]));
            EXPECT_EQ(q.task, "analyze");
            EXPECT_EQ(std::get<AnalysisRequest>(q.payload).docs.at(0).document->text, big + " cat");
            send(ch.fd[1], answer);
        });
        Exchange x(ch.fd[0], analyze_request(docs), true);
        x.start();
        x.wait();
        worker.join();
        ASSERT_TRUE(x.reply);
        EXPECT_EQ(x.reply->state, answer.state);
        EXPECT_EQ(x.reply->message(), answer.message());  // an error passes without the prefix
        EXPECT_EQ(x.reply->data.index(), answer.data.index());
    }
}

// Progress records before the answer move the job's count; damaged or senseless ones are passed
// over, and the one answer after them is the exchange's reply, as it is without any.
TEST(WorkerExchange, ProgressBeforeTheAnswerIsTakenAndDamagedProgressPassedOver) {
    const std::string good = flatten(encode(Reply::progress(1, 3)));
    const std::vector<std::string> records = {
        good,
        good.substr(0, good.size() - 3),                       // cut short
        flatten(encode(Reply::progress(5, 3))),                // more done than there is
        flatten(encode(Reply{"progress", std::string("x")})),  // a progress that holds no count
        good + "tail",                                         // bytes after its contents
        flatten(encode(Reply::progress(3, 3))),
    };
    for (const auto& answer : {Reply::ok(small_table()), Reply::error("Enter a search query.")}) {
        SocketPair ch;
        std::thread worker([&] {
            send(ch.fd[1], Reply::ready());
            receive_record(ch.fd[1]);
            for (const auto& r : records) send_record(ch.fd[1], r);
            send(ch.fd[1], answer);
        });
        Exchange x(ch.fd[0], analyze_request(worker_support::small_corpus()), true);
        const auto [heard, after_answer] = worker_support::run_listening(x);
        worker.join();
        EXPECT_EQ(heard, (std::vector<std::pair<uint64_t, uint64_t>>{{1, 3}, {3, 3}}));
        EXPECT_FALSE(after_answer);
        EXPECT_EQ(x.progress.done.load(), 3u);
        EXPECT_EQ(x.progress.total.load(), 3u);
        ASSERT_TRUE(x.reply);
        EXPECT_EQ(x.reply->state, answer.state);
        EXPECT_EQ(x.reply->message(), answer.message());
        EXPECT_EQ(x.reply->data.index(), answer.data.index());
    }
}

// What the other side does, and the reply the exchange must give for it.
struct Failure {
    const char* what;
    bool starting;
    std::function<void(int)> worker;
    std::string reply;  // the whole message, or only its start when it ends in "…"
};

TEST(WorkerExchange, EveryFailureBecomesOneStoppedReply) {
    const std::vector<Failure> cases = {
        {"closed before ready", true, [](int) {}, PREFIX},
        {"first message not ready", true, [](int fd) { send(fd, Reply::ok(small_table())); },
         PREFIX + "Worker did not initialize."},
        {"died while the exchange waits", false, [](int fd) { receive_record(fd); }, PREFIX},
        {"answer that cannot be read", false,
         [](int fd) {
             receive_record(fd);
             send_record(fd, "\x01garbage");
         },
         PREFIX + "…"},
        {"a second ready in place of the answer", false,
         [](int fd) {
             receive_record(fd);
             send(fd, Reply::ready());
         },
         PREFIX + "The background process sent an answer of an unknown kind."},
        {"an answer announced above the limit", false,
         [](int fd) {
             receive_record(fd);
             std::string header = std::string(7, '\0') + '\x01';
             write_raw(fd, header);
         },
         PREFIX + "A record on the channel announced more than 2 GiB."},
    };
    for (const auto& c : cases) {
        SocketPair ch;
        std::thread worker([&] {
            try {
                c.worker(ch.fd[1]);
            } catch (const Error&) {}
            ch.close_end(1);
        });
        Exchange x(ch.fd[0], analyze_request(worker_support::small_corpus()), c.starting);
        x.start();
        x.wait();
        worker.join();
        ASSERT_TRUE(x.reply) << c.what;
        EXPECT_EQ(x.reply->state, "error") << c.what;
        std::string expected = c.reply;
        if (expected.ends_with("…")) {
            expected.resize(expected.size() - std::string("…").size());
            EXPECT_TRUE(x.reply->message().starts_with(expected)) << c.what << ": " << x.reply->message();
            EXPECT_GT(x.reply->message().size(), expected.size()) << c.what;
        } else {
            EXPECT_EQ(x.reply->message(), expected) << c.what;
        }
    }
}

TEST(WorkerExchange, InterruptedWhileWaitingForReadyLeavesNoReplyAndSendsNothing) {
    SocketPair ch;  // a worker that has not said "ready"
    Exchange x(ch.fd[0], analyze_request(worker_support::small_corpus()), true);
    x.start();
    x.requestInterruption();
    x.wait();  // returns only because the exchange looks for the request between its waits
    EXPECT_FALSE(x.reply);
    EXPECT_FALSE(wait_readable(ch.fd[1], 0)) << "a request was sent after all";
}

}  // namespace
