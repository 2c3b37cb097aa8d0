#pragma once
#include <QString>
#include <functional>

class QApplication;
class Results;
class Window;

namespace app {

// The end-to-end verification run: a window over the fixture texts runs every tool in turn
// through its real jobs (the worker process included), drills down from the frequency list into
// a concordance, filters, resets and exports the table, removes every text, and writes a JSON
// report of what it saw to `path`, with the window's picture and the exported table beside it.
// Every message the window would have shown in a box goes into the report's errors instead, so
// nothing waits for a person; so does a picture that cannot be saved. Returns 1 when anything went
// wrong, else 0. A report that cannot be written is said on standard error, in one sentence, once
// the window is closed, and the run returns 1.
int integration_smoke(QApplication& app, const QString& path);

// The rank test of every table the run sees: the first column is headed "Rank" and the rows shown
// are numbered 1, 2, 3... from the top, as many as there are.
bool ranked(const Results& model);

// What only the tests change about a run.
struct EndToEndOptions {
    int tick_limit = 1800;  // ticks of 100 ms before the run gives up on a job
    // Runs on the new window before the fixtures are installed (to give it another worker, say).
    std::function<void(Window&)> prepare;
};
int integration_smoke(QApplication& app, const QString& path, const EndToEndOptions& options);

}  // namespace app
