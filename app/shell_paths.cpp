#include "app/shell_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "app/packaged_build.h"

namespace app {

QString executable_path() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
#if defined(__linux__)
    // Before the application object exists Qt cannot tell us; the kernel can.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return QString::fromStdString(exe.string());
#endif
    return {};
}

QString executable_dir() {
    const QString exe = executable_path();
    return exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
}

QString resource_dir() {
    const QDir exe(executable_dir());
    const QStringList candidates = {
        exe.filePath("resources"),
#if defined(Q_OS_MACOS)
        exe.filePath("../Resources"),
#endif
        exe.filePath("../share/tessarow"),
    };
    for (const auto& c : candidates)
        if (QFileInfo(c).isDir()) return QDir::cleanPath(c);
    return QDir::cleanPath(candidates.front());
}

QIcon make_icon() {
    const QDir dir(resource_dir());
#if defined(Q_OS_MACOS)
    if (QFileInfo::exists(dir.filePath("tessarow.icns"))) return QIcon(dir.filePath("tessarow.icns"));
#endif
    QIcon icon(dir.filePath("tessarow.ico"));
    // QIcon accepts any path; a missing or unreadable file must give a plain empty icon.
    return icon.availableSizes().isEmpty() ? QIcon() : icon;
}

QString error_log_path() {
#if defined(Q_OS_MACOS)
    const QString folder = QDir::home().filePath("Library/Logs/Mirelda Tessarow 2");
    QDir().mkpath(folder);  // a failure shows when the log is written, and is ignored there
    return QDir(folder).filePath("tessarow-error.log");
#else
    if (is_packaged_build()) {
        const QString path = user_state_log_path(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
        QDir().mkpath(QFileInfo(path).path());  // as above: a failure is ignored when writing
        return path;
    }
    return QDir(executable_dir()).filePath("tessarow-error.log");
#endif
}

QString user_state_log_path(const QString& xdg_state_home, const QString& home) {
    // Relative values are invalid by the base-directory rules and must be ignored.
    const QString state = QDir::isAbsolutePath(xdg_state_home) ? xdg_state_home : QDir(home).filePath(".local/state");
    return QDir::cleanPath(QDir(state).filePath("tessarow/tessarow-error.log"));
}

}  // namespace app
