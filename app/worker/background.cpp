#include "background.h"

#include <chrono>
#include <map>
#include <functional>
#include <new>
#include <string_view>

#include "channel.h"
#include "codec.h"
#include "engine/analysis/analyze.h"
#include "engine/files/import.h"
#include "engine/text/shown_text.h"
#include "engine/text/token_cache.h"

namespace tess::worker {

namespace {

using DocumentTable = std::map<DocumentKey, DocPtr>;

// The answer to a task the worker does not know. The task's bytes came from outside and may be
// anything: they are quoted as UTF-8 with their control characters shown, and cut after a few
// dozen characters, so the answer stays one short sentence.
std::string unknown_task(std::string_view task) {
    constexpr size_t QUOTED = 64;
    std::string quoted = shown_text(task);
    if (quoted.size() > QUOTED) {
        size_t cut = QUOTED;
        while (cut > 0 && (static_cast<unsigned char>(quoted[cut]) & 0xC0) == 0x80) --cut;
        quoted = quoted.substr(0, cut) + "\xE2\x80\xA6";
    }
    return "The background process does not know the task \"" + quoted + "\".";
}

// Resolves each entry to its payload or to the document held under its key, adding it to `next`.
Docs resolve(const std::vector<DocumentEntry>& list, const DocumentTable& held, DocumentTable& next) {
    Docs docs;
    docs.reserve(list.size());
    for (const auto& e : list) {
        DocPtr d = e.document;
        if (!d) {
            auto it = held.find(e.key);
            if (it == held.end())
                throw Error("The background process no longer holds the text \"" + e.key.name +
                            "\"; run the analysis again.");
            d = it->second;
        }
        next.emplace(e.key, d);
        docs.push_back(std::move(d));
    }
    return docs;
}

// Sends progress records on the worker's channel: at most one every PROGRESS_EVERY, and always the
// last (every text done), so the window hears at least once before the answer and is never flooded.
class ProgressSender {
public:
    static constexpr std::chrono::milliseconds PROGRESS_EVERY{100};
    explicit ProgressSender(int conn) : conn_(conn), last_(std::chrono::steady_clock::now()) {}

    void operator()(uint64_t done, uint64_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (done < total && now - last_ < PROGRESS_EVERY) return;
        if (done == total && sent_all_) return;
        last_ = now;
        sent_all_ = done == total;
        Writer w = encode(Reply::progress(done, total));
        send_record(conn_, w.pieces());  // a closed channel ends the request, which cannot be answered
    }

private:
    int conn_;
    std::chrono::steady_clock::time_point last_;
    bool sent_all_ = false;
};

class Worker {
public:
    explicit Worker(int conn) : conn_(conn) {}

    Reply serve(const Request& q) {
        try {
            if (q.task == "analyze") return analyze_request(q);
            if (q.task == "import") return import_request(q);
            return Reply::error(unknown_task(q.task));
        } catch (const Error& e) {
            return Reply::error(e.what());
        } catch (const std::bad_alloc&) {
            return Reply::error("The background process ran out of memory.");
        } catch (const std::exception& e) {
            return Reply::error(std::string("The background task failed: ") + e.what());
        }
    }

private:
    Reply analyze_request(const Request& q) {
        const auto* r = std::get_if<AnalysisRequest>(&q.payload);
        if (!r) throw Error("The analysis request came without its texts and settings.");
        // The table changes only once every document of the request is known, so a failed
        // request leaves the worker holding what it held before.
        DocumentTable next;
        Docs docs = resolve(r->docs, table_, next);
        Docs refs = resolve(r->refs, table_, next);
        table_ = std::move(next);
        ProgressSender progress(conn_);
        // A search answers with the places of its lines, which the window cuts from its own texts.
        return Reply::ok(analyze_with_places(r->action, docs, refs, r->settings, &cache_, std::ref(progress)));
    }

    static Reply import_request(const Request& q) {
        const auto* r = std::get_if<ImportRequest>(&q.payload);
        if (!r) throw Error("The import request came without its paths.");
        return Reply::ok(import_paths(r->paths, r->encoding, r->annotation));
    }

    int conn_;
    DocumentTable table_;
    TokenCache cache_;
};

// Sends a reply; a reply that cannot be encoded or is too large becomes an error reply.
// Returns false when the channel is gone.
bool send_reply(int conn, const Reply& reply) {
    std::string problem;
    try {
        Writer w = encode(reply);
        send_record(conn, w.pieces());
        return true;
    } catch (const ChannelError&) {
        return false;
    } catch (const Error& e) {
        problem = e.what();
    } catch (const std::bad_alloc&) {
        problem = "The background process ran out of memory while returning the result.";
    }
    try {
        Writer w = encode(Reply::error(problem));
        send_record(conn, w.pieces());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

WorkerEnd background(int conn) {
    Worker worker(conn);
    if (!send_reply(conn, Reply::ready())) return WorkerEnd::closed;
    for (;;) {
        Request q;
        try {
            // Read as it arrives: the texts are never held twice, once in the record and once decoded.
            q = receive_request(conn);
        } catch (const ChannelError&) {
            return WorkerEnd::closed;
        } catch (const MalformedRecord&) {
            return WorkerEnd::unreadable;
        } catch (const std::bad_alloc&) {
            return WorkerEnd::unreadable;
        }
        Reply reply = worker.serve(q);
        q = {};  // the request's texts now live in the worker's table, or nowhere
        if (!send_reply(conn, reply)) return WorkerEnd::closed;
    }
}

}  // namespace tess::worker
