#pragma once
#include <QString>

// Whether this process is the installed, packaged program. A package build is configured with
// TESSAROW_PACKAGE=ON, which compiles in the path its program is installed at; every other build
// knows no such path. So a development build is never taken for the package, and neither is the
// package build's own program run from its build folder before it is installed.
namespace app {

// Where the package installs the window's program; empty in a build that is not a package build.
QString packaged_executable();

// True when `running` is the file at `packaged`, however either is spelled (symbolic links such
// as /bin -> /usr/bin, relative parts); false when `packaged` is empty or either file is missing.
bool is_packaged_build(const QString& running, const QString& packaged);

// The same for this process's own program file.
bool is_packaged_build();

}  // namespace app
