#pragma once
#include <QString>
#include <cstdint>

#include "app/jobs.h"

// What the status line says while a job runs, for each kind of job: what it does, what it
// counts, and what it does once the counted part is done, so that a job whose count is full but
// whose work is not (a collocation being scored, a table being built or sent over) never seems to
// hang at its end.
struct JobActivity {
    QString activity;   // "Loading texts…", "Generating List…", ...
    QString unit;       // what is counted ("files", "texts"); empty when nothing is
    QString finishing;  // the step after the counted part, as in "scoring the collocates"
};

// The activity of `job`: opening texts counts files (an archive's members each), a List and
// every worker analysis the texts they read, a project nothing.
JobActivity activity_of(const JobRequest& job);

// Where a running job stands: counting its steps, past its count and doing the step after it, or
// taking its answer over from the worker.
enum class JobPhase { counting, finishing, receiving };

// The status line for `done` of `total` steps (total 0 while unknown) in `phase`: the activity
// with the count, "(120 of 3,000 files)"; the step that runs once the count is full, "(scoring
// the collocates of 59 texts)"; "(receiving the table)" while the answer arrives; the activity
// alone for a job that counts nothing. Numbers with comma thousands separators.
QString progress_text(const JobActivity& activity, uint64_t done, uint64_t total, JobPhase phase);
