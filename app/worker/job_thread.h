#pragma once
#include <QThread>
#include <optional>

#include "job_progress.h"
#include "messages.h"

namespace tess::worker {

// What every thread that runs one job of the window holds: the answer it leaves behind and how far
// it has come. The thread writes both; the window reads `progress` while it runs and `reply` only
// once it has finished, so no lock guards them. A job stopped on request leaves `reply` empty: the
// window never reads the reply of a job it cancelled.
class JobThread : public QThread {
public:
    using QThread::QThread;
    std::optional<Reply> reply;
    JobProgress progress;  // stays at 0 of 0 for a job that does not count its work
};

}  // namespace tess::worker
