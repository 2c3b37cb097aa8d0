// The program's entry point: a worker launch, or the window (or a verification run) with its
// look, inside one guard that leaves a crash log behind.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/application.h"
#include "app/gui_smoke.h"
#include "app/integration_smoke.h"
#include "app/screen_fit.h"
#include "app/packaged_build.h"
#include "app/shell_constants.h"
#include "app/shell_paths.h"
#include "app/shell_startup.h"
#include "app/window.h"
#ifdef TESSAROW_HAVE_WORKER
#include "app/worker/worker_launch.h"
#endif

namespace {

QStringList arguments_of(int argc, char** argv) {
    QStringList out;
    for (int i = 0; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
    return out;
}

int start(int argc, char** argv) {
    if (auto message = app::missing_display_message(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                                    std::getenv("QT_QPA_PLATFORM"), arguments_of(argc, argv),
                                                    app::is_packaged_build())) {
        std::fprintf(stderr, "%s\n", message->c_str());
        return 1;
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    app::Application application(argc, argv);
    QApplication::setApplicationName(app::PRODUCT_NAME);
    // Lets a Wayland desktop match the window to its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral(TESSAROW_APP_ID));
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);

    for (const auto& file :
         app::offscreen_font_files(qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("WINDIR")))
        QFontDatabase::addApplicationFont(file);  // a file Qt cannot read is simply skipped
#if defined(Q_OS_MACOS)
    QApplication::setFont(QFont("Helvetica Neue", 12));
    application.setStyleSheet(app::style_for_platform(true));
#else
    QApplication::setFont(QFont("Segoe UI", 9));
    application.setStyleSheet(app::style_for_platform(false));
#endif
    QApplication::setWindowIcon(app::make_icon());

    if (const auto smoke = app::smoke_request(QApplication::arguments()))
        return smoke->option == "--gui-smoke" ? app::gui_smoke(application, smoke->path)
                                              : app::integration_smoke(application, smoke->path);

    Window window;
    // The first session opens maximized; later ones where the last one was left (maximized too
    // when it was). Never larger than the screen: a window manager may not maximize at all, and
    // the last session may have been on a larger one.
    const bool kept = window.keep_settings();
    app::fit_to_screen(window);
    if (kept)
        window.show();
    else
        window.showMaximized();
    // Files handed over on the command line (by the desktop's "Open with", for one) open as texts.
    window.open_paths(app::files_to_open(QApplication::arguments()));
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef TESSAROW_HAVE_WORKER
    // A worker run must not touch the interface library at all.
    if (tess::worker::is_worker_launch(argc, argv)) return tess::worker::run_worker(argc, argv);
#endif
    try {
        return start(argc, argv);
    } catch (const std::exception& failure) {
        const std::string report = app::crash_report(&failure);
        app::write_crash_log(app::error_log_path(), report);
        std::fprintf(stderr, "%s", report.c_str());
    } catch (...) {
        const std::string report = app::crash_report(nullptr);
        app::write_crash_log(app::error_log_path(), report);
        std::fprintf(stderr, "%s", report.c_str());
    }
    return EXIT_FAILURE;
}
