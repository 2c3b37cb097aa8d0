#pragma once
#include <QString>

class QDialog;
class QLayout;
class QWidget;
struct Host;

namespace app {

// The buttons under `drawing` in `layout`: "Save PNG", saving what `drawing` shows, on white, at
// its size but never below its minimum, and "Close", which closes `dialog`; `title` and `proposed`
// are the save dialog's, and `what` names the drawing in the warning when the file cannot be written.
void add_png_button(const Host& host, QDialog& dialog, QLayout* layout, QWidget* drawing, const QString& title,
                    const QString& proposed, const QString& what);

}  // namespace app
