#pragma once
#include <QIcon>
#include <QString>

// Where the program finds its data files and where it writes its crash log.
namespace app {

// The full path of the running program file, also before the application object exists.
QString executable_path();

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

// The installed program's crash log: its own folder (/usr/bin) is not the user's to write, and a
// file left there would outlive the package, so the log goes to the user's state folder
// ($XDG_STATE_HOME when it is absolute, else ~/.local/state), in "tessarow".
QString user_state_log_path(const QString& xdg_state_home, const QString& home);

}  // namespace app
