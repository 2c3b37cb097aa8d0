// The boundary of every window command: a failure that a command lets escape ends there, as a
// message to the user, instead of unwinding through Qt's event code, which is not built for it.
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <exception>
#include <new>

#include "app/window.h"
#include "engine/records/errors.h"

void Window::guard(const std::function<void()>& command) {
    QString failure;
    try {
        command();
        return;
    } catch (const tess::Error& e) {
        failure = QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        failure = "There was not enough memory to finish this command.";
    } catch (const std::exception& e) {
        failure =
            QString("This command failed because of an internal fault (%1).").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        failure = "This command failed because of an unknown internal fault.";
    }
    // The command may have stopped between two steps: the controls follow the job again, so the
    // user can run, or stop, whatever is or is not running now.
    const bool running = job.has_value();
    run_btn->setEnabled(!running);
    progress->setVisible(running);
    if (running && !timer->isActive()) timer->start();
    if (!running) timer->stop();
    try {
        error(failure);
    } catch (...) {
        // Showing the message failed too (no memory left for a dialog): the window goes on.
    }
}
