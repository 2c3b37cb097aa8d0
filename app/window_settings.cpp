// What the window keeps between sessions: its geometry and splitter, the folder of each file
// dialog and the form a save dialog chose, and the settings panel's values (as its table says). Results are never kept. Every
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

// The array `name` of pairs of a dialog's title and a text under `key`, those with both read.
QHash<QString, QString> read_pairs(QSettings& stored, const QString& name, const QString& key) {
    QHash<QString, QString> out;
    const int count = stored.beginReadArray(name);
    for (int i = 0; i < count; ++i) {
        stored.setArrayIndex(i);
        const QString dialog = stored.value("dialog").toString();
        const QString value = stored.value(key).toString();
        if (!dialog.isEmpty() && !value.isEmpty()) out.insert(dialog, value);
    }
    stored.endArray();
    return out;
}

void write_pairs(QSettings& stored, const QString& name, const QString& key, const QHash<QString, QString>& pairs) {
    stored.remove(name);
    stored.beginWriteArray(name, static_cast<int>(pairs.size()));
    int i = 0;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it, ++i) {
        stored.setArrayIndex(i);
        stored.setValue("dialog", it.key());
        stored.setValue(key, it.value());
    }
    stored.endArray();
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

    folders_.last = read_pairs(stored, "folders", "folder");
    folders_.forms = read_pairs(stored, "forms", "form");

    // Restoring the panel is no step of the user's: nothing enters the Back history.
    settings_.load(stored);
}

void Window::save_settings(QSettings& stored) const {
    stored.setValue("window/geometry", saveGeometry());
    stored.setValue("window/splitter", frame_.splitter->saveState());
    write_pairs(stored, "folders", "folder", folders_.last);
    write_pairs(stored, "forms", "form", folders_.forms);
    settings_.store(stored);
    stored.sync();
}
