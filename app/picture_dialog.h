#pragma once
#include <QString>

class QWidget;
struct Host;

namespace app {

// What a picture dialog shows: the chart, plot or other drawing and what it is called.
struct Picture {
    QString title;             // the dialog's window title
    QWidget* drawing;          // shown in a scroll area; the dialog takes it
    QString what;              // names it in lower case: "chart", "plot"
    QString proposed;          // the file name the save dialog proposes, such as "Chart.png"
    QWidget* below = nullptr;  // a line under the drawing, if any; the dialog takes it too
};

// Runs, modal over the window, the dialog of one picture: 900 by 750 pixels, the drawing scrolled,
// then `below`, then the buttons "Save PNG", which saves what the drawing shows, on white, at its
// size but never below its minimum (so a caption it paints travels with the file), and "Close".
// A file that cannot be written is told as a warning naming `what` and the path.
void run_picture_dialog(const Host& host, const Picture& picture);

}  // namespace app
