#pragma once

namespace tess::worker {

enum class WorkerEnd {
    closed,      // the channel closed or broke: a normal end
    unreadable,  // a request record could not be read: the worker ends abnormally
};

// The worker's whole life on its end of the channel: "ready", then one reply per request, until
// the channel closes. The caller still owns `conn` and closes it afterwards.
WorkerEnd background(int conn);

}  // namespace tess::worker
