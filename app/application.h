#pragma once
#include <QApplication>
#include <functional>
#include <string>

namespace app {

// The application object of the window's process. A failure that a command lets escape is told
// on the error output, and the window stays open with its event loop going on: one slip in one
// command must not take the user's corpus and results with it.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Where an escaped failure is told; the error output unless replaced.
    std::function<void(const std::string& sentence)> report;
};

}  // namespace app
