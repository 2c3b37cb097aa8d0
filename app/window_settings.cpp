// What the window keeps between sessions: its geometry and splitter, the folder of each file
// dialog, and the values of the settings panel. Results are never kept. Every value is checked as
// it is read; one that is missing, damaged or out of range leaves its control at its default.
#include <QCheckBox>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QLineEdit>
#include <optional>

#include "app/shell_constants.h"
#include "app/window.h"

namespace {

std::optional<bool> stored_bool(const QSettings& stored, const QString& key) {
    const QVariant v = stored.value(key);
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    const QString text = v.toString();
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

void restore_check(QCheckBox* box, const QSettings& stored, const QString& key) {
    if (const auto on = stored_bool(stored, key)) box->setChecked(*on);
}

void restore_spin(QSpinBox* box, const QSettings& stored, const QString& key) {
    bool ok = false;
    const int value = stored.value(key).toInt(&ok);
    if (ok && value >= box->minimum() && value <= box->maximum()) box->setValue(value);
}

QByteArray stored_bytes(const QSettings& stored, const QString& key) {
    const QVariant v = stored.value(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

}  // namespace

bool Window::keep_settings() {
    keeps_settings = true;
    QSettings stored(app::SETTINGS_ORGANIZATION, app::SETTINGS_APPLICATION);
    restore_settings(stored);
    return !stored_bytes(stored, "window/geometry").isEmpty() &&
           restoreGeometry(stored_bytes(stored, "window/geometry"));
}

void Window::restore_settings(QSettings& stored) {
    // A file that could not be read as a whole is not trusted in part either.
    if (stored.status() != QSettings::NoError) return;
    const QByteArray split = stored_bytes(stored, "window/splitter");
    if (!split.isEmpty()) splitter->restoreState(split);

    const int folder_count = stored.beginReadArray("folders");
    for (int i = 0; i < folder_count; ++i) {
        stored.setArrayIndex(i);
        const QString dialog = stored.value("dialog").toString();
        const QString folder = stored.value("folder").toString();
        if (!dialog.isEmpty() && !folder.isEmpty()) folders.last.insert(dialog, folder);
    }
    stored.endArray();

    // The settings panel. Restoring it is no step of the user's: nothing enters the Back history.
    restore_check(regex, stored, "settings/regex");
    restore_check(case_sensitive, stored, "settings/case");
    restore_check(segment, stored, "settings/segment");
    restore_check(user_exclude, stored, "settings/user_exclude");
    restore_spin(n, stored, "settings/n");
    restore_spin(span, stored, "settings/span");
    restore_spin(left, stored, "settings/left");
    restore_spin(right, stored, "settings/right");
    // A pattern the user chose; without one the box follows the corpus as it does from the start.
    const QVariant pattern = stored.value("settings/token_pattern");
    if (pattern.typeId() == QMetaType::QString && !pattern.toString().isEmpty())
        choose_token_pattern(pattern.toString().toStdString());
}

void Window::save_settings(QSettings& stored) const {
    stored.setValue("window/geometry", saveGeometry());
    stored.setValue("window/splitter", splitter->saveState());
    stored.remove("folders");
    stored.beginWriteArray("folders", static_cast<int>(folders.last.size()));
    int i = 0;
    for (auto it = folders.last.cbegin(); it != folders.last.cend(); ++it, ++i) {
        stored.setArrayIndex(i);
        stored.setValue("dialog", it.key());
        stored.setValue("folder", it.value());
    }
    stored.endArray();
    stored.setValue("settings/regex", regex->isChecked());
    stored.setValue("settings/case", case_sensitive->isChecked());
    stored.setValue("settings/segment", segment->isChecked());
    stored.setValue("settings/user_exclude", user_exclude->isChecked());
    stored.setValue("settings/n", n->value());
    stored.setValue("settings/span", span->value());
    stored.setValue("settings/left", left->value());
    stored.setValue("settings/right", right->value());
    if (pattern_auto)
        stored.remove("settings/token_pattern");
    else
        stored.setValue("settings/token_pattern", token_pattern->text());
    stored.sync();
}
