/*
 * Compares the running program's file with the install path compiled into a package build, after
 * resolving both to canonical paths.
 */
#include "app/packaged_build.h"

#include <QFileInfo>

#include "app/shell_paths.h"

namespace app {

QString packaged_executable() {
#ifdef TESSAROW_PACKAGED_EXECUTABLE
    return QStringLiteral(TESSAROW_PACKAGED_EXECUTABLE);
#else
    return {};
#endif
}

bool is_packaged_build(const QString& running, const QString& packaged) {
    if (running.isEmpty() || packaged.isEmpty()) return false;
    const QString a = QFileInfo(running).canonicalFilePath();  // empty for a missing file
    // Two missing files both resolve to an empty path and would compare equal without the first
    // test.
    return !a.isEmpty() && a == QFileInfo(packaged).canonicalFilePath();
}

bool is_packaged_build() { return is_packaged_build(executable_path(), packaged_executable()); }

}  // namespace app
