#pragma once
#include <QString>
#include <optional>
#include <string>

class QApplication;
class QWidget;

namespace app {

// The screenshot verification run: a window over the fixture texts shows the concordance of its
// query, computed right here on the interface thread (no job, no worker); its picture goes to the
// report's ".png" side file and a one-line report to `path`. The event loop is never entered.
// Returns 0. A picture or a report that cannot be written is the run's failure: it says why on
// standard error, in one sentence, and returns 1 (the report is still written when only the
// picture failed). Any other failure (of the analysis) escapes as an exception, and no report is
// written then.
int gui_smoke(QApplication& app, const QString& path);

// Saves the window as it is drawn now as a PNG file: nothing when it did, else the sentence that
// says why it could not be made or saved.
std::optional<std::string> save_picture(QWidget& window, const QString& path);

// Says on standard error, in one line made safe to show, why a verification run failed outside
// its report (its picture or the report itself could not be written).
void tell_run_failure(const std::string& sentence);

}  // namespace app
