#pragma once
#include <QString>

struct Host;

// A modal dialog owned by the window that shows rich text (a line's extended context, a row's
// details, the user guide) with one "Close" button; it opens at the highlighted hit, if any.
// Runs through the dialog seam, so tests look inside it offscreen.
void run_text_dialog(const Host& host, const QString& title, const QString& markup);
