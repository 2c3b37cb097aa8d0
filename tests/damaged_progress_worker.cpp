// Stands in for the worker in a window test: it answers one analysis with the engine's real table,
// but sends progress records of every damaged kind before its answer, and one sound one among them.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/worker/channel.h"
#include "app/worker/codec.h"
#include "app/worker/launch_argument.h"
#include "engine/analysis/analyze.h"

using namespace tess;
using namespace tess::worker;

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != WORKER_FD_ARGUMENT) return 2;
    const int fd = std::atoi(argv[2]);
    try {
        send_record(fd, flatten(encode(Reply::ready())));
        const Request q = decode_request(receive_record(fd));
        const auto& r = std::get<AnalysisRequest>(q.payload);
        Docs docs;
        for (const auto& e : r.docs) docs.push_back(e.document);  // a first request carries every text
        const ResultTable table = analyze(r.action, docs, {}, r.settings);
        const uint64_t n = docs.size();
        const std::string sound = flatten(encode(Reply::progress(n, n)));
        for (const std::string& damaged :
             {sound.substr(0, sound.size() - 4), flatten(encode(Reply::progress(n + 5, n))),
              flatten(encode(Reply{"progress", std::string("n")})), sound + "x"})
            send_record(fd, damaged);
        send_record(fd, sound);
        send_record(fd, flatten(encode(Reply::ok(table))));
        receive_record(fd);  // until the window closes the channel
    } catch (const std::exception&) {}
    ::close(fd);
    return 0;
}
