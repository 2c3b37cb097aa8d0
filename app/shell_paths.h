#pragma once
#include <QIcon>
#include <QString>

// Where the program finds its data files and where it writes its crash log.
namespace app {

// The folder of the running executable, also before the application object exists.
QString executable_dir();

// The folder that holds the icon files, the user guide and the notices: a "resources" folder
// beside the executable (build tree), the bundle's Resources on macOS, or share/tessarow beside
// the installed bin folder. When none exists, the first candidate is returned.
QString resource_dir();

// The application and window icon; an empty icon when the file is missing or unreadable.
QIcon make_icon();

// The crash log's path, creating its folder where the platform keeps logs in the home folder.
QString error_log_path();

}  // namespace app
