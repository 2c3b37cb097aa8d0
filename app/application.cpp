#include "app/application.h"

#include <cstdio>
#include <exception>
#include <new>

#include "engine/records/errors.h"

namespace app {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv),
      report([](const std::string& sentence) { std::fprintf(stderr, "%s\n", sentence.c_str()); }) {}

// Every event, and so every command a click or key runs, passes here; a failure stops at this
// event instead of unwinding through the event loop, which is not built to survive it.
bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const tess::Error& e) {
        report(std::string("A command stopped without finishing: ") + e.what());
    } catch (const std::bad_alloc&) {
        report("A command stopped without finishing: there was not enough memory.");
    } catch (const std::exception& e) {
        report(std::string("A command stopped without finishing because of an internal failure (") + e.what() + ").");
    } catch (...) {
        report("A command stopped without finishing because of an unknown internal failure.");
    }
    return false;
}

}  // namespace app
