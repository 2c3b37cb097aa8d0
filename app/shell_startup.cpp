/*
 * Settles from the command line and the environment how a run begins, and puts a failure that
 * ended it into words. The functions share no state; arguments and environment values come in as
 * parameters. smoke_request and files_to_open read the same kind of argument list, so both must
 * know the verification options by the same names. crash_report only builds the text, which
 * write_crash_log then puts on disk.
 */
#include "app/shell_startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cxxabi.h>
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define TESSAROW_HAVE_BACKTRACE 1
#endif
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/records/errors.h"

namespace app {

QStringList offscreen_font_files(const QString& platform, const QString& windir) {
    if (platform != "offscreen") return {};
    const QDir fonts(QDir(windir.isEmpty() ? QStringLiteral("C:/Windows") : windir).filePath("Fonts"));
    QStringList found;
    for (const char* name : {"msyh.ttc", "msyhbd.ttc", "segoeui.ttf", "seguiemj.ttf", "arial.ttf", "msjh.ttc"}) {
        const QString path = fonts.filePath(name);
        if (QFileInfo(path).isFile()) found << path;
    }
    return found;
}

// The loop runs over the options, not the arguments, so their order here settles which one wins:
// "--integration-smoke a --gui-smoke b" gives "--gui-smoke" with "b". Whatever follows the option
// is taken as its path, even if it starts with a dash.
std::optional<SmokeRequest> smoke_request(const QStringList& arguments) {
    for (const char* option : {"--gui-smoke", "--integration-smoke"}) {
        const qsizetype at = arguments.indexOf(option);
        if (at < 0) continue;
        if (at + 1 >= arguments.size())
            throw tess::Error(std::string("The option ") + option + " needs a report path after it.");
        return SmokeRequest{option, arguments.at(at + 1)};
    }
    return std::nullopt;
}

QStringList files_to_open(const QStringList& arguments) {
    QStringList paths;
    bool options_end = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!options_end && (a == "--gui-smoke" || a == "--integration-smoke")) {
            ++i;  // its report path is no text to open
        } else if (!options_end && a == "--") {
            // Only the first "--" is a marker; a later one reaches the next branch and counts as a
            // path.
            options_end = true;
        } else if (options_end || !a.startsWith('-')) {
            if (!a.isEmpty()) paths << QFileInfo(a).absoluteFilePath();
        }
    }
    return paths;
}

std::optional<std::string> missing_display_message(const char* display, const char* wayland_display,
                                                   const char* qpa_platform, const QStringList& arguments,
                                                   bool installed) {
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    (void)display, (void)wayland_display, (void)qpa_platform, (void)arguments, (void)installed;
    return std::nullopt;
#else
    auto set = [](const char* v) { return v && *v; };
    if (set(display) || set(wayland_display) || set(qpa_platform) || arguments.contains("-platform"))
        return std::nullopt;
    return std::string(
               "No display is available to show the window: start it under a virtual X server with "
               "\"xvfb-run -a ") +
           (installed ? "tessarow" : "scripts/run") +
           "\", or set QT_QPA_PLATFORM=offscreen for a run without a screen.";
#endif
}

namespace {

// The demangler allocates its result with malloc, so free must release it. When it fails, the raw
// name is kept.
std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace

std::string crash_report(const std::exception* failure) {
    std::string report = "Mirelda Tessarow 2 stopped because of a failure it could not handle.\n\n";
    // typeid on the dereferenced pointer gives the object's own type, such as std::runtime_error,
    // rather than std::exception. A null pointer gets fixed words instead.
    report += "Kind: " + (failure ? demangled(typeid(*failure).name()) : std::string("unknown exception")) + "\n";
    report += "Message: " + (failure ? std::string(failure->what()) : std::string("(none)")) + "\n\n";
    report += "Calls leading to the point where the failure was caught:\n";
#ifdef TESSAROW_HAVE_BACKTRACE
    void* frames[64];
    const int depth = backtrace(frames, 64);
    // The names come as one malloc block, so freeing the array frees the strings too. It is null
    // when memory runs out, and each frame then prints as "?".
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, depth), &std::free);
    for (int i = 0; i < depth; ++i) {
        report += "  ";
        report += symbols ? symbols.get()[i] : "?";
        report += "\n";
    }
#else
    report += "  (not available on this platform)\n";
#endif
    return report;
}

void write_crash_log(const QString& path, const std::string& report) {
    QFile file(path);
    // Truncating matters when the new report is shorter: no tail of the old one stays behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write(report.data(), static_cast<qint64>(report.size()));
}

}  // namespace app
