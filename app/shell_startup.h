#pragma once
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <string>

// The parts of start-up that decide something before the window exists.
namespace app {

// The font files registered for headless runs: on the "offscreen" platform, those of the six
// Windows fonts that exist in WINDIR's "Fonts" folder (an empty WINDIR means "C:/Windows"), in
// their fixed order; nothing on any other platform.
QStringList offscreen_font_files(const QString& platform, const QString& windir);

// A verification run asked for on the command line.
struct SmokeRequest {
    QString option;  // "--gui-smoke" or "--integration-smoke"
    QString path;    // the report path that follows the option
};

// The verification run the arguments ask for; "--gui-smoke" wins over "--integration-smoke".
// Throws tess::Error when the chosen option is the last argument, with no path after it.
std::optional<SmokeRequest> smoke_request(const QStringList& arguments);

// The files and folders named on the command line, for the window to open as texts (a desktop
// entry hands over the files the user opened with the program this way). `arguments` are the
// application's, after Qt took its own options: the program name first, then every argument that
// does not start with "-" is a path, made absolute against the current folder; after "--" every
// argument is a path. Other options are skipped, and so are the verification options with
// their report paths.
QStringList files_to_open(const QStringList& arguments);

// One sentence that says how to start the window, when this machine offers no display and Qt
// was not told which platform to use; none when the window can start. Linux and other X11/Wayland
// systems only; `arguments` are checked for Qt's own "-platform" option.
// `installed`: the installed program is started by its name, a development build by scripts/run.
std::optional<std::string> missing_display_message(const char* display, const char* wayland_display,
                                                   const char* qpa_platform, const QStringList& arguments,
                                                   bool installed = false);

// The crash log's text: the failure's kind and message, then the chain of calls available here.
std::string crash_report(const std::exception* failure);
// Writes the report as UTF-8, replacing any earlier log; never fails.
void write_crash_log(const QString& path, const std::string& report);

}  // namespace app
