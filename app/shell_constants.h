#pragma once
#include <QString>
#include <QStringList>

// The texts the whole application shares: the tools the window offers, its title, the line that
// describes each tool, the style sheet and the motto.
namespace app {

// The window's tools, in navigation order; the first is selected when the window opens.
extern const QStringList ACTIONS;
extern const QString PRODUCT_NAME;
extern const QString MOTTO;
// Whose settings the program keeps between sessions, and under which name (the platform's usual
// place for settings, such as ~/.config/ORGANIZATION/APPLICATION.conf).
extern const QString SETTINGS_ORGANIZATION;
extern const QString SETTINGS_APPLICATION;
// The application style sheet, read at build time from resources/style.qss so that the sheet
// exists once.
extern const QString STYLE;

// The description shown under the tool heading; empty for "Search" and for unknown names.
QString description(const QString& action);

// The style sheet for a platform: on macOS the Windows font families give way to the ones macOS
// ships; every other rule stays as it is.
QString style_for_platform(bool mac);

}  // namespace app
