#include "app/shell_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace app {

QString executable_dir() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
#if defined(__linux__)
    // Before the application object exists Qt cannot tell us; the kernel can.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return QString::fromStdString(exe.parent_path().string());
#endif
    return QDir::currentPath();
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
    return QDir(executable_dir()).filePath("tessarow-error.log");
#endif
}

}  // namespace app
