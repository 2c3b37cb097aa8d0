// What the window keeps between sessions: its geometry and splitter, the folder of each file
// dialog, and the settings panel's values (as its table says). Results are never kept. Every
// value is checked as it is read; one that is missing, damaged or out of range leaves its control
// at its default.
#include <QSettings>
#include <QSplitter>

#include "app/shell_constants.h"
#include "app/window.h"

namespace {

QByteArray stored_bytes(const QSettings& stored, const QString& key) {
    const QVariant v = stored.value(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

}  // namespace

bool Window::keep_settings() {
    keeps_settings_ = true;
    QSettings stored(app::SETTINGS_ORGANIZATION, app::SETTINGS_APPLICATION);
    restore_settings(stored);
    return !stored_bytes(stored, "window/geometry").isEmpty() &&
           restoreGeometry(stored_bytes(stored, "window/geometry"));
}

void Window::restore_settings(QSettings& stored) {
    // A file that could not be read as a whole is not trusted in part either.
    if (stored.status() != QSettings::NoError) return;
    const QByteArray split = stored_bytes(stored, "window/splitter");
    if (!split.isEmpty()) frame_.splitter->restoreState(split);

    const int folder_count = stored.beginReadArray("folders");
    for (int i = 0; i < folder_count; ++i) {
        stored.setArrayIndex(i);
        const QString dialog = stored.value("dialog").toString();
        const QString folder = stored.value("folder").toString();
        if (!dialog.isEmpty() && !folder.isEmpty()) folders_.last.insert(dialog, folder);
    }
    stored.endArray();

    // Restoring the panel is no step of the user's: nothing enters the Back history.
    settings_.load(stored);
}

void Window::save_settings(QSettings& stored) const {
    stored.setValue("window/geometry", saveGeometry());
    stored.setValue("window/splitter", frame_.splitter->saveState());
    stored.remove("folders");
    stored.beginWriteArray("folders", static_cast<int>(folders_.last.size()));
    int i = 0;
    for (auto it = folders_.last.cbegin(); it != folders_.last.cend(); ++it, ++i) {
        stored.setArrayIndex(i);
        stored.setValue("dialog", it.key());
        stored.setValue("folder", it.value());
    }
    stored.endArray();
    settings_.store(stored);
    stored.sync();
}
