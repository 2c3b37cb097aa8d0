#pragma once
#include <QString>

class QApplication;
class QWidget;

namespace app {

// The screenshot verification run: a window over the fixture texts shows the concordance of its
// query, computed right here on the interface thread (no job, no worker); its picture goes to the
// report's ".png" side file and a one-line report to `path`. The event loop is never entered.
// Returns 0; a failure (of the analysis, or writing the report) escapes as an exception, and no
// report is written then. A picture that cannot be saved is not reported.
int gui_smoke(QApplication& app, const QString& path);

// Saves the window as it is drawn now as a PNG file; a picture that cannot be made or saved is
// left out silently, since the report says what was checked.
void save_picture(QWidget& window, const QString& path);

}  // namespace app
